// Builds little-endian byte images field by field, for tests that pin saved layouts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace TestBytes
{
class CByteWriter
{
public:
    CByteWriter& I32(int32_t value) { return Raw(uint32_t(value), 4); }
    CByteWriter& I64(int64_t value) { return Raw(uint64_t(value), 8); }
    CByteWriter& U8(uint8_t value) { return Raw(value, 1); }
    // A fixed field of size bytes: the text, then zeros.
    CByteWriter& Name(const std::string& text, size_t size = 256)
    {
        std::string field(size, '\0');
        std::memcpy(field.data(), text.data(), text.size() < size ? text.size() : size);
        m_bytes += field;
        return *this;
    }
    CByteWriter& Fill(uint8_t value, size_t count)
    {
        m_bytes.append(count, char(value));
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    CByteWriter& Raw(uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            m_bytes.push_back(char((value >> (8 * i)) & 0xFF));
        return *this;
    }
    std::string m_bytes;
};
} // namespace TestBytes
