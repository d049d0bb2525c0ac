// The session member's wire form and dump.
#include "ZorNet/Session/SessionMember.h"

#include <sstream>

#include "ZorNet/Core/Logger.h"

namespace ZorNet
{
bool SessionMember::Write(Buffer* buffer) const
{
    if (!buffer)
        return false;
    // The order is the wire format and must match Read field by field. The chain stops at the
    // first failed write, and nothing here takes back the fields written before it. The state is
    // cut to one byte, which holds the declared values 0 to 2.
    const bool written = buffer->WriteU32(m_memberId) && buffer->WriteU8(m_host ? 1 : 0) &&
                         buffer->WriteU8(m_local ? 1 : 0) && buffer->WriteU8(m_connected ? 1 : 0) &&
                         buffer->WriteU64(m_nodeId) && m_endpoint.Write(buffer) &&
                         buffer->WriteU8(static_cast<uint8_t>(m_state)) && buffer->WriteString(m_name) &&
                         m_userData.WriteTo(*buffer);
    if (!written)
        LogError(LogCategory::P2PSession, "Buffer write error");
    return written;
}

bool SessionMember::Read(Buffer* buffer)
{
    if (!buffer)
        return false;
    // Cleared up front, so a reused record that fails on an earlier field does not keep the old
    // user data.
    m_userData.Clear();
    const auto fail = []
    {
        LogError(LogCategory::P2PSession, "Buffer Read error");
        return false;
    };
    const auto readFlag = [buffer](bool& flag)
    {
        uint8_t byte = 0;
        if (!buffer->ReadU8(byte))
            return false;
        // Any nonzero byte counts as true: a 2 is read as true and written again as 1.
        flag = byte != 0;
        return true;
    };
    // Each field is stored as soon as it is read, except the member id and the state.
    uint32_t memberId = 0;
    // Held in locals until the end. If the buffer ends after the three flags, the flags are new
    // while m_memberId and m_state keep their old values.
    uint8_t state = 0;
    if (!buffer->ReadU32(memberId) || !readFlag(m_host) || !readFlag(m_local) || !readFlag(m_connected))
        return fail();
    if (!buffer->ReadU64(m_nodeId) || !m_endpoint.Read(buffer) || !buffer->ReadU8(state))
        return fail();
    if (!buffer->ReadString(m_name) || !m_userData.ReadFrom(*buffer))
        return fail();
    m_memberId = memberId;
    m_state = state;
    return true;
}

// Leaves out the state and the user data. The start time is not read from the wire, so a fresh
// record filled by Read shows 0.
std::string SessionMember::Dump() const
{
    std::ostringstream text;
    text << " Name   : " << m_name << "\n"
         << "     Id Member : " << m_memberId << "\n"
         << "     Host      : " << (m_host ? 1 : 0) << "\n"
         << "     Local     : " << (m_local ? 1 : 0) << "\n"
         << "     Connected : " << (m_connected ? 1 : 0) << "\n"
         << "     Id Node   : " << m_nodeId << "\n"
         << "     Endpoint  : " << m_endpoint.ToString() << "\n"
         << "     Started   : " << m_startTime << "\n";
    return text.str();
}
} // namespace ZorNet
