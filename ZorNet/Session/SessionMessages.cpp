// Dumps of the session messages.
#include "ZorNet/Session/SessionMessages.h"

#include <sstream>

namespace ZorNet
{
// The dump puts each field on its own line and ends with a line break, so this text spans several
// lines.
std::string MemberMessage::ToString() const
{
    return Message::ToString() + " Member : " + m_member.Dump();
}

std::string MessageSessionData::ToString() const
{
    std::ostringstream text;
    // Gives only the size of the data, not its content.
    text << Message::ToString() << " From : " << m_source << " Size : " << m_data.GetSize();
    return text.str();
}

std::string MessageSessionEnd::ToString() const
{
    std::ostringstream text;
    text << Message::ToString() << " Reason : " << m_reason;
    return text.str();
}

std::string MessageResponseJoinSession::ToString() const
{
    std::ostringstream text;
    // The host appears as node id, slash, endpoint.
    text << Message::ToString() << " Result     : " << m_result << " Host Infos : " << m_hostNodeId << "/"
         << m_host.ToString();
    return text.str();
}
} // namespace ZorNet
