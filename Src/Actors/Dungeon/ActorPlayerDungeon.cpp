// The player dungeon: set-up, step, idle workers, cut scenes, potions, quests, ladders and the
// gateway answers.
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"

#include <cmath>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Actors/Controller/States/StateControllerInactive.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/AvatarAppearance.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/HallProp.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/BuildRequest.h"
#include "Src/Request/Repair/RepairRequest.h"
#include "Src/Request/Transport/TransportRequest.h"

namespace Gnar
{
namespace
{
// The id is narrowed to a signed 16-bit value on its way into the notice, so an id above 32767
// arrives negative.
NoticeParams Notice(int32_t value, int32_t id)
{
    NoticeParams params;
    params.m_iValue = value;
    params.m_iId = static_cast<int16_t>(id);
    return params;
}

// Deletes every element, last first, and empties the list.
template <typename T> void DeleteAll(Common::TArray<T*>& list)
{
    while (list.Count() > 0)
    {
        T* element = list[list.Count() - 1];
        // The element is unlisted before it is deleted, so a destructor that looks into the list
        // cannot meet a pointer that is already dead.
        list.RemoveAt(list.Count() - 1);
        delete element;
    }
}

// The first element the test picks, or null.
template <typename T, typename Test> T* FindFirst(const Common::TArray<T*>& list, Test test)
{
    // Null entries are skipped, because the test takes a reference and could not be handed one.
    for (T* element : list)
        if (element && test(*element))
            return element;
    return nullptr;
}

// Appends an order the dungeon takes over (null is ignored).
template <typename T> void Adopt(Common::TArray<T*>& list, T* element)
{
    // From here on the list owns the order: the DeleteWhere passes or ReleaseOwned delete it, and
    // the caller must not.
    if (element)
        list.Add(element);
}

// Deletes and unlists the elements the test picks; the last takes a freed place, which is
// examined again.
template <typename T, typename Test> void DeleteWhere(Common::TArray<T*>& list, Test test)
{
    // The list must hold no null, as each element is dereferenced for the test. Order is not kept:
    // with A, B, C and only A picked, C moves to place 0, the index stays at 0 so that C is tested
    // next, and the list ends as C, B. Each element is tested exactly once, which lets a test
    // carry side effects, as the one in CancelBuildRequest does.
    for (int32_t i = 0; i < list.Count();)
    {
        T* element = list[i];
        if (!test(*element))
        {
            ++i;
            continue;
        }
        list.RemoveSwap(i);
        delete element;
    }
}
} // namespace

CActorPlayerDungeon::CActorPlayerDungeon(CActorSession& session)
    : CActorDungeon(session), m_kEconomy(&session)
{
    SetAchievements(&m_kAchievements);
}

// ReleaseOwned may already have run through DeleteRooms; it leaves its lists empty and its
// pointers null, so the second run finds nothing to free.
CActorPlayerDungeon::~CActorPlayerDungeon()
{
    ReleaseOwned();
    // The first half of a named value is an array owned by this list, hence delete[]; the second
    // half needs no release.
    for (NamedValue& value : m_aNamedValues)
        delete[] value.first;
    m_aNamedValues.Clear();
}

uint32_t CActorPlayerDungeon::GetClassId() const
{
    // The id is made once, on the first call. CActorDungeon::MakeForRead compares a saved class id
    // with one made from this same string, so the two spellings must stay equal or a saved player
    // dungeon is no longer recognised.
    static const uint32_t s_id = Common::MakeClassId("CActorPlayerDungeon");
    return s_id;
}

// Sets up what the base needs first, then runs the base, then makes the parts that follow it. The
// deletes before each new let it run again on the same dungeon without leaking. If the base fails,
// the crafter exists but has not been initialised, and the spells and the scenario state are left
// as they were before the call.
bool CActorPlayerDungeon::Init(int32_t style, int8_t index, const CDataSheet_DungeonInfo* info,
                               int32_t colourIndex, uint8_t team)
{
    SetTeam(team);
    m_iStyle = style;
    SetIndex(index);
    m_kEconomy.Init(index, style);
    m_kAchievements.Setup(&GetSession(), index);
    m_kAchievements.Init(style);
    // The level's rooms built by the base dig their vestibules, which hang lights of the style.
    CollectHallLights();
    m_iColourIndex = colourIndex;
    SetColour(GetSession().GetPlayerColor(colourIndex));
    delete m_pCrafter;
    m_pCrafter = new CActorCrafter();
    m_pCrafter->SetSession(&GetSession());
    if (!CActorDungeon::Init(index, info, style))
        return false;
    m_pCrafter->Init(index, style);
    delete m_pSpells;
    m_pSpells = new CDungeonSpells();
    m_pSpells->SetSession(&GetSession());
    m_pSpells->Init(index, style);
    m_iNextRequestId = 1;
    delete m_pScenarioState;
    m_pScenarioState = new CDungeonScenario(&GetSession(), index);
    RegisterLevelHallProps();
    // The appearance is only pointed to and never owned, so it is dropped without a delete.
    m_pAvatarAppearance = nullptr;
    return true;
}

// Shared by the destructor and DeleteRooms. Every pointer is set to null after its delete, both to
// make a repeated call harmless and because Step, EndDialogue and ApplyAvatar test these pointers
// before they use them.
void CActorPlayerDungeon::ReleaseOwned()
{
    DeleteAll(m_aBuildRequests);
    DeleteAll(m_aRepairRequests);
    DeleteAll(m_aTransportRequests);
    DeleteAll(m_aHallProps);
    m_kAchievements.Clear();
    delete m_pCrafter;
    m_pCrafter = nullptr;
    if (m_pSpells)
        m_pSpells->Clear();
    delete m_pSpells;
    m_pSpells = nullptr;
    if (m_pScenarioState)
        m_pScenarioState->Clear();
    delete m_pScenarioState;
    m_pScenarioState = nullptr;
}

// The orders go before the rooms they refer to. Afterwards the dungeon has no crafter, spells or
// scenario state until Init makes them again.
void CActorPlayerDungeon::DeleteRooms()
{
    ReleaseOwned();
    CActorDungeon::DeleteRooms();
}

// The order matters: finished orders are removed before workers are assigned, so no worker is sent
// to an order that is already done, and the economy's values enter the session's sums last, after
// the scripts started in this step have had their effect.
void CActorPlayerDungeon::Step(float stepMs)
{
    CActorDungeon::Step(stepMs);
    if (m_pSpells)
        m_pSpells->Step(stepMs);
    if (m_pScenarioState)
        m_pScenarioState->Step(stepMs);
    RemoveFinishedOrders(stepMs);
    AssignWorkerJobs();
    m_kEconomy.AddSyncValues(GetSession().GetSums());
}

// Transport orders are stepped here and tested only afterwards, so one that finishes in its own
// step is gone before workers are assigned. Build and repair orders are merely tested.
void CActorPlayerDungeon::RemoveFinishedOrders(float stepMs)
{
    DeleteWhere(m_aBuildRequests, [](const CBuildRequest& request) { return request.IsDone(); });
    DeleteWhere(m_aRepairRequests, [](const CRepairRequest& request) { return request.IsFinished(); });
    for (int32_t i = 0; i < m_aTransportRequests.Count(); ++i)
        m_aTransportRequests[i]->Step(stepMs);
    DeleteWhere(m_aTransportRequests, [](const CTransportRequest& request) { return request.IsFinished(); });
}

void CActorPlayerDungeon::Update(float frameMs)
{
    CActorDungeon::Update(frameMs);
}

bool CActorPlayerDungeon::Start()
{
    GetSession().Trace("PlayerDungeon::Start", GetIndex());
    TLuaParams<int32_t> params(GetIndex());
    return StartRootScript(kStartFunction, params);
}

// Dungeon indices count from 1 and slots from 0, so dungeon 1 asks for slot 0. The base calls this
// while it reads a saved level, so the index must be known by then.
int32_t CActorPlayerDungeon::GetLevelClan() const
{
    return GetSession().GetSlotStyle(GetIndex() - 1);
}

void CActorPlayerDungeon::EndDialogue()
{
    GetSession().Trace("PlayerDungeon::EndDialogue");
    if (m_pScenarioState)
        m_pScenarioState->EndDialog();
}

// Gateway.

void CActorPlayerDungeon::SetGatewayRoom(uint16_t roomId)
{
    // Room id 0 stands for no gateway. A second gateway raises the assert but still replaces the
    // first.
    if (m_uGateway != 0)
        Common::ShowAssert("Gateway already defined");
    m_uGateway = roomId;
}

// The target dungeon is ignored: the one gateway gives the same cell for any of them, and 0 when
// its room does not exist.
int32_t CActorPlayerDungeon::GetGatewayCell(int32_t) const
{
    const CActorRoom* room = GetRoom(m_uGateway);
    return room ? room->GetInterestCell(InterestActivation, 0) : 0;
}

// A gateway leads to dungeon 0 and to no other.
bool CActorPlayerDungeon::HasGatewayTo(int32_t dungeon) const
{
    return dungeon == 0 && m_uGateway != 0;
}

// Neither the character nor this dungeon plays a part in the answer. With 4 players, dungeons 0 to
// 4 are allowed and 5 is not.
bool CActorPlayerDungeon::CharacterCanChangeDungeon(const CActorCharacter*, int32_t dungeon) const
{
    return static_cast<int8_t>(dungeon) <= GetSession().GetPlayerCount();
}

// Idle workers.

void CActorPlayerDungeon::AddAvailableWorker(const CActorCharacter* character)
{
    // The list holds ids and not pointers, so a character that disappears leaves a stale id
    // behind, which LiveWorkerAt later clears away. The search keeps an id from being listed
    // twice.
    if (character && m_aAvailableWorkers.Find(character->GetId()) < 0)
        m_aAvailableWorkers.Add(character->GetId());
}

void CActorPlayerDungeon::RemoveAvailableWorker(uint16_t id)
{
    const int32_t position = m_aAvailableWorkers.Find(id);
    // The last id takes the freed place, so the list has no lasting order, and a loop that removes
    // while it walks must look at the same position again.
    if (position >= 0)
        m_aAvailableWorkers.RemoveSwap(position);
}

// The position must be inside the list. A null answer means that the entry was removed and another
// may now stand at the same position, so the caller has to retry it without moving on.
CActorCharacter* CActorPlayerDungeon::LiveWorkerAt(int32_t position)
{
    CActorCharacter* worker = GetSession().GetCharacterById(m_aAvailableWorkers[position]);
    if (!worker)
        m_aAvailableWorkers.RemoveSwap(position);
    return worker;
}

// Finds the nearest idle worker that is strictly closer than best, and lowers best when it does. A
// caller that keeps one best over several cells therefore gets the nearest pair of all: with best
// at 500, a cell whose nearest worker is 620 away returns null and leaves 500, while one at 300
// returns that worker and sets 300. On a tie the earlier one stays. Without a cell no worker is
// returned, though stale ids are still removed.
CActorCharacter* CActorPlayerDungeon::CloserWorker(const CNavCell* cell, const Common::TArray<uint16_t>& busy,
                                                   float& best, CBuildRequest* accepting)
{
    CActorCharacter* closer = nullptr;
    for (int32_t i = 0; i < m_aAvailableWorkers.Count();)
    {
        CActorCharacter* worker = LiveWorkerAt(i);
        if (!worker)
            continue;
        // The index moves on before the filters below, because their continue would otherwise test
        // the same worker for ever.
        ++i;
        if (!cell || busy.Find(worker->GetId()) >= 0 ||
            (accepting && !accepting->IsAvailable(worker->GetId())))
            continue;
        const float distance = DistanceToCell(*worker, *cell);
        if (distance < best)
        {
            best = distance;
            closer = worker;
        }
    }
    return closer;
}

// Measured in the plane, in world units: offsets of 30 and 40 give 50. A difference in height does
// not count.
float CActorPlayerDungeon::DistanceToCell(const CActorCharacter& worker, const CNavCell& cell) const
{
    const CNavMap* grid = GetGrid();
    const Common::FixedVector3 centre = grid ? grid->GetCellPosition(cell) : Common::FixedVector3{};
    const float dx =
        Common::FixedVector3::ToWorld(worker.GetPosition().x) - Common::FixedVector3::ToWorld(centre.x);
    const float dy =
        Common::FixedVector3::ToWorld(worker.GetPosition().y) - Common::FixedVector3::ToWorld(centre.y);
    return std::sqrt(dx * dx + dy * dy);
}

// The const counterpart of CloserWorker: stale ids are skipped but stay listed, and neither busy
// workers nor an order's own refusal is considered. A worker at kFarDistance or beyond is not
// found.
CActorCharacter* CActorPlayerDungeon::FindNearestAvailableWorker(const CNavCell* cell) const
{
    if (!cell)
        return nullptr;
    CActorCharacter* nearest = nullptr;
    float best = kFarDistance;
    for (const uint16_t id : m_aAvailableWorkers)
    {
        CActorCharacter* worker = GetSession().GetCharacterById(id);
        if (!worker)
            continue;
        const float distance = DistanceToCell(*worker, *cell);
        if (distance < best)
        {
            best = distance;
            nearest = worker;
        }
    }
    return nearest;
}

// Orders.

CBuildRequest* CActorPlayerDungeon::GetBuildRequest(int32_t id) const
{
    return FindFirst(m_aBuildRequests,
                     [id](const CBuildRequest& request) { return request.GetRequestId() == id; });
}

void CActorPlayerDungeon::AddBuildRequest(CBuildRequest* request)
{
    Adopt(m_aBuildRequests, request);
}

// Cancels the order and those that name it as their parent, one level deep. For id 7, order 7 and
// its direct children go, but an order whose parent is one of those children stays.
void CActorPlayerDungeon::CancelBuildRequest(int32_t id)
{
    DeleteWhere(m_aBuildRequests,
                [this, id](CBuildRequest& request)
                {
                    if (request.GetRequestId() != id && request.GetParentRequestId() != id)
                        return false;
                    // The worker is stopped while the order still exists, so it does not go on
                    // walking towards work that is gone.
                    if (CActorCharacter* worker = GetSession().GetCharacterById(request.GetWorker()))
                    {
                        worker->CancelCurrentAction();
                        worker->StopMove();
                    }
                    // The marks must be cleared here, since DeleteWhere deletes the order as soon
                    // as this test returns true.
                    request.ClearAllMarks();
                    return true;
                });
}

CRepairRequest* CActorPlayerDungeon::GetRepairRequest(int32_t id) const
{
    // Unlike the other two lookups, this one reports a null entry with an assert before it passes
    // over it.
    for (CRepairRequest* request : m_aRepairRequests)
    {
        if (!request)
        {
            Common::ShowAssert("NULL pointer");
            continue;
        }
        if (request->GetId() == id)
            return request;
    }
    return nullptr;
}

// Takes ownership in every case and may delete the order at once, so the caller must not touch it
// after the call.
void CActorPlayerDungeon::AddRepairRequest(CRepairRequest* request)
{
    if (!request)
        return;
    CActorRoom* room = request->GetRoom();
    if (m_aAvailableWorkers.Count() == 0 || !room)
    {
        // Nobody can take it, or its room is gone (the order names a room id from the wire).
        if (!room)
            LogMessage(LOG_POS, "Repair order for room %d of dungeon %d dropped: no such room",
                       int(request->GetRoomId()), GetIndex());
        delete request;
        return;
    }
    // The repair script receives only ids, so the order needs its id and its place in the list
    // before the skill starts; otherwise GetRepairRequest could not find it.
    room->SetUnderRepair(true);
    request->SetId(TakeNextRequestId());
    m_aRepairRequests.Add(request);
    // The list can consist of stale ids alone, and then no worker is found. The order is kept all
    // the same, without a skill started for it here, and the notice below still goes out.
    if (CActorCharacter* worker = FindNearestAvailableWorker(room->GetRoomCell()))
    {
        TLuaParams<int32_t, int32_t> params(worker->GetId(), request->GetId());
        StartSkill(*worker, "SkillRepairRoom", params);
    }
    TLuaParams<int32_t, int32_t> notice(GetIndex(), room->GetId());
    GetSession().GetHost().CallScript("DeliverNoticeRepairOrdered", &notice);
}

CTransportRequest* CActorPlayerDungeon::GetTransportRequest(int32_t id) const
{
    return FindFirst(m_aTransportRequests,
                     [id](const CTransportRequest& request) { return request.GetId() == id; });
}

void CActorPlayerDungeon::AddTransportRequest(CTransportRequest* request)
{
    if (request)
        request->SetSession(&GetSession());
    Adopt(m_aTransportRequests, request);
}

void CActorPlayerDungeon::DestroyTransportRequest(int32_t id)
{
    // Only the first order with this id is deleted; once it is found, the test refuses all the
    // rest.
    bool found = false;
    DeleteWhere(m_aTransportRequests,
                [id, &found](const CTransportRequest& request)
                {
                    if (found || request.GetId() != id)
                        return false;
                    found = true;
                    return true;
                });
}

void CActorPlayerDungeon::StartSkill(CActorCharacter& worker, const char* skill, CLuaParams& params)
{
    worker.AddThread(skill, params, 1);
}

void CActorPlayerDungeon::GiveJob(CActorCharacter& worker, const char* skill, int32_t orderId,
                                  Common::TArray<uint16_t>& busy)
{
    // Marked busy before the script starts, so the mark holds even if the script makes the worker
    // available again.
    busy.Add(worker.GetId());
    TLuaParams<int32_t, int32_t> params(worker.GetId(), orderId);
    StartSkill(worker, skill, params);
}

// An order's start cell belongs to the grid of the order's own dungeon, so it is carried over by
// index: cell 420 there becomes cell 420 here, which relies on both grids numbering their cells
// alike. A missing start cell or owner grid falls back to cell 0. Null comes back when this
// dungeon has no grid, and CloserWorker then offers nobody.
const CNavCell* CActorPlayerDungeon::TargetCell(const CBuildRequest& request) const
{
    const CNavMap* grid = GetGrid();
    if (!grid)
        return nullptr;
    const CNavCell* target = request.GetStartCell();
    const CActorDungeon* owner = GetSession().GetDungeon(request.GetDungeon());
    const CNavMap* ownerGrid = owner ? owner->GetGrid() : nullptr;
    const int32_t index = target && ownerGrid ? ownerGrid->GetCellIndex(*target) : 0;
    return grid->GetCell(index);
}

void CActorPlayerDungeon::AssignWorkerJobs()
{
    // A worker given a job this step is not offered again in the same step, whatever its
    // skill script did with it, and every order is matched at most once: the searches end.
    Common::TArray<uint16_t> busy;
    // Build orders choose first. The workers they take are in the busy list by the time the
    // transport orders search.
    AssignBuildJobs(busy);
    AssignTransportJobs(busy);
}

void CActorPlayerDungeon::AssignBuildJobs(Common::TArray<uint16_t>& busy)
{
    // Every pair of an order and an idle worker that the order accepts counts, the nearest
    // first: an order that refuses its nearest worker (a hall it cannot reach) goes to the next
    // worker it takes. Each round serves one order, so the rounds end.
    Common::TArray<const CBuildRequest*> served;
    for (int32_t round = 0; round < m_aBuildRequests.Count() && m_aAvailableWorkers.Count() > 0; ++round)
    {
        CBuildRequest* bestRequest = nullptr;
        CActorCharacter* bestWorker = nullptr;
        // Reset for each round but shared by all orders within it. Say order A is 50 from worker 1
        // and 80 from worker 2, and order B is 30 and 90 away. In the first round A sets best to
        // 50, then B beats it with 30 and gets worker 1; in the second round A gets worker 2 at
        // 80.
        float best = kFarDistance;
        for (CBuildRequest* request : m_aBuildRequests)
        {
            if (served.Find(request) >= 0)
                continue;
            // A worker comes back only if it beats every pair seen so far in this round, so the
            // last hit is the round's nearest pair.
            if (CActorCharacter* worker = CloserWorker(TargetCell(*request), busy, best, request))
            {
                bestRequest = request;
                bestWorker = worker;
            }
        }
        // The served and busy lists only grow, so once a round finds no pair there is no use in
        // another.
        if (!bestWorker)
            return;
        // Served counts for this step alone. In the next one the order is offered again if it
        // still accepts a worker.
        served.Add(bestRequest);
        GiveJob(*bestWorker, "SkillBuild", bestRequest->GetRequestId(), busy);
    }
}

void CActorPlayerDungeon::AssignTransportJobs(Common::TArray<uint16_t>& busy)
{
    // Each order's script answers afresh whether it is available; by index, as a script may
    // take orders away meanwhile.
    for (CTransportRequest* request : m_aTransportRequests)
        request->SetAvailable(false);
    for (int32_t r = 0; r < m_aTransportRequests.Count(); ++r)
    {
        CTransportRequest* request = m_aTransportRequests[r];
        // Worker id 0 means that nobody has taken the order. One that is taken or finished is not
        // asked, and so stays unavailable from the reset above.
        if (!request->IsFinished() && request->GetWorker() == 0)
            request->ResumeRequest(TransportIsAvailable);
    }
    // An available order goes to the idle worker nearest to its item.
    for (int32_t r = 0; r < m_aTransportRequests.Count() && m_aAvailableWorkers.Count() > 0; ++r)
    {
        CTransportRequest* request = m_aTransportRequests[r];
        if (!request->IsAvailable() || request->GetWorker() != 0)
            continue;
        // Unlike build orders, these are served in list order, each with its own best distance: an
        // early order may take a worker who stands nearer to a later one.
        float best = kFarDistance;
        const CNavCell* item = GetGrid() ? GetGrid()->GetCell(request->GetCell()) : nullptr;
        if (CActorCharacter* worker = CloserWorker(item, busy, best))
            GiveJob(*worker, CTransportRequest::kSkill, request->GetId(), busy);
    }
}

// Picks the nearest pair of an active sacrifice room and an idle worker, with one best distance
// shared across the rooms. Without such a pair nothing happens.
void CActorPlayerDungeon::SendWorkerToSacrifice(int32_t first, int32_t second)
{
    Common::TArray<CActorRoom*> rooms;
    GetRoomsOfType(CActorRoom::kTypeSacrifice, rooms);
    // Nobody counts as busy here. The chosen worker is not taken off the available list by this
    // method either.
    const Common::TArray<uint16_t> none;
    CActorRoom* bestRoom = nullptr;
    CActorCharacter* bestWorker = nullptr;
    float best = kFarDistance;
    for (CActorRoom* room : rooms)
    {
        if (!room->IsActive())
            continue;
        if (CActorCharacter* worker = CloserWorker(room->GetRoomCell(), none, best))
        {
            bestRoom = room;
            bestWorker = worker;
        }
    }
    if (!bestWorker)
        return;
    // The two values are narrowed before the script sees them, the first to signed and the second
    // to unsigned 16 bits: a second value of 70000 would arrive as 4464.
    TLuaParams<int32_t, int32_t, int32_t, int32_t> params(
        bestWorker->GetId(), bestRoom->GetId(), static_cast<int16_t>(first), static_cast<uint16_t>(second));
    StartSkill(*bestWorker, "SacrificeWork", params);
}

bool CActorPlayerDungeon::PayPackage(int32_t tier)
{
    // The world keeps the configuration's price of each tier, 0 for tier 0.
    int32_t cost = GetSession().GetUnlockPrice(tier);
    // Only tier 3 gets the card discount. With a price of 5 and a modifier of 1 the cost is 4, so
    // 4 points are enough and 3 are refused with nothing deducted.
    if (tier == 3)
        cost -= m_kEconomy.GetCardModifier(CheaperTechUnlock);
    if (m_kEconomy.GetTechPoints() < cost)
    {
        LogMessage(LOG_POS, "Package could not be unlocked (not enough money :( )");
        return false;
    }
    m_kEconomy.AlterTechPoints(-cost, true);
    return true;
}

// Scripts and presentation.

void CActorPlayerDungeon::ApplyAvatar(const SAvatarAppearance* appearance)
{
    // Each part the appearance leaves out keeps its present state on the avatar. Without a living
    // avatar nothing is applied, the spells included.
    CActorCharacter* avatar = appearance ? GetSession().GetCharacterById(m_uAvatarId) : nullptr;
    if (!avatar)
        return;
    CDungeonLordModel* lord = avatar->GetLordModel();
    if (lord && appearance->m_pUpgrade)
        lord->ApplyUpgrade(*appearance->m_pUpgrade);
    if (lord && appearance->m_pSecondPart)
        lord->SetPart(*appearance->m_pSecondPart);
    if (m_pSpells)
        for (const CDataSheet_Spell* spell : appearance->m_aSpells)
            m_pSpells->ReplaceSpell(spell);
    // The hand's own object flag is passed back in, so changing the weapon leaves it as it was.
    if (CActorWeapon* hand = appearance->m_pWeapon ? avatar->GetHand(0) : nullptr)
        hand->SetWeapon(false, appearance->m_pWeapon, nullptr, hand->GetObjectFlag());
    if (lord && appearance->m_bHasColours)
        lord->SetColourWords(appearance->m_aColours);
    if (!appearance->m_bOwnDescription)
        return;
    // The pointer is kept, not a copy, so the appearance has to outlive its use by this dungeon.
    m_pAvatarAppearance = appearance;
    // The body shows its description again.
    if (lord)
        lord->SetSkin(lord->GetColourIndex(), lord->GetSkinRank());
}

void CActorPlayerDungeon::AddLordUpgrade(const CDataSheet_DungeonLordUpgrade* upgrade)
{
    // The sheet is referred to and not owned, and it is listed once however often it is added.
    if (upgrade && m_aLordUpgrades.Find(upgrade) < 0)
        m_aLordUpgrades.Add(upgrade);
}

bool CActorPlayerDungeon::BuyLordUpgrade(const CDataSheet_DungeonLordUpgrade& upgrade)
{
    // With no points left the call changes nothing, so the count never drops below zero here.
    if (m_iLordUpgradePoints <= 0)
        return false;
    --m_iLordUpgradePoints;
    AddLordUpgrade(&upgrade);
    return true;
}

void CActorPlayerDungeon::StartScriptCoroutine(const char* function)
{
    TLuaParams<int32_t> params(GetIndex());
    StartRootScript(function ? function : "", params);
}

// The methods below put host notices and controller changes behind this test, and change the
// dungeon's own state outside it. New code should keep that split, or the dungeon would behave
// differently depending on who is watching.
bool CActorPlayerDungeon::IsLocal() const
{
    return GetIndex() == GetSession().GetLocalDungeonIndex();
}

void CActorPlayerDungeon::TakeControl()
{
    if (IsLocal())
    {
        ISessionHost& host = GetSession().GetHost();
        // The state pushed here is the one StopCutScene pops, so the two have to stay paired.
        if (CActorController* controller = GetSession().GetController())
            controller->PushState(new CStateControllerInactive());
        if (host.IsInGamePanelShown())
            host.DeliverNotice(NoticeGotoGameplayState, Notice(0, 0));
        host.DeliverNotice(NoticeGotoGameplayState, Notice(8, 0));
        host.SetCutSceneFlag(true);
        host.DeliverNotice(NoticeGameplayLock, Notice(1, 0));
    }
    // Set for every dungeon, local or not, since StartCutScene decides by this flag whether a new
    // scene must wait.
    m_bCutSceneRunning = 1;
}

void CActorPlayerDungeon::StartQueuedCutScene()
{
    // The queue must not be empty: its head is the scene being started.
    if (m_aCutSceneQueue[0].second)
        TakeControl();
    else
        m_bCutSceneRunning = 1;
}

// The head of the queue is the running scene and stays there until StopCutScene removes it. True
// means that the scene began at once, false that it waits. If 11 starts and 12 is queued behind
// it, the calls return true and false; StopCutScene(11) then starts 12 and releases its coroutine.
bool CActorPlayerDungeon::StartCutScene(int32_t coroutineId, bool takesControl)
{
    m_aCutSceneQueue.Add({coroutineId, takesControl});
    if (m_bCutSceneRunning)
        return false;
    StartQueuedCutScene();
    return true;
}

void CActorPlayerDungeon::StopCutScene(int32_t coroutineId)
{
    // Only the running scene can be stopped. With any other id the assert is raised and the
    // running flag is cleared, but the queue and the controls are left alone.
    const bool headMatches = m_aCutSceneQueue.Count() > 0 && m_aCutSceneQueue[0].first == coroutineId;
    if (!headMatches)
        Common::ShowAssert("Stop CutScene fail: problem in your script");
    m_bCutSceneRunning = 0;
    if (!headMatches)
        return;
    if (m_aCutSceneQueue[0].second && IsLocal())
    {
        ISessionHost& host = GetSession().GetHost();
        CActorController* controller = GetSession().GetController();
        // An idle controller has no cut-scene state on top, so popping then would take away its
        // idle state.
        if (controller && !IsControllerIdle(controller->GetCurrentState()))
            controller->PopState();
        host.SetCutSceneFlag(false);
        host.DeliverNotice(NoticeGameplayLock, Notice(0, 0));
        host.DeliverNotice(NoticeGotoGameplayState, Notice(0, 0));
    }
    // The head goes only now, because the test above still needs to know whether it had taken
    // control.
    m_aCutSceneQueue.RemoveAt(0);
    if (m_aCutSceneQueue.Count() == 0)
        return;
    // The next scene is running, with control taken if it asks for it, before its waiting
    // coroutine is released.
    StartQueuedCutScene();
    const int32_t waiting = m_aCutSceneQueue[0].first;
    // A scene queued from outside any coroutine has no one waiting on it.
    if (waiting == CDungeonScenario::kNone)
        return;
    CLuaCoroutine* coroutine = CLuaManager::FindCoroutineById(waiting);
    if (!coroutine)
    {
        Common::ShowAssert("Null pointer");
        return;
    }
    // One wait is taken off instead of clearing the count, so whatever else the coroutine waits
    // for still holds it.
    coroutine->SetWaitCount(coroutine->GetWaitCount() - 1);
}

const CDataSheet_Potion* CActorPlayerDungeon::GetPotion(int32_t slot) const
{
    // An empty slot and a slot out of range both give null, so callers need a single test.
    return slot >= 0 && slot < kPotionSlots ? m_apPotionSlots[slot] : nullptr;
}

void CActorPlayerDungeon::SetPotion(int32_t slot, const CDataSheet_Potion* potion)
{
    if (slot >= 0 && slot < kPotionSlots)
        m_apPotionSlots[slot] = potion;
}

void CActorPlayerDungeon::UsePotion(int32_t slot)
{
    const CDataSheet_Potion* potion = GetPotion(slot);
    CActorCharacter* avatar = GetSession().GetCharacterById(m_uAvatarId);
    // A potion was found, so the slot is in range, and the direct write at the end relies on that.
    if (!potion || !avatar)
        return;
    if (const CDataSheet_Skill* skill = potion->Skill.Get())
    {
        TLuaParams<int32_t> target(avatar->GetId());
        StartSkill(*avatar, skill->ScriptName.Get(), target);
    }
    else
    {
        // A potion without a skill raises the assert, but it is still announced and used up below.
        Common::ShowAssert("Pointer on Skill is NULL");
    }
    DataSheetManager* sheets = GetSession().GetHost().GetSheets();
    // The notice carries the potion's sheet id, or 0 when the host has no sheets.
    const int32_t potionId = sheets ? sheets->SheetNameToId(potion->GetName()) : 0;
    TLuaParams<int32_t, int32_t, int32_t> params(GetIndex(), potionId, avatar->GetId());
    GetSession().GetHost().CallScript("DeliverNoticeUsePotion", &params);
    m_apPotionSlots[slot] = nullptr;
}

void CActorPlayerDungeon::CompleteQuest(const char* name, int32_t data)
{
    if (!GetSession().IsCampaign())
        return;
    // The quest is kept as a checksum of its name and not as text; a null name counts as an empty
    // one. Completing the same quest again adds another entry.
    m_aCompletedQuests.Add({Common::Crc32String(name ? name : "", 0xFFFFFFFFu), data});
}

void CActorPlayerDungeon::AddLadder(uint16_t id)
{
    // No check for duplicates is made, and RemoveLadder takes away one entry for each call.
    m_aLadders.Add(id);
    // An id that names no prop of the dungeon is only listed.
    const CDungeonProps* ladder = GetProp(id);
    if (!ladder)
        return;
    if (IsLocal())
        GetSession().GetHost().DeliverNotice(NoticeLadderAdded, Notice(0, id));
    // Outside the local test above, because the hall props must leave the ladder's cell whoever
    // owns the dungeon.
    RemoveHallPropsAt(ladder->GetCell());
}

void CActorPlayerDungeon::RemoveLadder(uint16_t id)
{
    // An id that is not listed is ignored. The hall props that AddLadder removed do not come back.
    const int32_t position = m_aLadders.Find(id);
    if (position >= 0)
        m_aLadders.RemoveSwap(position);
}

// The hall decoration itself comes with the dungeon's hall props; until then no prop stands on
// any cell.
void CActorPlayerDungeon::CountCampaignEvent()
{
    // Counted for every dungeon and before the notices, so the label shows the new total: a third
    // event sends 3.
    ++m_iEventCounter;
    if (!IsLocal())
        return;
    GetSession().GetHost().DeliverNotice(NoticeSkillPointsChanged, Notice(0, GetIndex()));
    GetSession().GetHost().DeliverNotice(NoticeBlinkLabel, Notice(1, m_iEventCounter));
}
} // namespace Gnar
