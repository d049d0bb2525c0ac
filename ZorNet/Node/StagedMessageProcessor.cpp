// A stage's default handling: messages pass straight through in both directions.
#include "ZorNet/Node/StagedMessageProcessor.h"

namespace ZorNet
{
void MoveMessages(MessageQueue& from, MessageQueue& to)
{
    for (auto& message : from)
        to.push_back(std::move(message));
    from.clear();
}

void StagedMessageProcessor::Process()
{
    // Messages a handler adds to this stage's own inputs wait for the next run.
    MessageQueue down;
    down.swap(m_downwardInput);
    for (auto& message : down)
        HandleDown(std::move(message));
    MessageQueue up;
    up.swap(m_upwardInput);
    for (auto& message : up)
        HandleUp(std::move(message));
}

void StagedMessageProcessor::HandleUp(std::unique_ptr<Message> message)
{
    m_upwardOutput.push_back(std::move(message));
}

void StagedMessageProcessor::HandleDown(std::unique_ptr<Message> message)
{
    m_downwardOutput.push_back(std::move(message));
}

void StagedMessageProcessor::PushFromAbove(std::unique_ptr<Message> message)
{
    m_downwardInput.push_back(std::move(message));
}

void StagedMessageProcessor::PushFromBelow(std::unique_ptr<Message> message)
{
    m_upwardInput.push_back(std::move(message));
}
} // namespace ZorNet
