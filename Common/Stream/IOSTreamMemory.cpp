// IOSTreamMemory: chunked memory stream; reading copies across chunks, writing appends chunks.
#include "Common/Stream/IOSTreamMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Common/Stream/IOSTreamDiskNoPackage.h"

namespace ZorRenderer
{
// Stores a stream as a linked chain of fixed chunks and recycles those chunks through a free list
// per thread. Writing goes through EnsureRoom, which finds or adds a chunk, and Advanced, which
// moves the position and grows the size; reading and skipping share Advance. m_pCurrent and
// m_offset mark the same place as m_position, so they must move together. Close returns the chain
// to SpareChunks, which keeps it only when the closing thread made every chunk.
struct IOSTreamMemory::SpareChunks
{
    // At most this many (16 MiB) wait per thread; more are freed.
    static constexpr int kMax = 4096;
    // Plain values, so they stay readable while the thread's other objects are destroyed
    // (a stream that closes after the guard frees its chunks itself).
    static thread_local Chunk* s_pFirst;
    static thread_local int s_count;
    static thread_local bool s_bEnded;

    SpareChunks() = default;
    SpareChunks(const SpareChunks&) = delete;
    SpareChunks& operator=(const SpareChunks&) = delete;
    ~SpareChunks()
    {
        while (Chunk* chunk = Take())
            delete chunk;
        // Tells a stream closed later in this thread's shutdown to delete its chunks, since
        // nothing would empty the list again.
        s_bEnded = true;
    }

