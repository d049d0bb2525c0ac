// Writing and reading a context block.
#include "ZorNet/Session/ContextData.h"

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Logger.h"

namespace ZorNet
{
// Three bytes of data take seven in the buffer, and an empty block is just a length of 0.
bool ContextData::Write(Buffer& buffer) const
{
    if (!buffer.WriteU32(GetLength()) || !buffer.Write(GetLength(), GetData()))
    {
        LogError(LogCategory::Buffer, "Error Writing to buffer");
        return false;
    }
    return true;
}

bool ContextData::Read(Buffer& buffer)
{
    uint32_t length = 0;
    if (buffer.GetRemaining() < 4 || !buffer.ReadU32(length))
    {
        LogError(LogCategory::Buffer, "Error Reading from buffer");
        return false;
    }
    // Checked before Set, so a length larger than the rest of the buffer neither reads past it nor
    // touches the held bytes.
    if (length > buffer.GetRemaining())
    {
        LogError(LogCategory::P2PSession, "Read Buffer Error");
        return false;
    }
    Set(buffer.GetData() + buffer.GetPosition(), length);
    // Set copied straight from the buffer's memory, so the read position has to be moved by hand.
    buffer.SetPosition(buffer.GetPosition() + length);
    return true;
}

void ContextData::Set(const void* bytes, uint32_t length)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    m_bytes.assign(first, first + length);
}
} // namespace ZorNet
