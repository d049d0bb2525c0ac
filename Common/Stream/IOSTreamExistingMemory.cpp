// IOSTreamExistingMemory: bounded reads and writes over a fixed buffer.
#include "Common/Stream/IOSTreamExistingMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ZorRenderer
{
// Serves reads or writes, as fixed at construction, from one buffer that does not grow. All
// transfers move the shared m_position, which stays at or below m_size, so m_size - m_position is
// the room left and cannot wrap. The window methods expose that room directly, with Skip or
// CommitWritten to move on afterwards. Close and ReleaseCache both drop the buffer for good.
IOSTreamExistingMemory::IOSTreamExistingMemory(void* buffer, uint32_t size, bool ownsBuffer, bool reading)
    : m_bOwnsBuffer(ownsBuffer), m_pBuffer(static_cast<unsigned char*>(buffer)), m_size(buffer ? size : 0),
      m_bReading(reading)
{
    // Transfer counts and GetSize are returned as int, so a larger buffer is used only up to that
    // limit.
    if (m_size > uint32_t(std::numeric_limits<int>::max()))
        m_size = uint32_t(std::numeric_limits<int>::max());
}

IOSTreamExistingMemory::~IOSTreamExistingMemory()
{
    Release();
}

void IOSTreamExistingMemory::Release()
{
    if (m_bOwnsBuffer)
        std::free(m_pBuffer);
    // With a null pointer and zero size, a second Release, such as the destructor's after Close,
    // frees nothing.
    m_pBuffer = nullptr;
    m_size = 0;
    m_position = 0;
}

bool IOSTreamExistingMemory::Close()
{
    Release();
    return true;
}

bool IOSTreamExistingMemory::Rewind()
{
    m_position = 0;
    return true;
}

int IOSTreamExistingMemory::Read(void* buffer, uint32_t length)
{
    if (!m_bReading || !buffer)
        return 0;
    // With size 10 and position 8, a request for 5 bytes copies 2.
    const uint32_t count = std::min(length, m_size - m_position);
    if (count > 0)
        std::memcpy(buffer, m_pBuffer + m_position, count);
    m_position += count;
    return static_cast<int>(count);
}

int IOSTreamExistingMemory::Write(const void* buffer, uint32_t length)
{
    // Comparing with the room left avoids the overflow that position + length could have.
    if (m_bReading || !buffer || length > m_size - m_position)
        return 0;
    if (length > 0)
        std::memcpy(m_pBuffer + m_position, buffer, length);
    m_position += length;
    return static_cast<int>(length);
}

bool IOSTreamExistingMemory::Skip(uint32_t length)
{
    // Reaching the end exactly counts as false: size 10, position 8 and Skip(2) stop at 10 and
    // return false.
    if (length < m_size - m_position)
    {
        m_position += length;
        return true;
    }
    m_position = m_size;
    return false;
}

uint32_t IOSTreamExistingMemory::GetReadWindow(const unsigned char** window)
{
    *window = m_bReading && m_pBuffer ? m_pBuffer + m_position : nullptr;
    return *window ? m_size - m_position : 0;
}

uint32_t IOSTreamExistingMemory::GetWriteWindow(unsigned char** window)
{
    *window = !m_bReading && m_pBuffer ? m_pBuffer + m_position : nullptr;
    return *window ? m_size - m_position : 0;
}

void IOSTreamExistingMemory::CommitWritten(uint32_t length)
{
    if (!m_bReading && length <= m_size - m_position)
        m_position += length;
}

void IOSTreamExistingMemory::ReleaseCache()
{
    Release();
}
} // namespace ZorRenderer
