// One stage of the node's chain: four message lists (input and output in each direction), the
// node it is attached to, and an order value that places it in the chain (lowest nearest the
// transport). A stage overrides HandleUp and HandleDown to pass, change, hold or add messages.
#pragma once

#include <cstdint>
#include <memory>

#include "ZorNet/Core/Message.h"
#include "ZorNet/Core/TypedObject.h"

namespace ZorNet
{
class NetNode;

class StagedMessageProcessor : public TypedObject
{
public:
    ZORNET_TYPE_RECORD("StagedMessageProcessor", nullptr)

    static constexpr int32_t kDefaultOrder = 8;

    StagedMessageProcessor() = default;
    StagedMessageProcessor(const StagedMessageProcessor&) = delete;
    StagedMessageProcessor& operator=(const StagedMessageProcessor&) = delete;

    // Drains the downward input through HandleDown, then the upward input through HandleUp.
    virtual void Process();
    // Default: the message passes on upward / downward.
    virtual void HandleUp(std::unique_ptr<Message> message);
    virtual void HandleDown(std::unique_ptr<Message> message);
    virtual void PushFromAbove(std::unique_ptr<Message> message);
    virtual void PushFromBelow(std::unique_ptr<Message> message);
    // After joining a chain / before leaving it.
    virtual void OnAttached() {}
    virtual void OnDetached() {}

    MessageQueue& GetDownwardInput() { return m_downwardInput; }
    MessageQueue& GetDownwardOutput() { return m_downwardOutput; }
    MessageQueue& GetUpwardInput() { return m_upwardInput; }
    MessageQueue& GetUpwardOutput() { return m_upwardOutput; }

    NetNode* GetNode() const { return m_pNode; }
    void SetNode(NetNode* node) { m_pNode = node; }
    int32_t GetOrder() const { return m_order; }
    void SetOrder(int32_t order) { m_order = order; }

protected:
    MessageQueue m_downwardInput;
    MessageQueue m_downwardOutput;
    MessageQueue m_upwardInput;
    MessageQueue m_upwardOutput;
    NetNode* m_pNode = nullptr;
    int32_t m_order = kDefaultOrder;
};

// Moves every message of one list to the end of another, in order.
void MoveMessages(MessageQueue& from, MessageQueue& to);
} // namespace ZorNet
