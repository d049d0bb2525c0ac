// The worker-thread loop on std::thread, named through pthread.
#include "ZorNet/Transport/WorkerThread.h"

#include <chrono>
#include <pthread.h>

namespace ZorNet
{
// Calls one function repeatedly on a thread of its own. Construction only stores the settings;
// Start launches Run, which loops until the atomic stop flag is set, and Stop or the destructor
// sets that flag and joins.
WorkerThread::WorkerThread(Function function, void* context, uint32_t intervalMs, std::string name,
                           bool runOnce)
    : m_function(function), m_pContext(context), m_intervalMs(intervalMs), m_name(std::move(name)),
      m_runOnce(runOnce)
{
}

WorkerThread::~WorkerThread()
{
    Stop();
}

void WorkerThread::Start()
{
    if (m_started || !m_function)
        return;
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    m_started = true;
}

void WorkerThread::Stop()
{
    // The flag is read between passes, so the join can last for a running call plus its sleep.
    // Call this from another thread: a thread cannot join itself.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void WorkerThread::Run()
{
    NameCurrentThread(m_name);
    while (!m_stop)
    {
        m_function(m_pContext);
        if (m_intervalMs != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_intervalMs));
        if (m_runOnce)
            m_stop = true;
    }
}

void WorkerThread::NameCurrentThread(const std::string& name)
{
    // Linux keeps 15 characters of a thread's name: a long qualified name keeps its last part.
    std::string kept = name;
    const size_t scope = kept.rfind("::");
    // "ZorNet::TransportThread" has 23 characters and becomes "TransportThread", exactly 15.
    if (kept.size() > 15 && scope != std::string::npos)
        kept = kept.substr(scope + 2);
    kept = kept.substr(0, 15);
    pthread_setname_np(pthread_self(), kept.c_str());
}
} // namespace ZorNet
