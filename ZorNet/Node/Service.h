// A processor that answers requests under a service id. All service traffic starts with the
// same two bytes, the service id and a code, so each processor can tell its own payloads.
#pragma once

#include <cstdint>
#include <string>

#include "ZorNet/Node/MessageProcessor.h"

namespace ZorNet
{
class Buffer;
class Endpoint;

// The service ids in use.
enum ServiceId : uint8_t
{
    ServiceIdConnectivity = 2,
    ServiceIdSession = 3,
    ServiceIdPinger = 4,
    ServiceIdRelay = 6,
};

// True when the message is received data (over a connection or out of band) whose payload has
// the two header bytes and starts with the given id; the payload is then read past them.
bool ReadServiceHeader(Message& message, uint8_t serviceId, Buffer*& payload, uint8_t& code);

// The payload of data received over the connection with the endpoint, or null for any other
// message.
Buffer* IncomingDataFrom(Message& message, const Endpoint& from);

class Service : public MessageProcessor
{
public:
    ZORNET_TYPE_RECORD("Service", &MessageProcessor::GetTypeInfo())

    Service(uint8_t serviceId, std::string name) : m_serviceId(serviceId), m_name(std::move(name)) {}

    // The header of one of this service's payloads: its buffer (read position 2), id and code.
    bool ReadHeader(Message& message, Buffer*& payload, uint8_t& serviceId, uint8_t& code) const;

    uint8_t GetServiceId() const { return m_serviceId; }
    const std::string& GetName() const { return m_name; }

private:
    uint8_t m_serviceId;
    std::string m_name;
};
} // namespace ZorNet
