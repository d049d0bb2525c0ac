// The transport order: where its item lies and is picked up, its bag and loot effect, the
// actions it posts to its coroutine, pick-up and drop-off, its life and its saved body.
#include "Src/Request/Transport/TransportRequest.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Math/Quaternion.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/NodeTransform.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
// A cell this near a wall may not be reached: the item moves off it.
constexpr uint8_t kOpenWallDistance = 2;
constexpr int32_t kOpenSearchRadius = 2;

// Matches the four angles GetBagPosition has an offset for; Serialize uses it to refuse any other
// angle in a save.
bool IsQuarter(int32_t angle)
{
    return angle == 0 || angle == 90 || angle == 180 || angle == 270;
}

// Gives null without a session or a graphics world, so callers must allow for having no effect
// manager.
Gfx::CFxManager* FxManagerOf(CActorSession* session)
{
    Gfx::CWorld* world = session ? session->GetHost().GetGraphicsWorld() : nullptr;
    return world ? world->GetFxManager() : nullptr;
}
} // namespace

CTransportRequest::CTransportRequest() = default;

CTransportRequest::CTransportRequest(CActorSession* session) : m_pSession(session) {}

CTransportRequest* CTransportRequest::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return new CTransportRequest(CActorSession::GetReadOwner(manager));
}

// The order of the steps matters: the hand must let go while the bag still exists, and the loot
// effect is found through the session.
CTransportRequest::~CTransportRequest()
{
    // A worker carrying the bag lets go of it before it goes.
    CActorCharacter* worker = m_pSession && m_uWorker ? m_pSession->GetCharacterById(m_uWorker) : nullptr;
    CActorWeapon* hand = worker ? worker->GetHand(0) : nullptr;
    // Only a hand holding this very bag is emptied; a worker registered on the order may have
    // something else in hand, or nothing.
    if (hand && m_pBag && hand->GetObject() == m_pBag.get())
        hand->HoldObject(false, nullptr, nullptr);
    m_pBag.reset();
    if (m_pCoroutine)
        m_pCoroutine->Clear();
    delete m_pCoroutine;
    RemoveLootFx();
}

// Finds a dungeon both in play and during a read; the grid, placing and checking methods go
// through it, so they work in either case.
CActorDungeon* CTransportRequest::GetDungeonActor(int8_t dungeon) const
{
    if (!m_pSession)
        return nullptr;
    // While a save is read, the dungeon being read is not in the world's list yet.
    CActorDungeon* reading = m_pSession->GetDungeonBeingRead();
    // The dungeon being read wins only if its index is the one asked for; any other index goes to
    // the session's list.
    return reading && reading->GetIndex() == dungeon ? reading : m_pSession->GetDungeon(dungeon);
}

CNavMap* CTransportRequest::GetGrid(int8_t dungeon) const
{
    const CActorDungeon* owner = GetDungeonActor(dungeon);
    return owner ? owner->GetGrid() : nullptr;
}

// The life in seconds. Without a configuration it is 0, and an order with life 0 expires at its
// next Step.
float CTransportRequest::GetConfiguredLife() const
{
    const CDataSheet_Config* config = m_pSession ? m_pSession->GetConfig() : nullptr;
    return config ? config->TransportTime : 0.0f;
}

// The angle must be set before SetLocation, which picks the pick-up side from it, and the cell
// before CreateBag, which places the bag there.
void CTransportRequest::Create(int8_t dungeon, int32_t cell, int32_t angle)
{
    m_iDropOffDungeon = 0;
    m_iDropOffCell = 0;
    // Brings angles from -360 up into 0 to 359: -90 gives 270 and 450 gives 90. The 64-bit sum
    // keeps a large angle from overflowing.
    m_iAngle = static_cast<int32_t>((int64_t(angle) + 360) % 360);
    SetLocation(cell, dungeon);
    CreateBag();
    m_iState = TransportValidated;
    m_fLife = GetConfiguredLife();
    if (m_pCoroutine)
        m_pCoroutine->Clear();
    delete m_pCoroutine;
    m_pCoroutine = new CLuaCoroutine();
}

