// A processor that talks to a remote service (the connectivity and relay servers); it reads the
// payload header with its service's fixed id (ReadServiceHeader).
#pragma once

#include "ZorNet/Node/MessageProcessor.h"

namespace ZorNet
{
class ServiceClient : public MessageProcessor
{
public:
    ZORNET_TYPE_RECORD("ServiceClient", &MessageProcessor::GetTypeInfo())
};
} // namespace ZorNet
