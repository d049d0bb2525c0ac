// Reads sheet databases and sheet records straight from a byte buffer that the caller owns.
// Every read is bounded by the buffer's end: past it bytes read as 0 and the serializer
// reports that it failed, so damaged input never makes it read outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Src/Database/ReadSerializer.h"

namespace Gnar
{
class DataSheetReadSerializer : public ReadSerializer
{
public:
    DataSheetReadSerializer(const uint8_t* start, size_t size);
    ~DataSheetReadSerializer() override;

    void BeginObject(const char*) override {}
    void EndObject() override {}
    void SerializeInt(int32_t& value) override;
    void SerializeFloat(float& value) override;
    void SerializeByte(uint8_t& value) override { ReadByte(value); }
    void SerializeBytes(void* data, int32_t count) override { ReadBytes(data, count); }
    bool CanRead(int64_t count) override;
    bool HasFailed() const override { return m_bFailed; }

    // Count bytes into data; nothing for a count of 0 or less.
    virtual void ReadBytes(void* data, int32_t count);
    virtual void ReadByte(uint8_t& value);

    // Moves the cursor over count bytes (false, and failed, when they are not there).
    bool Skip(int64_t count);
    size_t Remaining() const { return m_size - m_position; }
    size_t Position() const { return m_position; }

private:
    const uint8_t* m_pStart;
    size_t m_size;
    size_t m_position = 0;
    bool m_bFailed = false;
};
} // namespace Gnar
