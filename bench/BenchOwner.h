// The owner a bare transport needs in the network benchmarks: a node id and an empty name.
#pragma once

#include <cstdint>
#include <string>

#include "ZorNet/Transport/TransportOwner.h"

class BenchOwner : public ZorNet::TransportOwner
{
public:
    explicit BenchOwner(uint64_t id) : m_id(id) {}
    uint64_t GetNodeId() const override { return m_id; }
    std::string GetNodeName() const override { return ""; }

private:
    uint64_t m_id;
};