// Stores the place as given, then refines it when the grid knows the cell: the item may move away
// from a wall, and the pick-up cell is the neighbour on the side the angle points to.
void CTransportRequest::SetLocation(int32_t cell, int8_t dungeon)
{
    m_iCell = cell;
    m_iDungeon = dungeon;
    const CActorDungeon* owner = GetDungeonActor(dungeon);
    const CLevelNodeDungeon* root = owner ? owner->GetLevelNode() : nullptr;
    // The dungeon's own quarter turn is taken off the angle because cell coordinates follow the
    // dungeon's grid, not the world.
    const int32_t own = root ? QuarterTurnOf(YawDegrees(root->GetRotation())) : 0;
    int32_t sideX = 0;
    int32_t sideY = 0;
    // With angle 90 in a dungeon turned by 180, (90 - 180 + 360) % 360 is 270, so the worker
    // stands at x - 1. Adding 360 keeps the remainder from going negative.
    switch ((m_iAngle - own + 360) % 360)
    {
    case 0:
        sideY = -1;
        break;
    case 90:
        sideX = 1;
        break;
    case 180:
        sideY = 1;
        break;
    case 270:
        sideX = -1;
        break;
    default:
        Common::ShowAssert("Only rotations multiple of 90 allowed");
        break;
    }
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    const CNavCell* chosen = grid ? grid->GetCell(cell) : nullptr;
    // Without a grid or a valid cell, the given cell stays and the pick-up cell keeps its former
    // value.
    if (!chosen)
        return;
    if (chosen->m_uWallDistance < kOpenWallDistance)
    {
        Common::TArray<CNavCell*> square;
        grid->GetCellsInSquare(kOpenSearchRadius, square, chosen->m_iX, chosen->m_iY);
        const CNavCell* open = nullptr;
        // Takes the first fitting cell in the order the grid lists them, which need not be the
        // nearest one.
        for (int32_t i = 0; i < square.Count() && !open; ++i)
            if (square[i]->IsNavigable() && square[i]->m_uWallDistance >= kOpenWallDistance)
                open = square[i];
        if (open)
            chosen = open;
        else
            Common::ShowAssert("Bag will be next to wall... could be non pickable!");
    }
    // The index is stored again because the chosen cell may no longer be the one passed in.
    m_iCell = grid->GetCellIndex(*chosen);
    // The side step starts from the moved cell, so item and pick-up cell stay neighbours. A step
    // off the grid gives pick-up cell 0.
    const CNavCell* pickUp = grid->GetCellAt(chosen->m_iX + sideX, chosen->m_iY + sideY);
    m_iPickUpCell = pickUp ? grid->GetCellIndex(*pickUp) : 0;
}

// The four offsets are one offset turned by quarter steps, (x, y) becoming (-y, x): (along,
// -across) at 0 turns into (across, along) at 90. Without a cell the offset starts from the
// origin.
Common::FixedVector3 CTransportRequest::GetBagPosition() const
{
    const CNavMap* grid = GetGrid(m_iDungeon);
    const CNavCell* cell = grid ? grid->GetCell(m_iCell) : nullptr;
    Common::FixedVector3 position = cell ? grid->GetCellPosition(*cell) : Common::FixedVector3{};
    switch (m_iAngle)
    {
    case 0:
        position.x += kBagAlong;
        position.y -= kBagAcross;
        break;
    case 90:
        position.x += kBagAcross;
        position.y += kBagAlong;
        break;
    case 180:
        position.x -= kBagAlong;
        position.y += kBagAcross;
        break;
    case 270:
        position.x -= kBagAcross;
        position.y -= kBagAlong;
        break;
    default:
        Common::ShowAssert("Only rotations multiple of 90 allowed");
        break;
    }
    return position;
}

// Builds the bag from the weapon sheet and places it. The cell and angle must be final by now,
// since PlaceBag reads them; a former bag is released by the assignment.
void CTransportRequest::CreateBag()
{
    const CDataSheet_Weapon* sheet =
        m_pSession ? Gnar::GetSheet<CDataSheet_Weapon>(m_pSession->GetHost().GetSheets(), kBagWeapon)
                   : nullptr;
    const CActorDungeon* owner = GetDungeonActor(m_iDungeon);
    Gfx::CObjectDesc desc;
    // The name is cut to the size of the buffer if it is longer; without a sheet or a model file
    // the description keeps its initial name.
    if (sheet && sheet->ModelFile.Get())
        std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "%s", sheet->ModelFile.Get());
    std::snprintf(desc.m_szTrailBone1, sizeof(desc.m_szTrailBone1), "%s", kBagBone);
    desc.m_bAttachable = true;
    desc.m_iOctree = owner ? owner->GetOctreeIndex() : 0;
    m_pBag = Gfx::CObject::Create(desc);
    PlaceBag();
}

