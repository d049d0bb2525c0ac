// A hook between the socket and the transport's dispatch: it sees every received datagram in
// arrival order and may drop (returning it to the pool), hold back or reorder them.
#pragma once

#include <cstdint>
#include <deque>

namespace ZorNet
{
class Datagram;

class DatagramFilter
{
public:
    virtual ~DatagramFilter() = default;
    // Leaves in the list the datagrams to dispatch now, in the order to dispatch them.
    virtual void Filter(std::deque<Datagram*>& received) = 0;
};
} // namespace ZorNet
