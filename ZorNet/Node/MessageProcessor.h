// Everything above the transport is a message processor registered on the node: it is offered
// every received message no earlier processor consumed, may post messages for the application,
// and may have subscribers that are offered its posts first.
#pragma once

#include <memory>
#include <vector>

#include "ZorNet/Core/Message.h"
#include "ZorNet/Core/TypedObject.h"

namespace ZorNet
{
class NetNode;

class MessageProcessor : public TypedObject
{
public:
    ZORNET_TYPE_RECORD("MessageProcessor", nullptr)

    MessageProcessor() = default;
    MessageProcessor(const MessageProcessor&) = delete;
    MessageProcessor& operator=(const MessageProcessor&) = delete;

    // True when the processor consumed the message (the node then releases it).
    virtual bool OnMessage(Message& message);
    // After the node registered it / when it unregisters it (default: forget the subscribers).
    virtual void OnRegistered() {}
    virtual void OnUnregistered();
    // Once per node dispatch.
    virtual void Update() {}

    // For the application, after this processor's next update (subscribers are offered it first).
    void PostMessage(std::unique_ptr<Message> message);
    // Adds the subscriber once; it is offered every posted message before the application.
    void AddSubscriber(MessageProcessor* subscriber);
    void RemoveSubscriber(MessageProcessor* subscriber);

    NetNode* GetNode() const { return m_pNode; }
    void SetNode(NetNode* node) { m_pNode = node; }
    MessageQueue& GetOutput() { return m_output; }
    const std::vector<MessageProcessor*>& GetSubscribers() const { return m_subscribers; }

protected:
    NetNode* m_pNode = nullptr;
    MessageQueue m_output;
    std::vector<MessageProcessor*> m_subscribers;
};
} // namespace ZorNet
