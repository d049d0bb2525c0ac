// IOSTreamBase: the abstract byte stream the serializer and the file loaders read and write.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
// A stream either reads or writes; IsReading decides the direction of every serializer transfer.
class IOSTreamBase
{
public:
    IOSTreamBase() = default;
    IOSTreamBase(const IOSTreamBase&) = delete;
    IOSTreamBase& operator=(const IOSTreamBase&) = delete;
    virtual ~IOSTreamBase() = default;

    // Opens the named file for reading; false when it cannot be opened.
    virtual bool OpenRead(const char* path) = 0;
    // Opens the named file for writing; false when it cannot be opened.
    virtual bool OpenWrite(const char* path) = 0;
    // Releases the file or the memory; false when written data could not be kept.
    virtual bool Close() = 0;
    // Goes back to the start.
    virtual bool Rewind() = 0;
    virtual bool IsReading() const = 0;
    // Copies bytes out of the stream; the count's unit is the implementation's (see each).
    virtual int Read(void* buffer, uint32_t length) = 0;
    // Copies bytes into the stream; the count's unit is the implementation's (see each).
    virtual int Write(const void* buffer, uint32_t length) = 0;
    // Pushes written bytes out; 1 on success, 0 on failure.
    virtual int Flush() = 0;
    // Advances the read position without copying.
    virtual bool Skip(uint32_t length) = 0;
    // A counting stream only measures; no stream of the game is made in that mode.
    virtual bool IsCountMode() const { return false; }
    // The stream's size in bytes (-1 when the stream cannot tell).
    virtual int GetSize() = 0;
    // Reads a block; the base: true when Read returned nonzero.
    virtual bool ReadBlock(void* buffer, uint32_t length) { return Read(buffer, length) != 0; }
    // Drops a cached block; the base has none.
    virtual void ReleaseCache() {}
    virtual uint64_t GetPosition() const = 0;

    // True only when all length bytes were read (the serializer's reads are all or nothing).
    virtual bool ReadExact(void* buffer, uint32_t length);
    // True only when all length bytes were written.
    virtual bool WriteExact(const void* buffer, uint32_t length);

    // Direct access for the serializer. Reading: the bytes from the position on that lie in
    // one piece of memory, consumed with Skip. Writing: room from the position on, in one
    // piece, that CommitWritten then adds to the stream. The size, or 0 (and null) when the
    // stream has no such memory; the base has none.
    virtual uint32_t GetReadWindow(const unsigned char** window)
    {
        *window = nullptr;
        return 0;
    }
    virtual uint32_t GetWriteWindow(unsigned char** window)
    {
        *window = nullptr;
        return 0;
    }
    // Makes length bytes written into the last write window part of the stream.
    virtual void CommitWritten(uint32_t) {}
};
} // namespace ZorRenderer
