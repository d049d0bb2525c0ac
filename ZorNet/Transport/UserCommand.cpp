// Resetting a queued request.
#include "ZorNet/Transport/UserCommand.h"

namespace ZorNet
{
void UserCommand::Reset()
{
    m_kind = KindNone;
    m_payload.Clear();
    m_endpoint.Clear();
    m_reliable = true;
    m_channel = 0;
    m_progressStep = 0.0f;
    m_token.clear();
}
} // namespace ZorNet
