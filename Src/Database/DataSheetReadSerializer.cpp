// Bounded little-endian reads from a sheet buffer.
#include "Src/Database/DataSheetReadSerializer.h"

#include <cstring>

namespace Gnar
{
// A null buffer counts as empty, so reads from it fail at the bounds check and never touch the
// pointer.
DataSheetReadSerializer::DataSheetReadSerializer(const uint8_t* start, size_t size)
    : m_pStart(start), m_size(start ? size : 0)
{
}

DataSheetReadSerializer::~DataSheetReadSerializer()
{
    m_pStart = nullptr;
}

void DataSheetReadSerializer::SerializeInt(int32_t& value)
{
    uint8_t bytes[4];
    ReadBytes(bytes, 4);
    // After a failed read the four bytes are zero, so the value becomes 0.
    value = DataSheetSerializer::LoadInt32(bytes);
}

void DataSheetReadSerializer::SerializeFloat(float& value)
{
    int32_t bits = 0;
    SerializeInt(bits);
    std::memcpy(&value, &bits, sizeof(value));
}

// A negative count fails too. The failure flag is never reset, so one check after a series of
// reads is enough.
bool DataSheetReadSerializer::CanRead(int64_t count)
{
    if (count >= 0 && static_cast<uint64_t>(count) <= Remaining())
        return true;
    m_bFailed = true;
    return false;
}

void DataSheetReadSerializer::ReadBytes(void* data, int32_t count)
{
    if (count <= 0)
        return;
    auto* out = static_cast<uint8_t*>(data);
    if (!CanRead(count))
    {
        std::memset(out, 0, static_cast<size_t>(count));
        // Moving to the end makes later reads fail as well: with 3 bytes left, a failed integer
        // read must not let a byte read pick up the remains.
        m_position = m_size;
        return;
    }
    std::memcpy(out, m_pStart + m_position, static_cast<size_t>(count));
    m_position += static_cast<size_t>(count);
}

void DataSheetReadSerializer::ReadByte(uint8_t& value)
{
    if (m_position >= m_size)
    {
        m_bFailed = true;
        value = 0;
        return;
    }
    value = m_pStart[m_position++];
}

bool DataSheetReadSerializer::Skip(int64_t count)
{
    // Unlike ReadBytes, a refused skip leaves the cursor where it was.
    if (!CanRead(count))
        return false;
    m_position += static_cast<size_t>(count);
    return true;
}
} // namespace Gnar
