// IOSTreamDiskNoPackage: a stream over one file on disk. Writing goes to a temporary file in the
// target's folder that Close renames over the target, so a failed or interrupted write never
// destroys the file that was there before.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "Common/Stream/IOSTreamBase.h"

namespace ZorRenderer
{
class IOSTreamMemory;

class IOSTreamDiskNoPackage : public IOSTreamBase
{
public:
    IOSTreamDiskNoPackage() = default;
    ~IOSTreamDiskNoPackage() override;

    // Both run Close first and fail when it fails or the path is null or empty.
    bool OpenRead(const char* path) override;
    bool OpenWrite(const char* path) override;
    // Reading: closes the file. Writing: flushes, syncs and renames the temporary file over the
    // target; false (and the target untouched) when any write, the flush or the rename failed.
    bool Close() override;
    // Drops a file being written without touching the target.
    void Abandon();
    // The next read seeks back to the start.
    bool Rewind() override;
    bool IsReading() const override { return m_bReading; }
    // One item of length bytes: 1 when all were read, 0 otherwise.
    int Read(void* buffer, uint32_t length) override;
    // One item of length bytes: 1 when all were written, 0 otherwise.
    int Write(const void* buffer, uint32_t length) override;
    // 1 when the written bytes reached the file (or nothing is written), 0 on failure.
    int Flush() override;
    // Adds to the skip applied before the next read.
    bool Skip(uint32_t length) override;
    // Reading: the file length; -1 otherwise.
    int GetSize() override;
    // First call reads and caches the block; later calls of the same length hand out the cache
    // again and skip that many bytes.
    bool ReadBlock(void* buffer, uint32_t length) override;
    void ReleaseCache() override;
    uint64_t GetPosition() const override { return static_cast<uint64_t>(m_position); }

    bool ReadExact(void* buffer, uint32_t length) override;
    bool WriteExact(const void* buffer, uint32_t length) override;

    // Reads from the position to the end into a memory stream that writes, 4096 bytes a block;
    // true when the end of the file was reached without an error.
    bool CopyToMemory(IOSTreamMemory& memory);

    bool IsOpen() const { return m_pFile != nullptr; }

private:
    bool ApplyPendingSkip();
    // Closes, checks the path and sets the mode and a zero position.
    bool BeginOpen(const char* path, bool reading);

    FILE* m_pFile = nullptr;
    int64_t m_position = 0;    // bytes read or written so far
    int64_t m_pendingSkip = 0; // bytes to skip before the next read
    bool m_bReading = false;
    bool m_bWriting = false;
    bool m_bWriteFailed = false;
    bool m_bCacheFailed = false;
    uint32_t m_cacheLength = 0;
    std::unique_ptr<unsigned char[]> m_pCache;
    std::string m_targetPath; // writing: the file Close replaces
    std::string m_tempPath;   // writing: the file written
};
} // namespace ZorRenderer
