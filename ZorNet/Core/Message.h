// The base of every message that travels between the networking layers. Whoever takes a message
// from a layer owns it.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "ZorNet/Core/TypedObject.h"

namespace ZorNet
{
class Message : public TypedObject
{
public:
    ZORNET_TYPE_RECORD("ZorNet::Message", nullptr)

    // A one-line dump for logs: "Message Type : " and the type name.
    virtual std::string ToString() const;
};

// A first-in first-out list of owned messages, as the node, its stages and processors keep them.
using MessageQueue = std::deque<std::unique_ptr<Message>>;
} // namespace ZorNet
