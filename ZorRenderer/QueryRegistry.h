// QueryRegistry: the queries that threads registered for their next work on one renderer
// thread, by thread id. The owning thread object holds its lock around every call.
#pragma once

#include <atomic>
#include <cstdint>

#include "Common/Utils/Map.h"
#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class QueryRegistry
{
public:
    // Registers the query for the calling thread. A query registered before and not yet
    // carried by a work is reported ("Query already set") and reads cancelled.
    void Register(uint32_t threadId, const spQuery& query);

    // Hands the calling thread's registration to the work and empties it. With keepOwn the
    // work keeps its own query when nothing is registered (the render thread); without it an
    // empty registration clears the work's query too (the loading and process threads).
    template <typename Owner> void HandOver(uint32_t threadId, WorkerBase<Owner>& work, bool keepOwn)
    {
        spQuery* entry = m_queries.Find(threadId);
        if (!entry || (keepOwn && !*entry))
            return;
        if (*entry)
            m_held.fetch_sub(1);
        work.SetQuery(*entry);
        *entry = nullptr;
    }

    // Drops every registration.
    void Clear()
    {
        m_queries.Clear();
        m_held.store(0);
    }

    // True while some thread has a query registered; readable without the lock. A thread that
    // registered reads it true for its own next work.
    bool HoldsAny() const { return m_held.load() != 0; }

private:
    Common::TMap<uint32_t, spQuery> m_queries;
    // Registrations that hold a query.
    std::atomic<int> m_held{0};
};
} // namespace ZorRenderer
