// Works handed between the renderer's threads (WorkerBase, PooledWorker) and the queries that
// tell a producer when its work has run (QueryBase and its handles spQuery, spQueryConst).
#pragma once

#include <atomic>
#include <cstdint>

#include "Common/Mutex.h"

namespace ZorRenderer
{
class BufferReference;

// Gives back one count of a buffer reference that a work held: on the render thread through
// the renderer, elsewhere by the render thread's release work; once the render thread has
// stopped the last count frees the reference when no thread can use it any more.
void ReleaseHeldBufferReference(BufferReference* reference);

class QueryBase
{
public:
    enum EStatus : int32_t
    {
        STATUS_CREATED = 0,
        STATUS_QUEUED = 1,
        STATUS_RUNNING = 2,
        STATUS_DONE = 3,
        STATUS_CANCELLED = 4,
    };

    // Takes a query from the shared pool (the source position labels the allocation).
    static QueryBase* Create(const char* file, int line);
    // Queries of the shared pool in use.
    static size_t GetPoolInUseCount();

    // Under the lock, then a full fence.
    void SetStatus(int32_t status);
    // A fence, then the status, without the lock; safe from any thread.
    int32_t GetStatus() const;
    void AddRef();
    // The last reference returns the query to the pool when it is done or cancelled; a query
    // that never finished stays out of the pool.
    void Release();
    int32_t GetRefCount() const { return m_refCount.load(); }

    // Times the query was queued with a work; a work that ran compares it to learn whether
    // it handed the query on meanwhile.
    uint32_t GetQueueCount() const { return m_queueCount.load(); }
    // Done, unless the query was queued again since queueCount was read or is not running:
    // a follow-up work that already started must not be marked done by its predecessor.
    void CompleteRun(uint32_t queueCount);

    // A load that found no file or could not read it still ends done (3); this mark tells
    // the requester that nothing was loaded.
    void MarkFailed() { m_failed.store(true); }
    bool HasFailed() const { return m_failed.load(); }

private:
    Common::CMutex m_lock;
    std::atomic<uint32_t> m_queueCount{0};
    std::atomic<int32_t> m_status{STATUS_CREATED};
    std::atomic<int32_t> m_refCount{0};
    std::atomic<bool> m_failed{false};
};

// A counted handle on a query, possibly empty.
class spQuery
{
public:
    spQuery() = default;
    spQuery(QueryBase* query);
    spQuery(const spQuery& other);
    virtual ~spQuery();
    spQuery& operator=(const spQuery& other);
    spQuery& operator=(QueryBase* query);

    QueryBase* Get() const { return m_pQuery; }
    QueryBase* operator->() const { return m_pQuery; }
    explicit operator bool() const { return m_pQuery != nullptr; }
    bool operator==(const spQuery& other) const { return m_pQuery == other.m_pQuery; }

private:
    QueryBase* m_pQuery = nullptr;
};

// The read-only twin: it holds a reference but can only read the status.
class spQueryConst
{
public:
    spQueryConst() = default;
    spQueryConst(const spQuery& query) : m_query(query) {}
    virtual ~spQueryConst() = default;

    const QueryBase* Get() const { return m_query.Get(); }
    const QueryBase* operator->() const { return m_query.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_query); }

private:
    spQuery m_query;
};

// A unit of work for another thread; Owner is what DoWork receives. Created by the producer,
// destroyed by the thread that runs it.
template <typename Owner> class WorkerBase
{
public:
    enum EQueue : int
    {
        QUEUE_UPDATE = 0,
        QUEUE_RENDER = 1,
        QUEUE_RELEASE = 2,
    };

    WorkerBase() = default;
    WorkerBase(const WorkerBase&) = delete;
    WorkerBase& operator=(const WorkerBase&) = delete;
    // A count the work still holds goes with it, whether the work ran or was dropped.
    virtual ~WorkerBase()
    {
        if (m_pHeldReference)
            ReleaseHeldBufferReference(m_pHeldReference);
    }

    // On the render thread: the work ends a frame. On the loading and process threads: its
    // cost is counted.
    virtual bool IsCounted() const { return false; }
    virtual void ComputeCost() { m_cost = 1; }
    virtual int GetCost() const { return m_cost; }
    virtual int GetQueue() const { return QUEUE_UPDATE; }
    // The work itself; false stops the thread that runs it.
    virtual bool DoWork(Owner& owner) = 0;
    // Called when a delayed work is put into the next frame.
    virtual void Update(float /*dt*/) {}
    // The object the work belongs to, for cancellation; 0 for none.
    virtual uint64_t GetOwnerKey() const { return 0; }
    virtual void Destroy() { delete this; }

    // Takes the query (releasing a different one held before); a held query reads queued.
    void SetQuery(const spQuery& query)
    {
        if (!(m_query == query))
            m_query = query;
        if (m_query)
            m_query->SetStatus(QueryBase::STATUS_QUEUED);
    }
    const spQuery& GetQuery() const { return m_query; }
    // Marks the carried query failed (nothing when the work carries none).
    void MarkQueryFailed()
    {
        if (m_query)
            m_query->MarkFailed();
    }

    float GetDelay() const { return m_delay; }
    void SetDelay(float delay) { m_delay = delay; }
    bool IsCancelled() const { return m_cancelled != 0; }
    void Cancel() { m_cancelled = 1; }

    // Runs the work as every renderer thread does: the query reads running, cancelled when the
    // work was cancelled (which is then not run), and done after it ran unless the work
    // handed the query on to a follow-up work meanwhile.
    bool Execute(Owner& owner)
    {
        const uint32_t queueCount = m_query ? m_query->GetQueueCount() : 0;
        if (m_query)
            m_query->SetStatus(QueryBase::STATUS_RUNNING);
        bool result = true;
        if (IsCancelled())
        {
            if (m_query)
                m_query->SetStatus(QueryBase::STATUS_CANCELLED);
        }
        else
        {
            result = DoWork(owner);
        }
        if (m_query)
            m_query->CompleteRun(queueCount);
        return result;
    }

    // A work that is dropped unrun: its query reads cancelled, then it is destroyed.
    void Discard()
    {
        if (m_query)
            m_query->SetStatus(QueryBase::STATUS_CANCELLED);
        Destroy();
    }

protected:
    // The work takes over one count of reference that its producer took for it.
    void HoldReference(BufferReference* reference) { m_pHeldReference = reference; }
    BufferReference* GetHeldReference() const { return m_pHeldReference; }
    // The held count, now the caller's to give back.
    BufferReference* TakeHeldReference()
    {
        BufferReference* reference = m_pHeldReference;
        m_pHeldReference = nullptr;
        return reference;
    }
    // Gives the held count back now instead of when the work goes.
    void ReleaseHeldReference()
    {
        if (BufferReference* reference = TakeHeldReference())
            ReleaseHeldBufferReference(reference);
    }

    spQuery m_query;
    float m_delay = 0.0f;
    uint8_t m_cancelled = 0;
    int32_t m_cost = 0;

private:
    BufferReference* m_pHeldReference = nullptr;
};

// The base every concrete work W derives from.
template <typename W, typename Owner> class PooledWorker : public WorkerBase<Owner>
{
};
} // namespace ZorRenderer
