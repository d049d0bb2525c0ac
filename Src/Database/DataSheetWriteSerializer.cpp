// Little-endian writes into a byte buffer.
#include "Src/Database/DataSheetWriteSerializer.h"

#include <cstring>

#include "Common/Utils/ByteWriter.h"

namespace Gnar
{
void DataSheetWriteSerializer::SerializeInt(int32_t& value)
{
    Common::AppendLittle<uint32_t>(m_bytes, static_cast<uint32_t>(value));
}

void DataSheetWriteSerializer::SerializeFloat(float& value)
{
    // The float's bit pattern is stored as an integer, which gives it the same byte order and
    // restores it exactly on reading.
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    SerializeInt(bits);
}

void DataSheetWriteSerializer::SerializeBytes(void* data, int32_t count)
{
    // A negative count would give insert a reversed range.
    if (count <= 0)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

// The length is written even when it is 0 or less; in that case no text bytes follow.
void DataSheetWriteSerializer::WriteText(const char* text, int32_t length)
{
    WriteInt(length);
    if (length > 0)
        m_bytes.insert(m_bytes.end(), text, text + length);
}
} // namespace Gnar
