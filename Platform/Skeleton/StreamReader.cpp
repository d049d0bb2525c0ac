// Readers of the kit's packs.
#include "Platform/Skeleton/StreamReader.h"

#include <algorithm>
#include <cstring>

namespace Skeleton
{
// Reads bytes from memory or through a refillable buffer over another reader. A short Read returns
// the count it got and clears that reader's ok flag, which nothing here sets again. The generic
// skip drops bytes through the virtual Read in pieces of at most 256, so 600 becomes 256, 256 and
// 88, and a short piece ends it.
int StreamReader::Skip(int length)
{
    uint8_t scratch[256];
    int skipped = 0;
    while (skipped < length)
    {
        const int part = std::min(length - skipped, static_cast<int>(sizeof(scratch)));
        const int read = Read(scratch, part);
        skipped += read > 0 ? read : 0;
        if (read < part)
            break;
    }
    return skipped;
}

int MemoryStreamReader::Read(void* buffer, int length)
{
    if (length <= 0)
        return 0;
    const size_t count = std::min(static_cast<size_t>(length), m_uSize - m_uPosition);
    if (count > 0)
        std::memcpy(buffer, m_pData + m_uPosition, count);
    m_uPosition += count;
    if (count < static_cast<size_t>(length))
        m_bOk = false;
    return static_cast<int>(count);
}

// Moves the position without copying and stops at the end; no read is made, so the ok flag keeps
// its value.
int MemoryStreamReader::Skip(int length)
{
    if (length <= 0)
        return 0;
    const size_t count = std::min(static_cast<size_t>(length), m_uSize - m_uPosition);
    m_uPosition += count;
    return static_cast<int>(count);
}

BufferedStreamReader::BufferedStreamReader(StreamReader& inner, int bufferSize)
    : m_inner(inner), m_buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : kDefaultBufferSize))
{
}

// Overwrites the buffer from its start, so it may run only once the buffered bytes are used up.
bool BufferedStreamReader::Refill()
{
    m_uStart = 0;
    const int read = m_inner.Read(m_buffer.data(), static_cast<int>(m_buffer.size()));
    m_uEnd = read > 0 ? static_cast<size_t>(read) : 0;
    return m_uEnd > 0;
}

int BufferedStreamReader::Read(void* buffer, int length)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int done = 0;
    while (done < length)
    {
        // A short refill does not end the read: 10 bytes asked with 4 per refill are copied as 4,
        // 4 and 2.
        if (m_uStart == m_uEnd && !Refill())
            break;
        const size_t part = std::min(static_cast<size_t>(length - done), m_uEnd - m_uStart);
        std::memcpy(out + done, m_buffer.data() + m_uStart, part);
        m_uStart += part;
        done += static_cast<int>(part);
    }
    if (done < length)
        m_bOk = false;
    return done;
}
} // namespace Skeleton
