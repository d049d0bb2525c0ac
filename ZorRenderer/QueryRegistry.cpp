// QueryRegistry: registration with the report of a query replaced before it was carried.
#include "ZorRenderer/QueryRegistry.h"

#include "Common/Assert.h"

namespace ZorRenderer
{
void QueryRegistry::Register(uint32_t threadId, const spQuery& query)
{
    spQuery old;
    if (spQuery* entry = m_queries.Find(threadId))
        old = *entry;
    if (old)
    {
        ENGINE_ASSERT(false, "Query already set");
        old->SetStatus(QueryBase::STATUS_CANCELLED);
    }
    m_held.fetch_add(int(bool(query)) - int(bool(old)));
    m_queries.Set(threadId, query);
}
} // namespace ZorRenderer
