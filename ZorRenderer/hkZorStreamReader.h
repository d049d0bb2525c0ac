// hkZorStreamReader: the animation kit's stream reader over an engine stream: is-ok holds until
// a read comes short; skips go to the engine stream.
#pragma once

#include "Common/Stream/IOSTreamBase.h"
#include "Platform/Skeleton/StreamReader.h"

namespace ZorRenderer
{
class hkZorStreamReader : public Skeleton::StreamReader
{
public:
    // The stream must outlive the reader.
    explicit hkZorStreamReader(IOSTreamBase& stream) : m_stream(stream) {}

    int Read(void* buffer, int length) override
    {
        const int read = length > 0 ? m_stream.Read(buffer, uint32_t(length)) : 0;
        if (read < length)
            m_bOk = false;
        return read > 0 ? read : 0;
    }
    int Skip(int length) override { return length > 0 && m_stream.Skip(uint32_t(length)) ? length : 0; }
    bool IsOk() const override { return m_bOk; }

private:
    IOSTreamBase& m_stream;
    bool m_bOk = true;
};
} // namespace ZorRenderer
