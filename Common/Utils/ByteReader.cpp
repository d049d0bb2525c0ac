// CByteReader: the bounds of every read.
#include "Common/Utils/ByteReader.h"

namespace Common
{
// A null block gets size 0, so reading even one byte fails before the pointer is used.
CByteReader::CByteReader(const void* data, size_t size, bool bigEndian)
    : m_pData(static_cast<const uint8_t*>(data)), m_size(data ? size : 0), m_bBigEndian(bigEndian)
{
}

bool CByteReader::Take(size_t count)
{
    // Failure is sticky: of 6 bytes, reading 4, 4, then 2 refuses the last too, though 2 remain.
    if (m_bFailed || !CanRead(count))
    {
        m_bFailed = true;
        return false;
    }
    m_position += count;
    return true;
}

bool CByteReader::ReadBytes(void* out, size_t count)
{
    if (count == 0)
        return !m_bFailed;
    if (!Take(count))
    {
        std::memset(out, 0, count);
        return false;
    }
    // Take has already advanced the position, hence the step back by count.
    std::memcpy(out, m_pData + m_position - count, count);
    return true;
}

bool CByteReader::Skip(size_t count)
{
    return Take(count);
}
} // namespace Common
