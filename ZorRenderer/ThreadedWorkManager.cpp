// ThreadedWorkManager: queueing with query hand-over and cost, and the batch loop.
#include "ZorRenderer/ThreadedWorkManager.h"

#include "Common/Logger.h"
#include "Common/ScopeLock.h"

namespace ZorRenderer
{
ThreadedWorkManager::ThreadedWorkManager(RenderThread& owner) : m_owner(owner)
{
    m_workEvent.Create(true);
    m_spaceEvent.Create(true);
}

ThreadedWorkManager::~ThreadedWorkManager()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    for (ThreadWorkerBase* work : m_pending)
        Drop(work);
    m_pending.clear();
    m_queries.Clear();
    m_workEvent.Close();
    m_spaceEvent.Close();
}

// The work belongs to the manager from here on. The worker may run and destroy it as soon as the
// lock is released, so neither this method nor the caller may touch it afterwards.
bool ThreadedWorkManager::AddWork(ThreadWorkerBase* work)
{
    if (m_stopped.load())
    {
        LogMessage(LOG_POS, "Worker thread stopped: work refused");
        {
            Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
            m_queries.HandOver(Common::GetCurrentThreadId(), *work, false);
        }
        work->Discard();
        return true;
    }
    {
        Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
        m_queries.HandOver(Common::GetCurrentThreadId(), *work, false);
        m_pending.push_back(work);
        // Count and cost are added under the lock, before the worker can take the work, so its
        // later subtractions always match an earlier addition.
        m_remaining.fetch_add(1);
        if (work->IsCounted())
        {
            work->ComputeCost();
            m_pendingCost.fetch_add(work->GetCost());
        }
    }
    m_workEvent.Set();
    // The worker lowers the pending cost as it finishes works, so waiting here on its own thread
    // would block it on itself.
    if (IsCurrent())
        return true;
    while (m_costLimit != 0 && m_pendingCost.load() >= m_costLimit && !m_stopped.load())
    {
        m_spaceEvent.Wait();
        m_spaceEvent.Reset();
    }
    return true;
}

// The registration is keyed by the calling thread, so SetQuery and the AddWork it is meant for
// must come from the same thread.
void ThreadedWorkManager::SetQuery(const spQuery& query)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    m_queries.Register(Common::GetCurrentThreadId(), query);
}

int ThreadedWorkManager::GetRemainingWork() const
{
    return m_remaining.load();
}

uint32_t ThreadedWorkManager::ThreadMain()
{
    // The physics library's per-thread memory has nothing to stand for here.
    bool result = true;
    while (result)
    {
        {
            Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
            // The running list is empty here, so the swap takes the whole queue at once and works
            // execute without the lock, free to queue more.
            m_running.swap(m_pending);
            m_pending.clear();
            // Reset under the lock that guards the list: a work pushed after the swap sets the
            // event again, so its wake-up is not lost. A late signal for works already taken costs
            // one empty pass.
            m_workEvent.Reset();
        }
        if (m_running.empty())
        {
            m_workEvent.Wait();
            continue;
        }
        result = RunBatch();
    }
    m_stopped.store(true);
    m_spaceEvent.Set();
    return 0;
}

bool ThreadedWorkManager::RunBatch()
{
    bool result = true;
    size_t index = 0;
    for (; index < m_running.size() && result; ++index)
    {
        ThreadWorkerBase* work = m_running[index];
        // A false result ends the batch and then the thread. If the second of four works returns
        // false, index stops at 2 and the last two are dropped.
        result = work->Execute(m_owner);
        // The cost is read from the work, so this must come before Destroy.
        FinishCost(*work);
        work->Destroy();
        m_remaining.fetch_sub(1);
        m_finished.fetch_add(1);
    }
    // Works behind a stopping work are dropped unrun, never leaked.
    for (; index < m_running.size(); ++index)
        Drop(m_running[index]);
    m_running.clear();
    return result;
}

void ThreadedWorkManager::FinishCost(ThreadWorkerBase& work)
{
    // Uncounted works added no cost in AddWork, so none is taken off.
    if (!work.IsCounted())
        return;
    m_pendingCost.fetch_sub(work.GetCost());
    m_spaceEvent.Set();
}

// Takes no lock itself: the destructor already holds it, and RunBatch passes works that have left
// the shared list.
void ThreadedWorkManager::Drop(ThreadWorkerBase* work)
{
    FinishCost(*work);
    work->Discard();
    m_remaining.fetch_sub(1);
}
} // namespace ZorRenderer
