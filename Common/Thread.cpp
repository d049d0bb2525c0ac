/*
 * Forwards thread control to a Linux::CThread that each CThread creates on construction. Start has
 * it run ThreadMain, whose result goes to m_exitCode, and sets the name only once the thread has
 * started. The state queries and the priority and affinity setters give false or 0 when there is
 * no platform object.
 */
#include "Common/Thread.h"

#include <cerrno>
#include <cstring>

#include "Common/Logger.h"

namespace Common
{
CThread::CThread() : m_pPlatform(std::make_unique<Linux::CThread>()) {}

CThread::~CThread()
{
    CloseHandle();
}

bool CThread::Start(const char* name)
{
    // The lambda captures this, so the object must outlive the run of ThreadMain.
    if (!m_pPlatform->Start([this] { m_exitCode = ThreadMain(); }))
        return false;
    if (name)
        m_pPlatform->SetName(name);
    return true;
}

void CThread::CloseHandle()
{
    if (m_pPlatform)
        m_pPlatform->CloseHandle();
}

bool CThread::IsRunning() const
{
    return m_pPlatform && m_pPlatform->IsRunning();
}

uint32_t GetCurrentThreadId()
{
    return Linux::CurrentThreadId();
}

uint32_t CThread::GetThreadId() const
{
    return m_pPlatform ? m_pPlatform->GetId() : 0;
}

bool CThread::IsCurrent() const
{
    return m_pPlatform && m_pPlatform->IsCurrent();
}

bool CThread::NiceForLevel(int level, int& nice)
{
    // A lower nice value means more processor time: level 0 gives -20, 3 the neutral 0, 6 gives
    // 19.
    static const int s_nice[7] = {-20, -10, -5, 0, 5, 10, 19};
    if (level < 0 || level > 6)
        return false;
    nice = s_nice[level];
    return true;
}

bool CThread::SetPriority(int level)
{
    int nice = 0;
    if (!m_pPlatform || !NiceForLevel(level, nice))
        return false;
    if (m_pPlatform->SetNice(nice))
        return true;
    LogMessage(LOG_POS, "Thread priority level %d refused by the system: %s", level, std::strerror(errno));
    return false;
}

bool CThread::SetAffinity(uint64_t mask)
{
    return m_pPlatform && m_pPlatform->SetAffinity(mask);
}
} // namespace Common
