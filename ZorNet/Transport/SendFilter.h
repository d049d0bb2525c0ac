// A hook in front of the socket's send: it sees every datagram the transport is about to send and
// may refuse it, as a full socket buffer does, so that back-pressure is a condition tests can make.
#pragma once

#include <cstdint>

namespace ZorNet
{
class Endpoint;

class SendFilter
{
public:
    virtual ~SendFilter() = default;
    // False refuses the send: the transport treats it as a send the socket would block on.
    virtual bool Pass(const Endpoint& to, const uint8_t* bytes, uint32_t length) = 0;
};
} // namespace ZorNet
