// The serializer of sheet databases and sheet records: one Serialize per record serves both
// directions, and IsReading tells which.
#pragma once

#include <cstdint>
#include <string>

#include "Common/Utils/ByteOrder.h"

namespace Gnar::DataSheetSerializer
{
class ISerializer
{
public:
    virtual ~ISerializer() = default;
    virtual bool IsReading() const = 0;
    // Start and end of a record (a database file passes its name).
    virtual void BeginObject(const char* name) = 0;
    virtual void EndObject() = 0;
    // A debug text naming the step about to be serialized.
    virtual void Marker(const char* /*text*/) {}
    virtual void SerializeInt(int32_t& value) = 0;
    virtual void SerializeFloat(float& value) = 0;
    virtual void SerializeByte(uint8_t& value) = 0;
    virtual void SerializeBytes(void* data, int32_t count) = 0;
    // An int32 length, then the characters.
    virtual void SerializeString(std::string& text);
    // One byte: true when non-zero; written as 1 or 0.
    virtual void SerializeBool(bool& value);

    // Reading: false when the input cannot hold count more bytes (the serializer is then failed).
    virtual bool CanRead(int64_t count) { return count >= 0; }
    // Reading: true once a read ran past the end of the input.
    virtual bool HasFailed() const { return false; }
};

class IReadSerializer : public ISerializer
{
};

// The int32 stored little-endian at bytes.
inline int32_t LoadInt32(const uint8_t* bytes)
{
    return static_cast<int32_t>(Common::LoadLittle<uint32_t>(bytes));
}
} // namespace Gnar::DataSheetSerializer
