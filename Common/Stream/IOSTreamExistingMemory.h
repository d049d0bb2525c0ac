// IOSTreamExistingMemory: a stream over a caller's buffer of fixed size.
#pragma once

#include "Common/Stream/IOSTreamBase.h"

namespace ZorRenderer
{
class IOSTreamExistingMemory : public IOSTreamBase
{
public:
    // An owned buffer must come from std::malloc; it is freed by Close and the destructor.
    // A stream built with reading off writes.
    IOSTreamExistingMemory(void* buffer, uint32_t size, bool ownsBuffer, bool reading);
    ~IOSTreamExistingMemory() override;

    // The buffer is given at construction: opening by name is refused.
    bool OpenRead(const char*) override { return false; }
    bool OpenWrite(const char*) override { return false; }
    bool Close() override;
    bool Rewind() override;
    bool IsReading() const override { return m_bReading; }
    // Copies min(length, size - position) bytes; 0 unless reading.
    int Read(void* buffer, uint32_t length) override;
    // Copies all bytes and returns the length, or writes nothing and returns 0 when they do not
    // fit before the end (or the stream reads).
    int Write(const void* buffer, uint32_t length) override;
    int Flush() override { return 1; }
    // True while the new position is before the end; otherwise it stops at the end.
    bool Skip(uint32_t length) override;
    int GetSize() override { return static_cast<int>(m_size); }
    // Drops the buffer (freed only when owned).
    void ReleaseCache() override;
    uint64_t GetPosition() const override { return m_position; }
    // The rest of the buffer.
    uint32_t GetReadWindow(const unsigned char** window) override;
    uint32_t GetWriteWindow(unsigned char** window) override;
    void CommitWritten(uint32_t length) override;

    const unsigned char* GetBuffer() const { return m_pBuffer; }

private:
    void Release();

    bool m_bOwnsBuffer;
    unsigned char* m_pBuffer;
    uint32_t m_size; // the end offset
    uint32_t m_position = 0;
    bool m_bReading;
};
} // namespace ZorRenderer
