// IOSTreamMemory: a growable in-memory stream of 4 KiB chunks, also used to hold a whole file.
#pragma once

#include <thread>

#include "Common/Stream/IOSTreamBase.h"

namespace ZorRenderer
{
class IOSTreamMemory : public IOSTreamBase
{
public:
    static constexpr uint32_t kChunkSize = 4096;

    explicit IOSTreamMemory(bool countMode = false);
    ~IOSTreamMemory() override;

    // Reads the whole file into chunks and rewinds; false when it cannot be read to its end.
    bool OpenRead(const char* path) override;
    // Starts an empty stream in writing mode (the name is not used).
    bool OpenWrite(const char* name) override;
    // Gives every chunk back; the mode stays. A thread keeps for its next streams only chunks
    // it made itself: a file read on one thread and dropped on another once its object is
    // built is freed there, never kept where nothing takes it again.
    bool Close() override;
    bool Rewind() override;
    bool IsReading() const override { return m_bReading; }
    // Returns the bytes copied (fewer at the end); 0 unless reading.
    int Read(void* buffer, uint32_t length) override;
    // Returns the length; 0 unless writing.
    int Write(const void* buffer, uint32_t length) override;
    int Flush() override { return 1; }
    // True when all bytes could be skipped; false unless reading.
    bool Skip(uint32_t length) override;
    bool IsCountMode() const override { return m_bCountMode; }
    int GetSize() override;
    uint64_t GetPosition() const override { return m_position; }
    // The rest of the current chunk.
    uint32_t GetReadWindow(const unsigned char** window) override;
    uint32_t GetWriteWindow(unsigned char** window) override;
    void CommitWritten(uint32_t length) override;

    // Turns a written stream into one that reads what was written, from the start.
    void SwitchToReading();

    // Number of chunks held (a chunk is allocated when the first byte needs it).
    int GetChunkCount() const;

private:
    struct Chunk
    {
        unsigned char data[kChunkSize];
        Chunk* pNext;
    };

    // Copies (or, without a destination, skips) up to length bytes from the position on.
    uint32_t Advance(unsigned char* destination, uint32_t length);
    Chunk* NewChunkAfter(Chunk* previous);
    // Chunks a closed stream of this thread gave back, taken before the allocator is asked.
    struct SpareChunks;
    // Writing: makes the current chunk one with room at the offset.
    void EnsureRoom();
    // Writing: the position moves on by length bytes just put into the current chunk.
    void Advanced(uint32_t length);

    // The thread that made every chunk; none once two threads have.
    std::thread::id m_chunkThread;
    Chunk* m_pFirst = nullptr;
    Chunk* m_pCurrent = nullptr;
    uint32_t m_offset = 0; // in the current chunk
    uint64_t m_size = 0;   // total bytes written
    uint64_t m_position = 0;
    bool m_bReading = false;
    bool m_bWriting = false;
    bool m_bCountMode = false;
};
} // namespace ZorRenderer
