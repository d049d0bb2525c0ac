// The connectivity target's field table and its wire form.
#include "ZorNet/Connectivity/ConnectivityTarget.h"

#include <cstring>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Logger.h"

namespace ZorNet
{
namespace
{
// Turns a target into wire bytes and back by walking one shared field table. GetFields fixes the
// order, Write and Read visit the entries in that order, and WriteField and ReadField use an
// entry's position value to choose the member. Names and positions are not sent, so both ends must
// agree on the table's order, and the two switches must keep the same width for each field. An
// address list travels as a 32-bit count followed by its endpoints.
enum Position
{
    PositionTargetType,
    PositionNodeId,
    PositionExternal,
    PositionFallback,
    PositionInternal,
    PositionRelayOnFailure,
    PositionFallbackRelay,
};

// Keeps the first entry for a name and ignores a later duplicate. The table stores the pointers
// and not the text, so callers must pass strings that outlive it, as literals do.
void AddField(std::vector<ConnectivityTarget::Field>& fields, const char* name, const char* typeName,
              int position)
{
    for (const ConnectivityTarget::Field& field : fields)
    {
        if (std::strcmp(field.m_name, name) == 0)
            return;
    }
    fields.push_back({name, typeName, position});
}

bool WriteList(Buffer& buffer, const std::vector<Endpoint>& list)
{
    bool written = buffer.WriteU32(static_cast<uint32_t>(list.size()));
    // The write stands left of &&, so the remaining endpoints are still attempted after one fails,
    // while the failure stays in the result.
    for (const Endpoint& endpoint : list)
        written = endpoint.Write(&buffer) && written;
    return written;
}

// The list is emptied, then filled endpoint by endpoint: never sized from the count alone.
bool ReadList(Buffer& buffer, std::vector<Endpoint>& list)
{
    list.clear();
    uint32_t count = 0;
    if (!buffer.ReadU32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The count comes from the wire, so each round first checks for a whole endpoint. With a
        // count of 1000 and 12 bytes left, two 6-byte endpoints are read and the third round
        // returns false, leaving those two in the list.
        if (buffer.GetRemaining() < Endpoint::kWireSize)
            return false;
        Endpoint endpoint;
        if (!endpoint.Read(&buffer))
            return false;
        list.push_back(endpoint);
    }
    return true;
}

bool ReadEndpoint(Buffer& buffer, Endpoint& endpoint)
{
    // The size test comes first, so a short buffer leaves the endpoint as it was.
    return buffer.GetRemaining() >= Endpoint::kWireSize && endpoint.Read(&buffer);
}
} // namespace

const std::vector<ConnectivityTarget::Field>& ConnectivityTarget::GetFields()
{
    // A function-local static is initialised once, on the first call, even when threads race for
    // it. The order of the AddField calls is the wire order, so moving one changes the format.
    static const std::vector<Field> fields = []
    {
        std::vector<Field> table;
        AddField(table, "m_eTargetType", "TargetType", PositionTargetType);
        AddField(table, "m_idNode", "IdNode", PositionNodeId);
        AddField(table, "m_endpointExternalAddress", "Endpoint", PositionExternal);
        AddField(table, "m_vecFallbackAddresses", "VecEndpoint", PositionFallback);
        AddField(table, "m_vecInternalAddresses", "VecEndpoint", PositionInternal);
        AddField(table, "m_bConnectThroughRelayOnFailure", "bool", PositionRelayOnFailure);
        AddField(table, "m_fallBackRelay", "Endpoint", PositionFallbackRelay);
        return table;
    }();
    return fields;
}

// The base class writes every field. An override that skips one needs a reader whose
// ShouldReadField skips the same one, as nothing on the wire marks a missing field.
bool ConnectivityTarget::ShouldWriteField(const Field&, void*) const
{
    return true;
}

bool ConnectivityTarget::ShouldReadField(const Field&, void*) const
{
    return true;
}

bool ConnectivityTarget::WriteField(const Field& field, Buffer& buffer) const
{
    switch (field.m_position)
    {
    case PositionTargetType:
        return buffer.WriteU32(static_cast<uint32_t>(m_eTargetType));
    case PositionNodeId:
        return buffer.WriteU64(m_idNode);
    case PositionExternal:
        return m_endpointExternalAddress.Write(&buffer);
    case PositionFallback:
        return WriteList(buffer, m_vecFallbackAddresses);
    case PositionInternal:
        return WriteList(buffer, m_vecInternalAddresses);
    case PositionRelayOnFailure:
        return buffer.WriteU8(m_bConnectThroughRelayOnFailure ? 1 : 0);
    case PositionFallbackRelay:
        return m_fallBackRelay.Write(&buffer);
    // A position without a case writes nothing and counts as success; ReadField treats it the same
    // way.
    default:
        return true;
    }
}

bool ConnectivityTarget::ReadField(const Field& field, Buffer& buffer)
{
    switch (field.m_position)
    {
    case PositionTargetType:
    {
        uint32_t type = 0;
        if (!buffer.ReadU32(type))
            return false;
        m_eTargetType = static_cast<int32_t>(type);
        return true;
    }
    case PositionNodeId:
        return buffer.ReadU64(m_idNode);
    case PositionExternal:
        return ReadEndpoint(buffer, m_endpointExternalAddress);
    case PositionFallback:
        return ReadList(buffer, m_vecFallbackAddresses);
    case PositionInternal:
        return ReadList(buffer, m_vecInternalAddresses);
    case PositionRelayOnFailure:
    {
        uint8_t flag = 0;
        if (!buffer.ReadU8(flag))
            return false;
        // Any nonzero byte reads as true, although WriteField sends just 1 or 0.
        m_bConnectThroughRelayOnFailure = flag != 0;
        return true;
    }
    case PositionFallbackRelay:
        return ReadEndpoint(buffer, m_fallBackRelay);
    default:
        return true;
    }
}

bool ConnectivityTarget::Write(Buffer& buffer) const
{
    for (const Field& field : GetFields())
    {
        if (ShouldWriteField(field, nullptr) && !WriteField(field, buffer))
            LogError(LogCategory::Buffer, "Error Writing to buffer");
    }
    return true;
}

bool ConnectivityTarget::Read(Buffer& buffer)
{
    for (const Field& field : GetFields())
    {
        // A skipped field consumes no bytes and its member keeps its value.
        if (!ShouldReadField(field, nullptr))
            continue;
        // Reading cannot resume after a failed field: the record has no tags or field lengths from
        // which to find where the next one begins.
        if (!ReadField(field, buffer))
        {
            LogError(LogCategory::Buffer, "Error reading field :%s", field.m_name);
            return false;
        }
    }
    return true;
}
} // namespace ZorNet