// Serves a new bag and one put down again: position, turn and visibility are all set anew. The
// loot effect is added even when there is no bag object.
void CTransportRequest::PlaceBag()
{
    const Common::FixedVector3 position = GetBagPosition();
    if (m_pBag)
    {
        m_pBag->GetLink().SetPosition(position);
        // Degrees become radians for the turn about the vertical axis: 90 gives about 1.571.
        const float radians = float(m_iAngle) * float(M_PI) / 180.0f;
        m_pBag->GetLink().SetRotation(Common::Quaternion::FromAxisAngle(radians, {0.0f, 0.0f, 1.0f}));
        m_pBag->SetNodesVisible(true);
    }
    AddLootFx(position);
}

void CTransportRequest::AddLootFx(const Common::FixedVector3& position)
{
    // The former effect goes first, since only one id is kept and the older effect could no longer
    // be removed.
    RemoveLootFx();
    const CDataSheet_FX* fx =
        m_pSession ? Gnar::GetSheet<CDataSheet_FX>(m_pSession->GetHost().GetSheets(), kLootFx) : nullptr;
    if (!fx)
    {
        Common::ShowAssert("FX is not referenced in DataBase");
        return;
    }
    const CActorDungeon* owner = GetDungeonActor(m_iDungeon);
    Common::FixedVector3 at = position;
    // The height replaces the position's z instead of being added to it, so the effect's height
    // does not depend on the cell's.
    at.z = kLootHeight;
    Gfx::CFxDesc desc; // on no object
    desc.m_iOctree = owner ? owner->GetOctreeIndex() : 0;
    desc.m_offset = at.ToVector3();
    const Gfx::CFx* made = Gfx::AddFx(fx->File.Get(), FxManagerOf(m_pSession), nullptr, desc);
    // An effect that could not be made leaves -1, which RemoveLootFx takes as nothing to remove.
    m_iLootFxId = made ? made->m_iId : -1;
}

void CTransportRequest::RemoveLootFx()
{
    if (m_iLootFxId < 0)
        return;
    if (Gfx::CFxManager* manager = FxManagerOf(m_pSession))
        manager->RemoveFxById(m_iLootFxId, kLootFade);
    // The id is forgotten even when there is no manager, so a second call does nothing.
    m_iLootFxId = -1;
}

// The coroutine runs before the life is checked, so an action posted in one step reaches the
// script in the next, ahead of any expiry in that step.
void CTransportRequest::Step(float stepMs)
{
    if (m_pCoroutine)
    {
        m_pCoroutine->Update(&stepMs);
        // A posted action goes with the next resume; once it went, nothing more is asked.
        if (m_pCoroutine->GetPendingReturns() == 0)
            m_pCoroutine->SetResumeFlag(false);
    }
    // Comes before the countdown, so expiry lags one step behind the timer. With 0.01 s left, a 16
    // ms step brings the life to -0.006 and posts TimerExpired; the next step lets the script run,
    // then expires the order if the life is still not above 0.
    if (m_fLife <= 0.0f)
        m_iState = TransportExpired;
    // A carried item leaves here, so its life stands still until it is Validated again.
    if (m_iState != TransportValidated)
        return;
    // The step is in milliseconds and the life in seconds.
    m_fLife -= stepMs * 0.001f;
    if (m_fLife <= 0.0f)
        ResumeRequest(TransportTimerExpired);
}

// The values are the action, then the worker, then up to three details of the place. Scripts read
// them by position, so their order and count are part of the contract with them.
void CTransportRequest::ResumeRequest(int32_t action)
{
    if (!m_pCoroutine)
        return;
    int32_t values[5] = {action, m_uWorker};
    int32_t count = 2;
    switch (action)
    {
    // The dungeon takes the worker's place in the values, and the coroutine is resumed at once.
    // The return skips the resume flag, so the question is not also left for the next update.
    case TransportIsAvailable:
        values[1] = m_iDungeon;
        m_pCoroutine->SetPendingReturns(2, values);
        m_pCoroutine->Resume();
        return;
    case TransportGetPickUpCell:
        values[2] = m_iDungeon;
        values[3] = m_iCell;
        values[4] = m_iPickUpCell;
        count = 5;
        break;
    // Both actions send the same place: the drop-off dungeon, the cell to stand on and the target
    // itself.
    case TransportGetDropOffCell:
    case TransportDropOff:
        values[2] = m_iDropOffDungeon;
        values[3] = m_iDropOffCell;
        values[4] = m_iDropOffTarget;
        count = 5;
        break;
    // These send only the action and the worker, so the count stays 2.
    case TransportArrived:
    case TransportTimerExpired:
    case TransportUnregistered:
        break;
    default:
        Common::ShowAssert("ResumeRequest switch missing case");
        return;
    }
    // The flag lets the next Update in Step deliver the values; Step clears it once none are
    // pending.
    m_pCoroutine->SetPendingReturns(count, values);
    m_pCoroutine->SetResumeFlag(true);
}

