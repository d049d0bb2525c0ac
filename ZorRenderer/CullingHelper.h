// CullingHelper: the render thread's 32 culling lists and the stack of the free ones. A list
// is taken for a tree draw and given back once its draw has run; a list whose draw was queued
// in a frame already ended is on its way back.
#pragma once

#include <cstdint>

#include "Common/Mutex.h"
#include "ZorRenderer/CullingList.h"

namespace ZorRenderer
{
class CullingHelper
{
public:
    static constexpr int kListCount = 32;

    CullingHelper() { Reset(); }
    CullingHelper(const CullingHelper&) = delete;
    CullingHelper& operator=(const CullingHelper&) = delete;

    // Every list free, the first on top.
    void Reset();
    // The list on top, null when none is free.
    CullingList* Take();
    // Ignored when every list is free already (or for null).
    void GiveBack(CullingList* list);
    int GetFreeCount();
    // The list's draw went into the producer's frame frame; with returns, the draw gives it
    // back. A list given back meanwhile keeps no mark.
    void MarkQueued(CullingList* list, uint32_t frame, bool returns);
    // True while a list held by a draw of a frame before producerFrame will come back.
    bool IsListComingBack(uint32_t producerFrame);

private:
    Common::CMutex m_lock;
    CullingList m_lists[kListCount];
    CullingList* m_free[kListCount] = {};
    int m_count = 0;
};
} // namespace ZorRenderer
