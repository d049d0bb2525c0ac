// ThreadedWorkManager: a renderer worker thread (loading or process) with a locked list of
// works that it takes and runs in batches; works queued while a batch runs wait for the next.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Common/Event.h"
#include "Common/Mutex.h"
#include "Common/Thread.h"
#include "ZorRenderer/QueryRegistry.h"
#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class RenderThread;
class Renderer;

using ThreadWorkerBase = WorkerBase<RenderThread>;

class ThreadedWorkManager : public Common::CThread
{
public:
    explicit ThreadedWorkManager(RenderThread& owner);
    // Works never taken by the thread are dropped unrun (their queries read cancelled).
    ~ThreadedWorkManager() override;
    ThreadedWorkManager(const ThreadedWorkManager&) = delete;
    ThreadedWorkManager& operator=(const ThreadedWorkManager&) = delete;

    // Queues the work with the caller's query registration; always true. Off this thread it
    // waits while a cost limit is set and reached. Once the thread has ended the work is
    // refused, logged and dropped at once.
    bool AddWork(ThreadWorkerBase* work);
    // Registers the query (null included: it clears the carry) for the caller's next work.
    void SetQuery(const spQuery& query);
    // Works queued and not yet finished.
    int GetRemainingWork() const;
    // Works run (or dropped) since the thread started.
    int GetFinishedWork() const { return m_finished.load(); }
    int32_t GetPendingCost() const { return m_pendingCost.load(); }
    // True once the thread has run its stopping work.
    bool HasStopped() const { return m_stopped.load(); }

    uint32_t ThreadMain() override;

private:
    bool RunBatch();
    // A counted work's cost leaves the pending cost.
    void FinishCost(ThreadWorkerBase& work);
    // A work that never runs: its cost goes, it is discarded and no longer remains.
    void Drop(ThreadWorkerBase* work);

    RenderThread& m_owner;
    Common::CMutex m_lock;
    std::vector<ThreadWorkerBase*> m_pending;
    std::vector<ThreadWorkerBase*> m_running;
    QueryRegistry m_queries;
    Common::CEvent m_workEvent;
    Common::CEvent m_spaceEvent;
    int32_t m_costLimit = 0;
    std::atomic<int32_t> m_pendingCost{0};
    // Works in the pending list plus those of the running list not yet finished, readable
    // without the lock.
    std::atomic<int> m_remaining{0};
    std::atomic<int> m_finished{0};
    std::atomic<bool> m_stopped{false};
};
} // namespace ZorRenderer
