// Skeleton::StreamReader: what the kit reads its packs through (read, skip, is-ok), a reader
// over bytes in memory, and a reader that takes another's bytes through a buffer of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Skeleton
{
class StreamReader
{
public:
    virtual ~StreamReader() = default;
    // Up to length bytes; the count read.
    virtual int Read(void* buffer, int length) = 0;
    // The count skipped; by reading and dropping unless the reader can do better.
    virtual int Skip(int length);
    // True until a read came short.
    virtual bool IsOk() const = 0;
};

class MemoryStreamReader : public StreamReader
{
public:
    // The bytes must outlive the reader.
    MemoryStreamReader(const void* data, size_t size)
        : m_pData(static_cast<const uint8_t*>(data)), m_uSize(size)
    {
    }

    int Read(void* buffer, int length) override;
    int Skip(int length) override;
    bool IsOk() const override { return m_bOk; }

private:
    const uint8_t* m_pData;
    size_t m_uSize;
    size_t m_uPosition = 0;
    bool m_bOk = true;
};

class BufferedStreamReader : public StreamReader
{
public:
    static constexpr int kDefaultBufferSize = 4096;

    // The inner reader must outlive this one.
    explicit BufferedStreamReader(StreamReader& inner, int bufferSize = kDefaultBufferSize);

    int Read(void* buffer, int length) override;
    bool IsOk() const override { return m_bOk; }

private:
    bool Refill();

    StreamReader& m_inner;
    std::vector<uint8_t> m_buffer;
    size_t m_uStart = 0;
    size_t m_uEnd = 0;
    bool m_bOk = true;
};
} // namespace Skeleton
