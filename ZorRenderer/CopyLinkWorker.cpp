// CopyLinkWorker: queuing the copy when both links are still the ones it was made for.
#include "ZorRenderer/CopyLinkWorker.h"

#include "ZorRenderer/Link.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
// Moves a prototype-to-target copy from the loading thread into the target's copy queue, with a
// detour through the process thread while the prototype is still loading. The serials taken here
// are compared with the links' current recycle ids on each run, so a link recycled in between
// drops the copy.
CopyLinkWorker::CopyLinkWorker(Link* prototype, Link* target, Bucket* bucket, int32_t cloneMode)
    : m_pPrototype(prototype), m_prototypeSerial(prototype ? prototype->GetRecycleId() : 0),
      m_pTarget(target), m_targetSerial(target ? target->GetRecycleId() : 0), m_pBucket(bucket),
      m_cloneMode(cloneMode)
{
}

bool CopyLinkWorker::StillCurrent() const
{
    // A null link was given serial 0 above and fails here before its id is read.
    return m_pPrototype && m_pTarget && m_pPrototype->GetRecycleId() == m_prototypeSerial &&
           m_pTarget->GetRecycleId() == m_targetSerial;
}

bool CopyLinkWorker::DoWork(RenderThread& owner)
{
    if (!StillCurrent())
        return true;
    if (m_pPrototype->IsLoading() && !m_onProcessThread)
    {
        auto* next = new CopyLinkWorker(m_pPrototype, m_pTarget, m_pBucket, m_cloneMode);
        // The constructor has just read the links' present ids; the first serials replace them, so
        // a link recycled since the original request still fails the next check.
        next->m_prototypeSerial = m_prototypeSerial;
        next->m_targetSerial = m_targetSerial;
        next->m_onProcessThread = true;
        // The query follows the next work.
        ProcessThread& process = owner.GetProcessThread();
        if (m_query)
            process.SetQuery(m_query);
        process.AddWork(next);
        return true;
    }
    if (m_pPrototype->IsLoading())
    {
        MarkQueryFailed();
        return true;
    }
    m_pTarget->QueueCopy(m_pPrototype, m_pBucket, m_cloneMode, m_query);
    return true;
}
} // namespace ZorRenderer
