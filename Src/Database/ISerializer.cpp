// The string and bool forms shared by every sheet serializer.
#include "Src/Database/ISerializer.h"

namespace Gnar::DataSheetSerializer
{
// Turns a string or bool into int, byte and raw-byte calls that a concrete serializer implements
// for either direction.
void ISerializer::SerializeString(std::string& text)
{
    if (!IsReading())
    {
        int32_t length = static_cast<int32_t>(text.size());
        SerializeInt(length);
        if (length > 0)
            SerializeBytes(text.data(), length);
        return;
    }
    int32_t length = 0;
    SerializeInt(length);
    // Checked before resize, so a negative, zero or oversized length gives an empty text instead
    // of a huge allocation.
    if (length < 1 || !CanRead(length))
    {
        text.clear();
        return;
    }
    text.resize(static_cast<size_t>(length));
    SerializeBytes(text.data(), length);
}

void ISerializer::SerializeBool(bool& value)
{
    uint8_t byte = value ? 1 : 0;
    SerializeByte(byte);
    if (IsReading())
        value = byte != 0;
}
} // namespace Gnar::DataSheetSerializer
