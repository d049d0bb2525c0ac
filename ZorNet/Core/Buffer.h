// The growable byte buffer every packet, payload and record of the networking library lives in.
// One cursor serves writing and reading; integers are little-endian; strings are a u32 length
// followed by their bytes. A buffer that does not own its storage is a read-only view.
#pragma once

#include <cstdint>
#include <string>

namespace ZorNet
{
class Buffer
{
public:
    // A growth that needed more doubling steps than this is refused.
    static constexpr uint32_t kMaxGrowthSteps = 32;
    // The largest capacity a buffer grows to (the next doubling would not fit 32 bits).
    static constexpr uint32_t kMaxCapacity = 0x80000000u;

    Buffer() = default;
    // Over existing bytes: with copy the bytes go into fresh owned storage; without copy the
    // buffer points at them and frees them only when own is set.
    Buffer(const void* bytes, uint32_t length, bool copy, bool own);
    Buffer(const Buffer& other);
    Buffer& operator=(const Buffer& other);
    Buffer(Buffer&& other) noexcept;
    Buffer& operator=(Buffer&& other) noexcept;
    virtual ~Buffer();

    // Frees a heap-allocated buffer (and its storage when owned).
    static void Destroy(Buffer* buffer);

    // Takes over bytes allocated with new[]; the buffer frees them.
    void Attach(uint8_t* bytes, uint32_t length);
    // Hands the storage to the caller (who frees it with delete[]) and empties the buffer.
    uint8_t* Detach();
    // Frees the storage and resets every field.
    void Clear();

    bool Write(uint32_t length, const void* bytes);
    bool WriteU8(uint8_t value);
    bool WriteU16(uint16_t value);
    bool WriteU32(uint32_t value);
    bool WriteU64(uint64_t value);
    bool WriteString(const std::string& text);
    // Writes count bytes of 'x'.
    bool WritePadding(uint32_t count);

    bool Read(uint32_t length, void* destination);
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);
    bool ReadString(std::string& text);

    // This buffer inside another: u32 size, then the content.
    virtual bool WriteTo(Buffer& target) const;
    // Replaces the content with a buffer written by WriteTo.
    virtual bool ReadFrom(Buffer& source);

    const uint8_t* GetData() const { return m_pData; }
    uint8_t* GetData() { return m_pData; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetSize() const { return m_size; }
    uint32_t GetPosition() const { return m_position; }
    // Bytes left to read between the position and the size.
    uint32_t GetRemaining() const { return m_position < m_size ? m_size - m_position : 0; }
    uint32_t GetGrowthSteps() const { return m_growthSteps; }
    bool OwnsData() const { return m_owns; }
    // Moves the cursor; false (and no move) beyond the size.
    bool SetPosition(uint32_t position);
    // Empties the content but keeps the storage.
    void Rewind();

    // Doubling steps from 0 (first step 16) or from the given capacity to reach length.
    static uint32_t StepsToReach(uint32_t from, uint64_t length, uint32_t& capacity);

private:
    bool Grow(uint32_t length);
    void Reset();

    uint8_t* m_pData = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
    uint32_t m_growthSteps = 0;
    bool m_owns = true;
};
} // namespace ZorNet
