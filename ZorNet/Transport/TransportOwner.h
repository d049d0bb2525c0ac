// What the transport needs of the node that owns it: the node id it advertises and the name its
// log lines carry.
#pragma once

#include <cstdint>
#include <string>

namespace ZorNet
{
class TransportOwner
{
public:
    virtual ~TransportOwner() = default;
    virtual uint64_t GetNodeId() const = 0;
    virtual std::string GetNodeName() const = 0;
};
} // namespace ZorNet
