/*
 * Runs a function on a POSIX thread and keeps its handle and kernel id. Start launches Run and
 * waits until the id is stored; name, nice value and affinity can then be set while the handle is
 * held. Threads are detached, not joined, and Run writes to the object after the body returns, so
 * the object must outlive that.
 */
#include "Common/Linux/Thread.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Common::Linux
{
namespace
{
thread_local uint32_t t_threadId = 0;

void ForgetThreadId()
{
    t_threadId = 0;
}
} // namespace

uint32_t CurrentThreadId()
{
    if (t_threadId == 0)
    {
        // The forking thread's child gets a new id.
        static const int s_forgetInChild = pthread_atfork(nullptr, nullptr, &ForgetThreadId);
        (void)s_forgetInChild;
        t_threadId = static_cast<uint32_t>(syscall(SYS_gettid));
    }
    return t_threadId;
}

CThread::~CThread()
{
    CloseHandle();
}

void* CThread::Run(void* self)
{
    auto* thread = static_cast<CThread*>(self);
    // Copied before the id is published: from then on Start may return, and another Start would
    // replace m_body.
    std::function<void()> body = thread->m_body;
    thread->m_id.store(CurrentThreadId());
    body();
    thread->m_running.store(false);
    return nullptr;
}

bool CThread::Start(std::function<void()> body)
{
    CloseHandle();
    m_body = std::move(body);
    // Clears the id of an earlier thread, which would otherwise end the wait below at once.
    m_id.store(0);
    m_running.store(true);
    if (pthread_create(&m_handle, nullptr, &CThread::Run, this) != 0)
    {
        m_running.store(false);
        return false;
    }
    m_hasHandle = true;
    while (m_id.load() == 0 && m_running.load())
        sched_yield();
    return true;
}

void CThread::CloseHandle()
{
    if (!m_hasHandle)
        return;
    pthread_detach(m_handle);
    m_hasHandle = false;
}

bool CThread::IsCurrent() const
{
    // The id is stored by the thread itself before its body runs, so the body sees it.
    const uint32_t id = m_id.load();
    return id != 0 && id == CurrentThreadId();
}

bool CThread::SetName(const char* name)
{
    if (!m_hasHandle || !name)
        return false;
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof(shortName) - 1); // the kernel keeps 15 characters
    return pthread_setname_np(m_handle, shortName) == 0;
}

bool CThread::SetNice(int nice)
{
    const uint32_t id = m_id.load();
    if (!m_hasHandle || id == 0)
        return false;
    // On Linux a thread id given here changes that one thread, not the whole process.
    return setpriority(PRIO_PROCESS, id, nice) == 0;
}

bool CThread::SetAffinity(uint64_t mask)
{
    if (!m_hasHandle || mask == 0)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    // Bit n stands for processor n, so a mask of 5 picks processors 0 and 2.
    for (int cpu = 0; cpu < 64; ++cpu)
        if (mask & (uint64_t(1) << cpu))
            CPU_SET(cpu, &set);
    return pthread_setaffinity_np(m_handle, sizeof(set), &set) == 0;
}
} // namespace Common::Linux