// The target itself need not be walkable; the worker is sent to a cell beside it.
void CTransportRequest::SetDropOffCell(int32_t target, int8_t dungeon)
{
    m_iDropOffTarget = target;
    m_iDropOffDungeon = dungeon;
    const CNavMap* grid = GetGrid(dungeon);
    const CNavCell* cell = grid ? grid->GetCell(target) : nullptr;
    // The target and dungeon are already the new ones here, while the drop-off cell keeps its
    // former value.
    if (!cell)
        return;
    Common::TArray<CNavCell*> neighbours;
    grid->GetNeighbours4(neighbours, *cell);
    for (const CNavCell* neighbour : neighbours)
        if (neighbour->IsNavigable())
        {
            m_iDropOffCell = grid->GetCellIndex(*neighbour);
            return;
        }
}

// Changes the order's side only: the state and the loot effect. The bag is not put into the
// worker's hand here.
bool CTransportRequest::PickUpItem(const CActorCharacter& worker)
{
    const CNavMap* grid = worker.GetGrid();
    const CNavCell* at = worker.GetCurrentCell();
    const CNavCell* item = grid ? grid->GetCell(m_iCell) : nullptr;
    // The distance is tested on each axis, so diagonals count: from (10, 5) an item at (11, 6) is
    // in reach, one at (12, 5) is not.
    if (!at || !item || std::abs(at->m_iX - item->m_iX) > 1 || std::abs(at->m_iY - item->m_iY) > 1)
    {
        LogMessage(LOG_POS, "PickUpItem by %d for request %d failed", int(worker.GetId()), m_iId);
        return false;
    }
    // Leaving Validated stops the countdown in Step and makes UnregisterWorker drop the item.
    m_iState = TransportPickedUp;
    RemoveLootFx();
    return true;
}

void CTransportRequest::ReleaseHand(CActorCharacter& worker)
{
    CActorWeapon* hand = worker.GetHand(0);
    if (!hand)
        return;
    // Whether the hand goes on holding follows the worker's HoldingBag status; the destructor
    // passes a plain false instead.
    hand->HoldObject(worker.HasStatus(ECharacterStatus::HoldingBag), nullptr, nullptr);
    hand->DetachFx();
}

// Takes the drop-off as the item's place first, then replaces it with the worker's cell if the
// target was not reached.
bool CTransportRequest::DropOff(CActorCharacter* worker, bool atTarget)
{
    if (!worker)
        Common::ShowAssert("Dropping off Item with no worker");
    m_iDungeon = m_iDropOffDungeon;
    m_iCell = m_iDropOffCell;
    // The state is Validated even after a delivery. IsFinished asks for DroppedOff, which this
    // method does not set.
    m_iState = TransportValidated;
    if (!worker)
        return atTarget;
    // The hand lets go first: the bag then lies where it is put.
    ReleaseHand(*worker);
    // On delivery the bag is not placed again and no new loot effect is made.
    if (atTarget)
        return true;
    // May move the item off a wall and picks a new pick-up cell, so it must run before PlaceBag,
    // which also brings back the effect removed at pick-up.
    SetLocation(worker->GetCurrentCellIndex(), worker->GetDungeon());
    PlaceBag();
    return false;
}

void CTransportRequest::UnregisterWorker(CActorCharacter* worker)
{
    // Must come before m_uWorker is cleared, so that the script learns which worker left.
    ResumeRequest(TransportUnregistered);
    // An item still on the floor keeps its place and its remaining life; only a carried one is
    // dropped and gets the full life back.
    if (m_iState == TransportPickedUp)
    {
        DropOff(worker, false);
        m_iState = TransportValidated;
        m_fLife = GetConfiguredLife();
    }
    m_uWorker = 0;
}

// A delivered order stays while a worker is registered on it, so that worker can still look it up
// by id.
bool CTransportRequest::IsFinished() const
{
    return m_iState == TransportExpired || (m_iState == TransportDroppedOff && m_uWorker == 0);
}

