// The defaults of a message processor.
#include "ZorNet/Node/MessageProcessor.h"

#include <algorithm>

namespace ZorNet
{
// Supplies the defaults: a processor consumes nothing, owns its posts until a dispatch takes them,
// and keeps unowned subscriber pointers.
bool MessageProcessor::OnMessage(Message&)
{
    return false;
}

void MessageProcessor::OnUnregistered()
{
    m_subscribers.clear();
}

void MessageProcessor::PostMessage(std::unique_ptr<Message> message)
{
    if (message)
        m_output.push_back(std::move(message));
}

void MessageProcessor::AddSubscriber(MessageProcessor* subscriber)
{
    // A processor subscribed to itself would be offered its own posts. The search below keeps a
    // second subscription from offering each post twice.
    if (!subscriber || subscriber == this)
        return;
    if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) == m_subscribers.end())
        m_subscribers.push_back(subscriber);
}

void MessageProcessor::RemoveSubscriber(MessageProcessor* subscriber)
{
    m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), subscriber),
                        m_subscribers.end());
}
} // namespace ZorNet