    static Chunk* Take()
    {
        Chunk* chunk = s_pFirst;
        if (chunk)
        {
            // The chunk leaves with its old link still set; NewChunkAfter resets it.
            s_pFirst = chunk->pNext;
            --s_count;
        }
        return chunk;
    }
    // Keeps chunk for the next stream of this thread, or frees it.
    static void Give(Chunk* chunk, bool madeHere)
    {
        if (!madeHere || s_bEnded || s_count >= kMax)
        {
            delete chunk;
            return;
        }
        // Built when the thread first keeps a chunk; its destructor then frees the list at thread
        // exit.
        static thread_local SpareChunks s_guard;
        chunk->pNext = s_pFirst;
        s_pFirst = chunk;
        ++s_count;
    }
};
thread_local IOSTreamMemory::Chunk* IOSTreamMemory::SpareChunks::s_pFirst = nullptr;
thread_local int IOSTreamMemory::SpareChunks::s_count = 0;
thread_local bool IOSTreamMemory::SpareChunks::s_bEnded = false;

IOSTreamMemory::IOSTreamMemory(bool countMode) : m_bCountMode(countMode) {}

IOSTreamMemory::~IOSTreamMemory()
{
    Close();
}

bool IOSTreamMemory::OpenRead(const char* path)
{
    if (!Close())
        return false;
    IOSTreamDiskNoPackage file;
    if (!file.OpenRead(path))
        return false;
    // The copy appends, so the stream writes while it fills and reads afterwards.
    m_bReading = false;
    m_bWriting = true;
    // CopyToMemory calls Write on this stream, which is refused unless m_bWriting is set. After a
    // failure, the part already copied stays readable.
    const bool complete = file.CopyToMemory(*this);
    m_bWriting = false;
    m_bReading = true;
    Rewind();
    return complete;
}

bool IOSTreamMemory::OpenWrite(const char*)
{
    if (!Close())
        return false;
    m_bReading = false;
    m_bWriting = true;
    return true;
}

bool IOSTreamMemory::Close()
{
    // Must be taken before the id is reset below. An empty id equals no running thread, so a chain
    // made by several threads is freed.
    const bool madeHere = m_chunkThread == std::this_thread::get_id();
    Chunk* chunk = m_pFirst;
    while (chunk)
    {
        // Read before Give, which either deletes the chunk or overwrites its link.
        Chunk* next = chunk->pNext;
        SpareChunks::Give(chunk, madeHere);
        chunk = next;
    }
    m_chunkThread = std::thread::id();
    m_pFirst = nullptr;
    m_pCurrent = nullptr;
    m_offset = 0;
    m_size = 0;
    m_position = 0;
    return true;
}

bool IOSTreamMemory::Rewind()
{
    // Size and chunks stay, so the same data can be read again or written over.
    m_pCurrent = m_pFirst;
    m_offset = 0;
    m_position = 0;
    return true;
}

uint32_t IOSTreamMemory::Advance(unsigned char* destination, uint32_t length)
{
    const uint64_t available = m_size - std::min(m_size, m_position);
    // Cannot exceed length, so the cast to 32 bits loses nothing.
    uint32_t left = static_cast<uint32_t>(std::min<uint64_t>(length, available));
    uint32_t done = 0;
    while (left > 0 && m_pCurrent)
    {
        // An offset equal to the chunk size means the chunk is used up; the step to the next one
        // waits until more bytes are wanted.
        if (m_offset == kChunkSize)
        {
            m_pCurrent = m_pCurrent->pNext;
            m_offset = 0;
            continue;
        }
        // From offset 4000, a request for 200 bytes is served as 96 from this chunk and 104 from
        // the next.
        const uint32_t piece = std::min(left, kChunkSize - m_offset);
        if (destination)
            std::memcpy(destination + done, m_pCurrent->data + m_offset, piece);
        m_offset += piece;
        m_position += piece;
        done += piece;
        left -= piece;
    }
    return done;
}

int IOSTreamMemory::Read(void* buffer, uint32_t length)
{
    // The count is returned as int, so longer requests are refused rather than cut.
    if (!m_bReading || !buffer || length > uint32_t(std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(Advance(static_cast<unsigned char*>(buffer), length));
}

bool IOSTreamMemory::Skip(uint32_t length)
{
    if (!m_bReading)
        return false;
    // When fewer bytes are left, the position still moves to the end before false is returned.
    return Advance(nullptr, length) == length;
}

IOSTreamMemory::Chunk* IOSTreamMemory::NewChunkAfter(Chunk* previous)
{
    Chunk* chunk = SpareChunks::Take();
    if (!chunk)
        chunk = new Chunk;
    // A recycled chunk still links into the spare list; without this the chain would run on into
    // chunks it doesn't own.
    chunk->pNext = nullptr;
    const std::thread::id here = std::this_thread::get_id();
    if (previous)
    {
        previous->pNext = chunk;
        // A second thread has appended, so no single thread made the whole chain. The id then
        // stays empty until Close.
        if (m_chunkThread != here)
            m_chunkThread = std::thread::id();
    }
    else
    {
        m_pFirst = chunk;
        m_chunkThread = here;
    }
    return chunk;
}

int IOSTreamMemory::Write(const void* buffer, uint32_t length)
{
    if (!m_bWriting || (!buffer && length > 0) || length > uint32_t(std::numeric_limits<int>::max()))
        return 0;
    const unsigned char* source = static_cast<const unsigned char*>(buffer);
    uint32_t left = length;
    while (left > 0)
    {
        // Runs for each piece: 5000 bytes into an empty stream fill one chunk with 4096 and put
        // 904 into a second.
        EnsureRoom();
        const uint32_t piece = std::min(left, kChunkSize - m_offset);
        std::memcpy(m_pCurrent->data + m_offset, source, piece);
        Advanced(piece);
        source += piece;
        left -= piece;
    }
    return static_cast<int>(length);
}

void IOSTreamMemory::EnsureRoom()
{
    // A full chunk gets a successor only when another byte needs room, so exactly 4096 bytes
    // occupy one chunk.
    if (m_pCurrent && m_offset < kChunkSize)
        return;
    // After a rewind the chunks ahead already exist and are written over.
    Chunk* next = m_pCurrent ? m_pCurrent->pNext : m_pFirst;
    m_pCurrent = next ? next : NewChunkAfter(m_pCurrent);
    m_offset = 0;
}

void IOSTreamMemory::Advanced(uint32_t length)
{
    m_offset += length;
    m_position += length;
    // Text appended to the stream stays terminated.
    if (m_offset < kChunkSize && m_position >= m_size)
        m_pCurrent->data[m_offset] = 0;
    // Writing over earlier data doesn't shrink the stream: 10 bytes rewritten at the start of 100
    // leave the size at 100.
    m_size = std::max(m_size, m_position);
}

uint32_t IOSTreamMemory::GetReadWindow(const unsigned char** window)
{
    *window = nullptr;
    if (!m_bReading || !m_pCurrent || m_position >= m_size)
        return 0;
    // Stepping into the next chunk changes only the chunk and offset; the stream position is the
    // same.
    if (m_offset == kChunkSize)
    {
        if (!m_pCurrent->pNext)
            return 0;
        m_pCurrent = m_pCurrent->pNext;
        m_offset = 0;
    }
    *window = m_pCurrent->data + m_offset;
    // The last chunk may be partly filled: with size 5000 and position 4096, the window is 904
    // bytes, not 4096.
    return static_cast<uint32_t>(std::min<uint64_t>(kChunkSize - m_offset, m_size - m_position));
}

uint32_t IOSTreamMemory::GetWriteWindow(unsigned char** window)
{
    *window = nullptr;
    if (!m_bWriting)
        return 0;
    // May add a chunk before anything is committed; the size grows only in CommitWritten.
    EnsureRoom();
    *window = m_pCurrent->data + m_offset;
    return kChunkSize - m_offset;
}

void IOSTreamMemory::CommitWritten(uint32_t length)
{
    // A length beyond the window's room is ignored and nothing is added.
    if (m_bWriting && m_pCurrent && length <= kChunkSize - m_offset)
        Advanced(length);
}

int IOSTreamMemory::GetSize()
{
    return static_cast<int>(std::min<uint64_t>(m_size, uint64_t(std::numeric_limits<int>::max())));
}

void IOSTreamMemory::SwitchToReading()
{
    m_bWriting = false;
    m_bReading = true;
    // Writing left the current chunk at the end of the data, so reading has to start over from the
    // first.
    Rewind();
}

int IOSTreamMemory::GetChunkCount() const
{
    // Walks the chain, so the cost grows with the stream.
    int count = 0;
    for (const Chunk* chunk = m_pFirst; chunk; chunk = chunk->pNext)
        ++count;
    return count;
}
} // namespace ZorRenderer
