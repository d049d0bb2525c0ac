// Dumps of the connectivity client's messages.
#include "ZorNet/Connectivity/ConnectivityMessages.h"

#include <sstream>

namespace ZorNet
{
// Builds the text form of the connectivity messages. Each ToString starts with the base Message
// text, appends members of its own class through a local stream and leaves the message unchanged.
// The traversal result's text leaves out m_delay.
std::string MessageNatTraversalResult::ToString() const
{
    std::ostringstream text;
    text << Message::ToString() << " result : " << m_result
         << " peer endpoint  : " << m_peerEndpoint.ToString() << " peer id node   : " << m_peerNodeId;
    return text.str();
}

std::string MessageConnectivityStarted::ToString() const
{
    std::ostringstream text;
    text << Message::ToString() << " External Endp  : " << m_external.ToString()
         << " Id Node        : " << m_nodeId;
    return text.str();
}

std::string MessageConnectivityRegisteredNodes::ToString() const
{
    std::ostringstream text;
    text << Message::ToString() << " registered nodes : ";
    // With no registered nodes the loop adds nothing, so the text ends after the label.
    for (const auto& [nodeId, endpoint] : m_nodes)
        text << nodeId << " : " << endpoint.ToString();
    return text.str();
}

std::string MessageAliasRegistrationResult::ToString() const
{
    std::ostringstream text;
    text << Message::ToString() << " Result  : " << m_result << " Action  : " << m_action
         << " Alias   : " << m_alias;
    return text.str();
}

std::string MessageAliasResolutionResult::ToString() const
{
    std::ostringstream text;
    // m_success is a uint8_t, which a stream would print as a raw character; the cast makes it
    // print as a number.
    text << Message::ToString() << " Success  : " << static_cast<int>(m_success) << " Alias  : " << m_alias
         << " IdNode   : " << m_nodeId;
    return text.str();
}
} // namespace ZorNet
