// Writes sheet databases and sheet records into a growing byte buffer, little-endian, in the
// exact layout the read serializer takes.
#pragma once

#include <cstdint>
#include <vector>

#include "Src/Database/ISerializer.h"

namespace Gnar
{
class DataSheetWriteSerializer : public DataSheetSerializer::ISerializer
{
public:
    bool IsReading() const override { return false; }
    void BeginObject(const char*) override {}
    void EndObject() override {}
    void SerializeInt(int32_t& value) override;
    void SerializeFloat(float& value) override;
    void SerializeByte(uint8_t& value) override { m_bytes.push_back(value); }
    void SerializeBytes(void* data, int32_t count) override;

    // Convenience forms for writers that hold values, not references.
    void WriteInt(int32_t value) { SerializeInt(value); }
    void WriteFloat(float value) { SerializeFloat(value); }
    void WriteText(const char* text, int32_t length);

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};
} // namespace Gnar
