// A length and its bytes: a node's user data or the host's session context, carried as a block.
// It keeps its own copy of the bytes, sized to the length it was given or read.
#pragma once

#include <cstdint>
#include <vector>

namespace ZorNet
{
class Buffer;

class ContextData
{
public:
    ContextData() = default;
    ContextData(const ContextData&) = default;
    ContextData& operator=(const ContextData&) = default;
    virtual ~ContextData() = default;

    // The u32 length, then the bytes ("Error Writing to buffer" when that fails).
    virtual bool Write(Buffer& buffer) const;
    // "Error Reading from buffer" without a length, "Read Buffer Error" when fewer bytes than
    // it follow; the held bytes then stay as they were.
    virtual bool Read(Buffer& buffer);

    void Set(const void* bytes, uint32_t length);
    const uint8_t* GetData() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    uint32_t GetLength() const { return static_cast<uint32_t>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};
} // namespace ZorNet
