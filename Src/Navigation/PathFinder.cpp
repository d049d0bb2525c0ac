// CPathFinder: the request queue, the free list, the per-step update and the save.
#include "Src/Navigation/PathFinder.h"

#include <cmath>

#include "Common/Assert.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Navigation/FringeSearch.h"
#include "Src/Navigation/NavigationWorld.h"

namespace Gnar
{
namespace
{
// Runs queued path requests one at a time on a single searcher, within a budget read from a script
// variable at each update. Submitting fills and queues a request; Update advances the head until
// it finishes or the budget runs out, and reports a success to the character. An unfinished search
// keeps its place at the head, because Continue resumes whatever the one searcher holds.
// Cancelling moves a request to the free list, from which allocation takes it again.
float ScriptVar(const char* name, float defaultValue)
{
    const CLuaManager* lua = CLuaManager::GetInstance();
    return lua ? lua->GetFloatVar(name, defaultValue) : defaultValue;
}
} // namespace

CPathFinder::CPathFinder() : m_pSearcher(std::make_unique<CFringeSearch>())
{
    m_aFreeList.Reserve(kFreeListReserve);
}

CPathFinder::~CPathFinder()
{
    DeletePathFindRequests(m_aFreeList);
}

CPathFindRequest* CPathFinder::AllocateRequest()
{
    // A recycled request still carries its old values; SubmitRequest overwrites the plain fields
    // and leaves m_aPath as it is.
    if (m_aFreeList.IsEmpty())
        return new CPathFindRequest();
    CPathFindRequest* request = m_aFreeList[m_aFreeList.Count() - 1];
    m_aFreeList.RemoveAt(m_aFreeList.Count() - 1);
    return request;
}

void CPathFinder::SubmitRequest(uint16_t characterId, int32_t dungeon, CPathFindRequest* request,
                                float wallWeight, int32_t startCell, int32_t targetDungeon, int32_t goalCell)
{
    if (!request)
        return;
    request->m_uCharacterId = characterId;
    request->m_iDungeon = int8_t(dungeon);
    request->m_iStartCell = startCell;
    request->m_iTargetDungeon = int8_t(targetDungeon);
    request->m_iGoalCell = goalCell;
    request->m_fWallWeight = wallWeight;
    request->m_eState = EPathFindState::NotBegun;
    // A second entry would reach the head after the first had finished, in a state that Advance
    // answers with an assertion.
    if (m_aQueue.Find(request) < 0)
        m_aQueue.Add(request);
}

void CPathFinder::CancelRequest(CPathFindRequest* request)
{
    if (!request)
        return;
    const int32_t position = m_aQueue.Find(request);
    if (position >= 0)
        m_aQueue.RemoveAt(position);
    // A request cancelled twice stays on the free list once, so it is deleted once.
    if (m_aFreeList.Find(request) < 0)
        m_aFreeList.Add(request);
}

int16_t CPathFinder::ReadBudget()
{
    const float value = ScriptVar("NbPathFindStep", kDefaultBudget);
    // Only NaN differs from itself; it gives a budget of 0, with which Update does nothing.
    if (!(value == value))
        return 0;
    // Both limits are checked before the cast, because converting a float outside the int16 range
    // is undefined. 40000 gives 32767, and 512.9 is cut to 512.
    if (value >= 32767.0f)
        return 32767;
    if (value <= -32768.0f)
        return -32768;
    return int16_t(std::trunc(value));
}

// The budget goes by reference, so what one request uses up is no longer there for the next one in
// the same Update.
EPathFindState CPathFinder::Advance(CPathFindRequest& request, int16_t& budget)
{
    switch (request.m_eState)
    {
    case EPathFindState::NotBegun:
    {
        m_pSearcher->SetHeuristicWeight(ScriptVar("FringeH", kDefaultHeuristicWeight));
        int32_t goal = request.m_iGoalCell;
        // A path stays within one dungeon's grid, so a goal in another dungeon is replaced by the
        // gateway cell leading there, or -1 when there is no world or no gateway.
        if (request.m_iTargetDungeon != request.m_iDungeon)
        {
            INavigationWorld* world = GetNavigationWorld();
            goal = world ? world->GetGatewayCell(request.m_iDungeon, request.m_iTargetDungeon) : -1;
        }
        return m_pSearcher->Start(request.m_fWallWeight, request.m_iDungeon, request.m_iStartCell, goal,
                                  request.m_aPath, budget);
    }
    case EPathFindState::Searching:
        return m_pSearcher->Continue(budget, request.m_aPath, request.m_iDungeon);
    default:
        Common::ShowAssert("EPathFindState not in switch");
        return EPathFindState::Failed;
    }
}

void CPathFinder::Deliver(const CPathFindRequest& request)
{
    // The character is looked up by id at delivery; if it no longer exists, the result is dropped.
    INavigationWorld* world = GetNavigationWorld();
    CActorCharacter* character = world ? world->FindCharacter(request.m_uCharacterId) : nullptr;
    if (!character)
        return;
    world->SetCharacterPathReady(character, true);
    CPathFindRequest* current = world->GetCharacterRequest(character);
    if (!current)
    {
        Common::ShowAssert("NULL pointer!");
        return;
    }
    // The last cell is the start, where the unit already stands.
    if (!current->m_aPath.IsEmpty())
        current->m_aPath.RemoveAt(current->m_aPath.Count() - 1);
}

void CPathFinder::Update()
{
    int16_t budget = ReadBudget();
    while (!m_aQueue.IsEmpty() && budget > 0)
    {
        CPathFindRequest* head = m_aQueue[0];
        // Taken before Advance, because the state is overwritten right after it.
        const bool known =
            head->m_eState == EPathFindState::NotBegun || head->m_eState == EPathFindState::Searching;
        const EPathFindState state = Advance(*head, budget);
        head->m_eState = state;
        // The head stays queued, and the next Update continues it.
        if (state == EPathFindState::Searching)
            return;
        m_aQueue.RemoveAt(0);
        if (state == EPathFindState::Success)
            Deliver(*head);
        if (!known)
            return; // a damaged request ends the step after it failed
    }
}

void CPathFinder::Serialize(ZorRenderer::Serializer s)
{
    // The old entries are dropped without deleting them, since the queue does not own its
    // requests.
    if (s.IsReading())
        m_aQueue.RemoveAll();
    s.Serialize(*m_pSearcher);
    m_bQueueEmpty = m_aQueue.IsEmpty();
    s.SerializeBool(&m_bQueueEmpty);
    if (s.HasFailed() || m_bQueueEmpty)
        return;
    s.SerializeArray(m_aQueue);
    if (!s.IsReading() || s.HasFailed())
        return;
    // Update dereferences the head without a null test, so a missing entry must fail the load
    // here.
    for (const CPathFindRequest* request : m_aQueue)
    {
        if (!request)
        {
            s.Fail("a queued path request is missing");
            return;
        }
    }
}
} // namespace Gnar
