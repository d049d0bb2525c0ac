// InputElementDesc and InputLayout: the elements of one buffer record (vertices, indices,
// texels or named shader constants) and the layout built from them, identified by the
// standard CRC-32 of its element records so that equal layouts are shared.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZorRenderer
{
class BufferChunk;
class Serializer;

// 44 bytes: name (zero-filled), value, format code, quantity (0 counts as 1).
struct InputElementDesc
{
    char name[32] = {};
    uint32_t value = 0;
    int32_t format = 0;
    uint32_t Quantity = 0;

    // An element named name (cut to 31 characters, zero-filled).
    static InputElementDesc Make(const char* name, int32_t format, uint32_t quantity = 0, uint32_t value = 0);
    uint32_t GetItemCount() const { return Quantity == 0 ? 1 : Quantity; }
    // The record's 44 bytes, little-endian, as they are checksummed and stored.
    void ToBytes(uint8_t (&bytes)[44]) const;
    // The 32 name bytes as they are (zero fill included), value, format, quantity.
    void Serialize(Serializer serializer);
};
static_assert(sizeof(InputElementDesc) == 44, "an element record is 44 bytes");

// An element record takes its 44 bytes in a stream (bounds the counts a reader accepts).
namespace SerialDetail
{
template <typename T> struct MinBytes;
template <> struct MinBytes<InputElementDesc>
{
    static constexpr uint64_t value = 44;
};
} // namespace SerialDetail

class InputLayout
{
public:
    static constexpr uint32_t kStrideUnknown = 0xFFFFFFFFu;

    // The bytes a layout of count elements takes: header, name checksums, offsets and
    // elements, rounded up to 16.
    static size_t GetAllocationSize(uint32_t count);
    // Builds a layout in block (GetAllocationSize bytes, 16-byte aligned): copies the
    // elements and computes the id, checksums and offsets. stride is kStrideUnknown or a
    // stride in bits given at creation.
    static InputLayout* Construct(void* block, const InputElementDesc* elements, uint32_t count,
                                  uint32_t stride, BufferChunk* chunk);

    uint32_t GetId() const { return m_id; }
    uint32_t GetElementCount() const { return m_count; }
    const InputElementDesc* GetElements() const { return m_pElements; }
    const InputElementDesc& GetElement(uint32_t index) const { return m_pElements[index]; }
    uint32_t GetNameCrc(uint32_t index) const { return m_pNameCrcs[index]; }
    BufferChunk* GetChunk() const { return m_pChunk; }

    // Byte offset and size (of one item, or of the whole array) of the element of that name;
    // 0 and 0 for an unknown name.
    void GetOffsetAndSize(const char* name, bool oneItem, uint32_t& offset, uint32_t& size) const;
    // The same by index; an index past the elements is reported and gives 0 and 0.
    void GetOffsetAndSize(uint32_t index, bool oneItem, uint32_t& offset, uint32_t& size) const;
    // The record size in bits, computed once; GetSize in bytes.
    uint32_t GetStride();
    uint32_t GetSize() { return GetStride() / 8; }
    // Sets the stride in bits when none is known yet.
    // Changes an element's format in place (a depth target made a colour one where the
    // device has no depth textures).
    void SetElementFormat(uint32_t index, int32_t format)
    {
        if (index < m_count)
            m_pElements[index].format = format;
    }
    void SetStrideIfUnknown(uint32_t bits)
    {
        if (m_stride == kStrideUnknown)
            m_stride = bits;
    }
    bool IsStrideKnown() const { return m_stride != kStrideUnknown; }

    void ComputeId();

    // Writing: the element count, then the elements as an array whose records follow when
    // the call ends (a null layout is written as one of no elements). Reading: the shared
    // layout of the elements read takes the place of layout (undone when the run fails); a
    // count above kMaxElements, or an array of another count, fails the run. A counting
    // stream leaves layout as it is.
    static void Serialize(Serializer serializer, InputLayout*& layout);
    // recordCount records of this layout at data, value by value: each item of each element
    // is split into components of its format's component width, each transferred as a 1, 2,
    // 4 or 8-byte number (so a swapping run swaps each by its own width). Components of
    // other widths, and items of formats without components, are passed over.
    void SerializeData(Serializer serializer, void* data, uint32_t recordCount) const;
    // The most elements a layout read from a stream may have.
    static constexpr uint32_t kMaxElements = 63;

    // Bits of an element: its items times its format's bits.
    static uint32_t GetElementBits(const InputElementDesc& element);

private:
    InputLayout() = default;

    uint32_t m_id = 0;
    uint32_t m_count = 0;
    int32_t m_treeWord = -1;
    InputElementDesc* m_pElements = nullptr;
    uint32_t* m_pNameCrcs = nullptr;
    uint32_t* m_pOffsets = nullptr;
    uint32_t m_stride = kStrideUnknown;
    BufferChunk* m_pChunk = nullptr;
};
} // namespace ZorRenderer
