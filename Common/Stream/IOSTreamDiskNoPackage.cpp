// IOSTreamDiskNoPackage: C run-time file access, with temporary-file writes renamed on close.
#include "Common/Stream/IOSTreamDiskNoPackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "Common/Logger.h"
#include "Common/Stream/IOSTreamMemory.h"

namespace ZorRenderer
{
// Reads or writes one disk file through stdio, putting skips and rewinds off until the next read.
// Both opens go through BeginOpen, which closes the previous file and resets the shared position,
// pending skip and failure flag. Read and CopyToMemory turn the pending skip into a real seek
// before they touch the file. A failed write sets m_bWriteFailed; Close checks it, then flushes,
// syncs and renames the temporary file, or removes it.
IOSTreamDiskNoPackage::~IOSTreamDiskNoPackage()
{
    // Destroying a stream that is still writing commits its file; call Abandon first to drop it.
    Close();
}

bool IOSTreamDiskNoPackage::BeginOpen(const char* path, bool reading)
{
    // Close comes first in the test, so the previous file is finished even when the new path is
    // refused.
    if (!Close() || !path || !*path)
        return false;
    m_bReading = reading;
    m_bWriting = !reading;
    m_position = 0;
    m_pendingSkip = 0;
    m_bWriteFailed = false;
    return true;
}

bool IOSTreamDiskNoPackage::OpenRead(const char* path)
{
    if (!BeginOpen(path, true))
        return false;
    m_pFile = std::fopen(path, "rb");
    return m_pFile != nullptr;
}

bool IOSTreamDiskNoPackage::OpenWrite(const char* path)
{
    if (!BeginOpen(path, false))
        return false;
    // mkstemp replaces the six X's in place. Staying in the target's folder keeps both names on
    // one file system, which rename needs.
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
    {
        LogMessage(LOG_POS, "Cannot create a file beside \"%s\": %s", path, std::strerror(errno));
        return false;
    }
    // mkstemp creates the file readable by its owner only; the renamed file would keep that mode.
    fchmod(fd, 0644);
    m_pFile = fdopen(fd, "wb");
    if (!m_pFile)
    {
        ::close(fd);
        std::remove(temp.c_str());
        return false;
    }
    m_targetPath = path;
    m_tempPath = std::move(temp);
    return true;
}

bool IOSTreamDiskNoPackage::Close()
{
    ReleaseCache();
    if (!m_pFile)
        return true;
    FILE* file = m_pFile;
    // Cleared before the outcome is known, so a second Close returns true and does nothing.
    m_pFile = nullptr;
    if (!m_bWriting)
    {
        std::fclose(file);
        return true;
    }

    // The order matters: fflush hands the stdio buffer to the system, fsync pushes it to storage,
    // and only then may the rename replace the old file.
    bool kept = !m_bWriteFailed && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose stands before && so that the file is closed even when kept is already false.
    kept = std::fclose(file) == 0 && kept;
    if (kept && std::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0)
        kept = false;
    if (!kept)
    {
        LogMessage(LOG_POS, "Writing \"%s\" failed: the previous file is kept", m_targetPath.c_str());
        std::remove(m_tempPath.c_str());
    }
    m_tempPath.clear();
    m_targetPath.clear();
    return kept;
}

void IOSTreamDiskNoPackage::Abandon()
{
    if (!m_pFile || !m_bWriting)
        return;
    std::fclose(m_pFile);
    m_pFile = nullptr;
    std::remove(m_tempPath.c_str());
    m_tempPath.clear();
    m_targetPath.clear();
}

bool IOSTreamDiskNoPackage::Rewind()
{
    // Replaces any skip still waiting. At position 100 this stores -100; a following Skip(20)
    // makes it -80, and one seek lands on byte 20.
    m_pendingSkip = -m_position;
    return true;
}

bool IOSTreamDiskNoPackage::ApplyPendingSkip()
{
    if (m_pendingSkip == 0)
        return true;
    // Seeking past the end succeeds, so a skip that is too long shows up only when the next read
    // fails.
    if (fseeko(m_pFile, static_cast<off_t>(m_pendingSkip), SEEK_CUR) != 0)
        return false;
    m_position += m_pendingSkip;
    m_pendingSkip = 0;
    return true;
}

int IOSTreamDiskNoPackage::Read(void* buffer, uint32_t length)
{
    if (!m_bReading || !m_pFile || !buffer)
        return 0;
    if (!ApplyPendingSkip())
        return 0;
    // One item of length bytes makes a partial read count as 0. A zero length also gives 0, which
    // is why ReadExact answers that case itself.
    const size_t items = std::fread(buffer, length, 1, m_pFile);
    if (items == 1)
    {
        m_position += length;
        return 1;
    }
    if (std::feof(m_pFile))
    {
        // A short read at the end still consumed bytes, so the position is taken from the file
        // again; otherwise a later Rewind would step back too little.
        const off_t at = ftello(m_pFile);
        if (at >= 0)
            m_position = at;
    }
    return 0;
}

int IOSTreamDiskNoPackage::Write(const void* buffer, uint32_t length)
{
    if (!m_bWriting || !m_pFile || !buffer)
        return 0;
    const size_t items = std::fwrite(buffer, length, 1, m_pFile);
    // fwrite returns 0 for a zero length too, and that is no failure.
    if (items != 1 && length > 0)
        m_bWriteFailed = true;
    m_position += length;
    return static_cast<int>(items);
}

int IOSTreamDiskNoPackage::Flush()
{
    if (!m_bWriting || !m_pFile)
        return 1;
    return std::fflush(m_pFile) == 0 ? 1 : 0;
}

bool IOSTreamDiskNoPackage::Skip(uint32_t length)
{
    m_pendingSkip += length;
    return true;
}

int IOSTreamDiskNoPackage::GetSize()
{
    if (!m_bReading || !m_pFile)
        return -1;
    // The offset is restored after measuring, because the pending skip is relative to it.
    const off_t here = ftello(m_pFile);
    if (here < 0)
        return 0;
    if (fseeko(m_pFile, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(m_pFile);
    fseeko(m_pFile, here, SEEK_SET);
    if (end < 0)
        return 0;
    // A file of 3,000,000,000 bytes is reported as 2147483647.
    return end > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(end);
}

bool IOSTreamDiskNoPackage::ReadBlock(void* buffer, uint32_t length)
{
    if (!buffer || m_bCacheFailed)
        return false;
    if (!m_pCache)
    {
        std::unique_ptr<unsigned char[]> cache(new unsigned char[length > 0 ? length : 1]);
        if (Read(cache.get(), length) != 1)
        {
            // Later calls fail at once, without reading further, until ReleaseCache clears the
            // flag.
            m_bCacheFailed = true;
            return false;
        }
        m_pCache = std::move(cache);
        m_cacheLength = length;
        std::memcpy(buffer, m_pCache.get(), length);
        return true;
    }
    if (length != m_cacheLength)
        return false;
    std::memcpy(buffer, m_pCache.get(), length);
    // Moves past the block as a real read would, but leaves the seek to the next read.
    m_pendingSkip += length;
    return true;
}

void IOSTreamDiskNoPackage::ReleaseCache()
{
    m_pCache.reset();
    m_cacheLength = 0;
    m_bCacheFailed = false;
}

bool IOSTreamDiskNoPackage::ReadExact(void* buffer, uint32_t length)
{
    // No bytes are moved, so success only says that the stream is open in the right mode.
    if (length == 0)
        return m_bReading && m_pFile;
    return Read(buffer, length) == 1;
}

bool IOSTreamDiskNoPackage::WriteExact(const void* buffer, uint32_t length)
{
    if (length == 0)
        return m_bWriting && m_pFile;
    return Write(buffer, length) == 1;
}

bool IOSTreamDiskNoPackage::CopyToMemory(IOSTreamMemory& memory)
{
    if (!m_bReading || !m_pFile || !ApplyPendingSkip())
        return false;
    std::vector<unsigned char> block(IOSTreamMemory::kChunkSize);
    for (;;)
    {
        // Items of one byte make the result a byte count, so a partial last block is kept.
        const size_t got = std::fread(block.data(), 1, block.size(), m_pFile);
        m_position += static_cast<int64_t>(got);
        if (got > 0 && memory.Write(block.data(), static_cast<uint32_t>(got)) != static_cast<int>(got))
            return false;
        // A file of exactly 4096 bytes takes two passes: a full block, then 0 bytes with the
        // end-of-file mark set.
        if (got < block.size())
            return std::feof(m_pFile) && !std::ferror(m_pFile);
    }
}
} // namespace ZorRenderer
