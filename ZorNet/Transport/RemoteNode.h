// What the transport knows of a peer and reports upward: where it is reached, how it sees us,
// the addresses it reported as its own, its node id and the packet size agreed with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZorNet/Core/Endpoint.h"

namespace ZorNet
{
class RemoteNode
{
public:
    RemoteNode() = default;
    RemoteNode(const RemoteNode&) = default;
    RemoteNode& operator=(const RemoteNode&) = default;
    virtual ~RemoteNode() = default;

    // Not behind NAT when reached on loopback at its active port, or at one of its own addresses
    // with the same port. The answer is cached.
    virtual bool IsBehindNat();
    // Clears the active endpoint, the cached answer, the spare word and the MTU.
    virtual void Reset();
    // "Id : ... Active endpoint : ..." and, unless brief, the local endpoints, NAT flag, MTU and
    // the seen-as endpoint.
    virtual std::string ToString(bool brief) const;

    Endpoint m_activeEndpoint;
    Endpoint m_seenAs;
    std::vector<Endpoint> m_localEndpoints;
    bool m_behindNat = false;
    bool m_behindNatKnown = false;
    uint64_t m_nodeId = 0;
    uint32_t m_mtu = 0;
    Endpoint m_spareEndpoint;
    uint32_t m_spareWord = 0;
};
} // namespace ZorNet
