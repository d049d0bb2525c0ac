// A task's states and its time-out.
#include "ZorNet/Node/Task.h"

#include "ZorNet/Core/Clock.h"
#include "ZorNet/Node/TaskManager.h"

namespace ZorNet
{
void Task::Start(uint32_t timeoutMs)
{
    m_state = StateRunning;
    m_timeout = timeoutMs;
    m_startTime = m_owner.GetNow();
    m_deadline = m_startTime + timeoutMs;
}

void Task::RestartDeadline()
{
    m_deadline = m_owner.GetNow() + m_timeout;
}

bool Task::Update(uint32_t now)
{
    if (m_state != StateRunning)
        return false;
    // Late when now is past the deadline, also across the wrap of the 32-bit clock.
    if (IsLater(now, m_deadline))
    {
        m_state = StateTimedOut;
        return false;
    }
    return true;
}

void Task::OnTimeout()
{
    Fail();
    OnFailed();
}
} // namespace ZorNet
