// Queries: status under the query's lock with a fence, reference counting, the shared pool.
#include "ZorRenderer/Worker.h"

#include "Common/ScopeLock.h"
#include "Common/Utils/ObjectPool.h"

namespace ZorRenderer
{
namespace
{
using QueryPool = Common::SelfLocked<Common::CObjectPool<QueryBase, Common::CPoolGrowthConstantN<1>>>;

// The pool is built on the first call, which C++ makes safe between threads; its contents still
// need the pool's lock.
QueryPool& GetQueryPool()
{
    static QueryPool s_pool;
    return s_pool;
}
} // namespace

// The reference count starts at 0, so the caller takes the first reference, usually by putting the
// query into an spQuery.
QueryBase* QueryBase::Create(const char* file, int line)
{
    QueryPool& pool = GetQueryPool();
    Common::MT::CScopeLock<QueryPool> lock(pool);
    return pool.Get().Allocate(file, line);
}

size_t QueryBase::GetPoolInUseCount()
{
    QueryPool& pool = GetQueryPool();
    Common::MT::CScopeLock<QueryPool> lock(pool);
    return pool.Get().GetInUseCount();
}

void QueryBase::SetStatus(int32_t status)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    // Each queueing raises the count under the same lock CompleteRun takes, so that method sees
    // count and status change together.
    if (status == STATUS_QUEUED)
        m_queueCount.fetch_add(1);
    m_status.store(status);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void QueryBase::CompleteRun(uint32_t queueCount)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    // If a work started at count 1 and queued the query again, the count is now 2 and
    // CompleteRun(1) leaves the status to the follow-up, even one already running.
    if (m_status.load() != STATUS_RUNNING || m_queueCount.load() != queueCount)
        return;
    m_status.store(STATUS_DONE);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

int32_t QueryBase::GetStatus() const
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return m_status.load();
}

void QueryBase::AddRef()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    m_refCount.fetch_add(1);
}

void QueryBase::Release()
{
    m_lock.Lock();
    // The count never drops below 0.
    if (m_refCount.load() != 0)
        m_refCount.fetch_sub(1);
    const int32_t status = m_status.load();
    if (m_refCount.load() != 0 || (status != STATUS_DONE && status != STATUS_CANCELLED))
    {
        m_lock.Unlock();
        return;
    }
    QueryPool& pool = GetQueryPool();
    // The pool is locked before the query's own lock is let go, and that lock is released before
    // Free because the mutex is part of the object going back. A scoped lock on m_lock would
    // unlock it too late.
    Common::MT::CScopeLock<QueryPool> poolLock(pool);
    m_lock.Unlock();
    pool.Get().Free(this);
}

spQuery::spQuery(QueryBase* query) : m_pQuery(query)
{
    if (m_pQuery)
        m_pQuery->AddRef();
}

spQuery::spQuery(const spQuery& other) : spQuery(other.m_pQuery) {}

spQuery::~spQuery()
{
    if (m_pQuery)
        m_pQuery->Release();
}

spQuery& spQuery::operator=(const spQuery& other)
{
    return *this = other.m_pQuery;
}

spQuery& spQuery::operator=(QueryBase* query)
{
    if (query == m_pQuery)
        return *this;
    QueryBase* old = m_pQuery;
    m_pQuery = query;
    // The new query is counted before the old one is released, and the handle already points to
    // the new one by then.
    if (m_pQuery)
        m_pQuery->AddRef();
    if (old)
        old->Release();
    return *this;
}
} // namespace ZorRenderer
