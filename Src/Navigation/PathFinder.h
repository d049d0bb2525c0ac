// CPathFinder: the path-finding service of the game world (and of raid and cut-scene zones).
// Units queue requests; once per lockstep step the one searcher spends a budget of
// expansions on the head of the queue, so every peer finds the same paths in the same step.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Utils/Array.h"
#include "Src/Navigation/PathFindRequest.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CFringeSearch;

class CPathFinder
{
public:
    static constexpr float kDefaultBudget = 512.0f;
    static constexpr float kDefaultHeuristicWeight = 1.8f;
    static constexpr int32_t kFreeListReserve = 128;

    CPathFinder();
    // Deletes the searcher and the requests of the free list; the queue's requests belong
    // to their units.
    ~CPathFinder();
    CPathFinder(const CPathFinder&) = delete;
    CPathFinder& operator=(const CPathFinder&) = delete;

    // The last request of the free list, or a new one with every field 0.
    CPathFindRequest* AllocateRequest();
    // Fills the request, sets it NotBegun and queues it (a queued request keeps its place).
    void SubmitRequest(uint16_t characterId, int32_t dungeon, CPathFindRequest* request, float wallWeight,
                       int32_t startCell, int32_t targetDungeon, int32_t goalCell);
    // Takes the request out of the queue and puts it on the free list.
    void CancelRequest(CPathFindRequest* request);
    // One lockstep step of searching within the "NbPathFindStep" budget.
    void Update();
    // The searcher's body, uint8 queue empty, then (when 0) the queued requests.
    void Serialize(ZorRenderer::Serializer s);

    const Common::TArray<CPathFindRequest*>& GetQueue() const { return m_aQueue; }
    int32_t GetFreeCount() const { return m_aFreeList.Count(); }
    CFringeSearch& GetSearcher() { return *m_pSearcher; }

    // The step budget read from the script variable, truncated into 16 bits (clamped).
    static int16_t ReadBudget();

private:
    EPathFindState Advance(CPathFindRequest& request, int16_t& budget);
    void Deliver(const CPathFindRequest& request);

    std::unique_ptr<CFringeSearch> m_pSearcher;
    Common::TArray<CPathFindRequest*> m_aQueue; // head first; not owned
    bool m_bQueueEmpty = true;
    Common::TArray<CPathFindRequest*> m_aFreeList; // owned
};
} // namespace Gnar
