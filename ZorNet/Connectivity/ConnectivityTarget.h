// How to reach one node: its id, the address the connectivity server sees for it, the addresses
// it reported itself, and whether and through which relay it may be reached when traversal
// fails. Written and read field by field through a table that names each field, so that a read
// that runs short names the field.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorNet/Core/Endpoint.h"

namespace ZorNet
{
class Buffer;

class ConnectivityTarget
{
public:
    enum TargetType : int32_t
    {
        TargetByNodeId = 0,
        TargetByEndpoint = 1,
        TargetUnspecified = 2,
    };
    // One entry of the field table: name, type name and position in the record.
    struct Field
    {
        const char* m_name;
        const char* m_typeName;
        int m_position;
    };
    // 4 + 8 + 6 + 4 + 4 + 1 + 6 bytes, plus 6 per listed address.
    static constexpr uint32_t kFixedWireSize = 33;

    ConnectivityTarget() = default;
    ConnectivityTarget(const ConnectivityTarget&) = default;
    ConnectivityTarget& operator=(const ConnectivityTarget&) = default;
    virtual ~ConnectivityTarget() = default;

    // The table, built once with one entry per field name.
    static const std::vector<Field>& GetFields();

    virtual bool ShouldWriteField(const Field& field, void* context) const;
    virtual bool ShouldReadField(const Field& field, void* context) const;
    virtual bool Write(Buffer& buffer) const;
    // Stops at the first field that runs short ("Error reading field :<name>"): fields read so
    // far keep their new values, later ones their old values.
    virtual bool Read(Buffer& buffer);

    int32_t m_eTargetType = TargetUnspecified;
    uint64_t m_idNode = 0;
    Endpoint m_endpointExternalAddress;
    std::vector<Endpoint> m_vecFallbackAddresses;
    std::vector<Endpoint> m_vecInternalAddresses;
    bool m_bConnectThroughRelayOnFailure = false;
    Endpoint m_fallBackRelay;

private:
    bool WriteField(const Field& field, Buffer& buffer) const;
    bool ReadField(const Field& field, Buffer& buffer);
};
} // namespace ZorNet