void CTransportRequest::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInteger(&m_iId);
    s.SerializeInt16(&m_uWorker);
    s.SerializeByte(&m_iDungeon);
    s.SerializeInteger(&m_iCell);
    s.SerializeInteger(&m_iPickUpCell);
    s.SerializeByte(&m_iDropOffDungeon);
    s.SerializeInteger(&m_iDropOffCell);
    s.SerializeInteger(&m_iDropOffTarget);
    s.SerializeInteger(&m_iItemKind);
    s.SerializeInteger(&m_iState);
    // The script's progress is saved with the order, so a loaded order goes on where it stood
    // instead of starting anew.
    s.SerializeOwnedPointer(&m_pCoroutine);
    s.SerializeFloat(&m_fLife);
    s.SerializeInteger(&m_iAngle);
    // The checks below are for read values only. Dungeon and cells wait for OnWorldRead, when the
    // grids can be looked up.
    if (!s.IsReading() || s.HasFailed())
        return;
    if (m_iState < TransportNone || m_iState > TransportExpired)
        return s.Fail("a transport order's state is no transport state");
    if (!IsQuarter(m_iAngle))
        return s.Fail("a transport order's angle is no quarter turn");
    // A NaN life would fail the test for 0 or less in Step, and positive infinity would not run
    // down, so such an order would not expire by time.
    if (!std::isfinite(m_fLife))
        return s.Fail("a transport order's life is not a number");
}

// The place is checked before the bag is made on it, and the bag is made before a carrier's hand
// takes it again.
bool CTransportRequest::OnWorldRead(ZorRenderer::SerializationManager& manager, CActorSession& session)
{
    // Its dungeon is known only once the world holds every dungeon read.
    m_pSession = &session;
    if (!IsPlayerDungeon(m_iDungeon))
    {
        manager.Fail("a transport order names a dungeon that is no player dungeon");
        return false;
    }
    // Both cells are looked up in the order's own dungeon; the drop-off may lie in another and is
    // checked apart.
    if (!IsOnGrid(m_iDungeon, m_iCell) || !IsOnGrid(m_iDungeon, m_iPickUpCell))
    {
        manager.Fail("a transport order's cell lies off its dungeon's grid");
        return false;
    }
    // A bad drop-off does not fail the read, because the order can go on without one.
    CheckReadDropOff();
    CreateBag();
    ReturnToCarrier();
    return true;
}

bool CTransportRequest::IsPlayerDungeon(int8_t dungeon) const
{
    return dynamic_cast<const CActorPlayerDungeon*>(GetDungeonActor(dungeon)) != nullptr;
}

// Valid indices run from 0 to the count less one: with 100 cells, 99 passes and 100 does not. A
// dungeon without a grid has none.
bool CTransportRequest::IsOnGrid(int8_t dungeon, int32_t cell) const
{
    const CNavMap* grid = GetGrid(dungeon);
    return grid && cell >= 0 && cell < grid->GetCellCount();
}

void CTransportRequest::CheckReadDropOff()
{
    // No drop-off chosen yet: what a new order holds.
    if (m_iDropOffDungeon == 0 && m_iDropOffCell == 0)
        return;
    if (IsPlayerDungeon(m_iDropOffDungeon) && IsOnGrid(m_iDropOffDungeon, m_iDropOffCell))
        return;
    LogMessage(LOG_POS,
               "Transport order %d: its drop-off, cell %d of dungeon %d, lies on no player dungeon's "
               "grid: dropped",
               m_iId, m_iDropOffCell, int(m_iDropOffDungeon));
    // Back to the values of an order without a drop-off, which the first test above accepts.
    m_iDropOffDungeon = 0;
    m_iDropOffCell = 0;
    m_iDropOffTarget = 0;
}

// The hands are what was saved of the carrying; this only joins them to the new bag and does
// nothing for an order without a worker.
void CTransportRequest::ReturnToCarrier()
{
    CActorCharacter* worker = m_uWorker ? m_pSession->GetCharacterById(m_uWorker) : nullptr;
    if (!worker)
        return;
    for (int i = 0; i < CActorCharacter::kHands; ++i)
    {
        CActorWeapon* hand = worker->GetHand(i);
        // The hand must name this order by id and dungeon together and hold nothing yet, so a hand
        // busy with another object is left alone.
        if (hand && !hand->IsHolding() && hand->GetTransportRequest() == m_iId &&
            hand->GetDungeon() == m_iDungeon)
            hand->EquipTransportObject(m_iDungeon, m_iId);
    }
}
} // namespace Gnar
