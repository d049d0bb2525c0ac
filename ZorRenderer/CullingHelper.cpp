// CullingHelper: the free stack and the marks of held lists.
#include "ZorRenderer/CullingHelper.h"

#include "Common/ScopeLock.h"

namespace ZorRenderer
{
// Hands out a fixed pool of lists through a stack of pointers, where m_count is both the number
// free and the next slot to fill. Every method holds the same lock, which also covers the marks
// inside the lists.
void CullingHelper::Reset()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    for (int i = 0; i < kListCount; ++i)
    {
        // Filled backwards: slot 31 gets list 0, so the first Take returns list 0.
        m_free[i] = &m_lists[kListCount - 1 - i];
        m_free[i]->m_free = true;
        m_free[i]->m_queuedFrame = CullingList::kNotQueued;
    }
    m_count = kListCount;
}

CullingList* CullingHelper::Take()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    if (m_count == 0)
        return nullptr;
    CullingList* list = m_free[--m_count];
    list->m_free = false;
    list->m_queuedFrame = CullingList::kNotQueued;
    list->m_returns = false;
    return list;
}

void CullingHelper::GiveBack(CullingList* list)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    // Refusing a list already free keeps its pointer from entering the stack twice and reaching
    // two takers.
    if (!list || m_count >= kListCount || list->m_free)
        return;
    list->m_free = true;
    list->m_queuedFrame = CullingList::kNotQueued;
    m_free[m_count++] = list;
}

int CullingHelper::GetFreeCount()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    return m_count;
}

void CullingHelper::MarkQueued(CullingList* list, uint32_t frame, bool returns)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    if (!list || list->m_free)
        return;
    list->m_queuedFrame = frame;
    list->m_returns = returns;
}

bool CullingHelper::IsListComingBack(uint32_t producerFrame)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    // The signed difference survives counter wrap: frame 0xFFFFFFFE seen from frame 2 gives 4, so
    // it counts as earlier. The same frame gives 0 and does not.
    for (const CullingList& list : m_lists)
        if (!list.m_free && list.m_returns && list.m_queuedFrame != CullingList::kNotQueued &&
            int32_t(producerFrame - list.m_queuedFrame) > 0)
            return true;
    return false;
}
} // namespace ZorRenderer
