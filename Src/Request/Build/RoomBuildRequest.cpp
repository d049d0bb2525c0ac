// CRoomBuildRequest: selection and rotation of the room, its ghost decal, placement, preview,
// the commit and the saved body.
#include "Src/Request/Build/RoomBuildRequest.h"

#include <cmath>
#include <numbers>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Gfx/Decal.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/SerializeCellRef.h"
#include "Src/Request/Build/BuildOrderDungeon.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "ZorRenderer/OctreeRoot.h"

namespace Gnar
{
namespace
{
// Room and ghost turns are made about this axis, so a turn never changes a height.
constexpr Common::Vector3 kUp{0.0f, 0.0f, 1.0f};
// Negative because the ghost's link turns the opposite way to a growing m_iAngle. GetRoomTransform
// keeps the same sense by exchanging 90 and 270, so the two must be changed together.
constexpr float kQuarterTurn = -std::numbers::pi_v<float> / 2.0f;
// The room's corner from the centre of its origin cell, before turning.
constexpr Common::Vector3 kCornerOffset{-50.0f, -50.0f, 0.0f};

// Gives an empty string where the sheet has no text, so the texture calls never receive a null
// name.
const char* TextOf(const CSheetText& text)
{
    return text.Get() ? text.Get() : "";
}

// A registered prefab is known by its room sheet's name; a level's own room node by its name.
const char* NameOf(const CLevelNodeRoom* prefab)
{
    // A null prefab gives a null name, which CreateRoomActor and PostBuildRoom test for before
    // they use it.
    if (!prefab)
        return nullptr;
    // The registration name is dereferenced without a test, so it must be non-null; an empty one
    // makes the node's own name count.
    return *prefab->GetRegistrationName() ? prefab->GetRegistrationName() : prefab->GetName();
}
} // namespace

CRoomBuildRequest::CRoomBuildRequest() = default;

// The order matters: CreateGhost reads the dungeon set first, and SetPrefab, reached through
// SwitchToRoomIndex, sizes and textures the ghost only if it already exists. With noDecal there is
// no ghost, and FindPlacement then returns null for this request.
CRoomBuildRequest::CRoomBuildRequest(CActorSession* session, int8_t dungeon, bool noDecal)
    : CBuildRequest(session)
{
    SetDungeon(dungeon);
    if (!noDecal)
        CreateGhost();
    SwitchToRoomIndex(0);
}

// The angle is stored before TurnGhostToAngle reads it. That turn is relative to the ghost's
// present rotation, so it is made once, on the ghost just created.
CRoomBuildRequest::CRoomBuildRequest(CActorSession* session, int8_t dungeon, int32_t angle, int32_t roomIndex)
    : CBuildRequest(session)
{
    SetDungeon(dungeon);
    CreateGhost();
    SwitchToRoomIndex(roomIndex);
    m_iAngle = angle;
    TurnGhostToAngle();
}

// ClearBuildMarks takes the build flags off the cells of this room's zone, and does nothing while
// a save is loading or before an origin has been set.
CRoomBuildRequest::~CRoomBuildRequest()
{
    m_pGhost.reset();
    ClearBuildMarks();
}

// Without a session the current level stands in, so prefabs can still be looked up; the result may
// be null and SwitchToRoomIndex allows for that.
CLevel* CRoomBuildRequest::GetLevel() const
{
    return GetSession() ? GetSession()->GetLevel() : CLevel::GetCurrent();
}

// Null without a prefab or a session. Callers treat that as a room with no price, build time or
// decals, so each of them tests the result.
const CDataSheet_Room* CRoomBuildRequest::GetSheet() const
{
    if (!m_pPrefab || !GetSession())
        return nullptr;
    return Gnar::GetSheet<CDataSheet_Room>(GetSession()->GetHost().GetSheets(), NameOf(m_pPrefab));
}

// The index is stored even when it is refused, while the prefab becomes null; m_iRoomIndex alone
// therefore does not prove that a room is selected.
void CRoomBuildRequest::SwitchToRoomIndex(int32_t index)
{
    CLevel* level = GetLevel();
    // A missing level counts as zero prefabs, so the range test below refuses every index before
    // the level is used.
    const int32_t count = level ? level->GetRoomPrefabs().Count() : 0;
    m_iRoomIndex = index;
    if (index < 0 || index >= count)
    {
        Common::ShowAssert("index out of range for SwitchToRoomIndex");
        SetPrefab(nullptr);
        return;
    }
    SetPrefab(level->GetRoomPrefabs().GetAt(index));
}

// The footprint is rebuilt for a null prefab too, so it does not go on describing the room chosen
// before. The rest concerns the ghost only.
void CRoomBuildRequest::SetPrefab(CLevelNodeRoom* prefab)
{
    m_pPrefab = prefab;
    m_footprint.Build(prefab);
    if (!m_pGhost || !prefab)
        return;
    // One size serves both sides, so the longer one is taken and the decal spans the room at every
    // quarter turn: a room of 5 by 3 gives 5.
    m_pGhost->SetSize(std::max(prefab->GetWidth(), prefab->GetHeight()));
    if (const CDataSheet_Room* sheet = GetSheet())
    {
        // Hands over the three pictures the ghost shows later: FindPlacement chooses between valid
        // and invalid, Commit applies the build one. Unlike ApplyGhostTexture, these calls pass
        // false as the last argument.
        m_pGhost->ChangeTextures(TextOf(sheet->DecalValid), false, false);
        m_pGhost->ChangeTextures(TextOf(sheet->DecalInvalid), false, false);
        m_pGhost->ChangeTextures(TextOf(sheet->DecalBuild), false, false);
    }
}

// The angle stays within 0 to 270, since 270 + 90 wraps to 0. The ghost gets one relative step at
// the same time; changing the angle alone would leave the two apart.
void CRoomBuildRequest::RotateQuarterTurn()
{
    m_iAngle = (m_iAngle + 90) % 360;
    TurnGhost(1);
}

bool CRoomBuildRequest::RotateOffset(const CNavCell& origin, int32_t dx, int32_t dy, int32_t& x,
                                     int32_t& y) const
{
    return CRoomFootprint::RotateOffset(m_iAngle, origin.m_iX, origin.m_iY, dx, dy, x, y);
}

// Computes where the room's model stands: the cell's centre plus the corner offset, turned by the
// room's angle and the ground's rotation together. Without a dungeon or grid the centre is the
// zero vector, and without a ground its rotation is the identity.
void CRoomBuildRequest::GetRoomTransform(CActorSession& session, const CNavCell& origin, int8_t dungeon,
                                         int32_t angle, Common::Quaternion& rotation,
                                         Common::Vector3& position)
{
    // Brings any angle into 0 to 359, negative ones included: -90 % 360 stays -90 in C++, and
    // adding 360 before the second remainder gives 270.
    int32_t a = ((angle % 360) + 360) % 360;
    // Exchanges the two odd quarter turns: 90 becomes 270, and 270 becomes 450 % 360 = 90. 0 and
    // 180 are the same in either sense and stay as they are.
    if (a == 90 || a == 270)
        a = (a + 180) % 360;
    const Common::Quaternion q =
        Common::Quaternion::FromAxisAngle(float(a) / 180.0f * std::numbers::pi_v<float>, kUp);
    const CActorDungeon* owner = session.GetDungeon(dungeon);
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    const Common::Vector3 centre = grid ? grid->GetCellPosition(origin).ToVector3() : Common::Vector3();
    const Common::Quaternion ground =
        owner && owner->GetGround() ? owner->GetGround()->GetRotation() : Common::Quaternion::Identity();
    rotation = ground.Multiply(q);
    // The offset is turned by the combined rotation, so the corner follows the ground as well as
    // the room. Unturned, a centre at (1000, 1000) gives the corner (950, 950).
    const Common::Vector3 corner = rotation.RotateVector(kCornerOffset);
    position = {centre.x + corner.x, centre.y + corner.y, centre.z + corner.z};
}

// Without a sheet the cost is 0. Both CheckPlacement and Pay use this value, so the price tested
// during placement is worked out the same way as the one taken.
int32_t CRoomBuildRequest::GetCost() const
{
    const CDataSheet_Room* sheet = GetSheet();
    if (!sheet)
        return 0;
    IBuildOrderDungeon* orders = GetOrderDungeon();
    const int32_t reduction = orders && orders->GetOrderEconomy()
                                  ? orders->GetOrderEconomy()->GetCardModifier(RoomBuildLessMana)
                                  : 0;
    // The reduction is a percentage, multiplied in 64 bits so a large price cannot overflow, and
    // the division drops the fraction: a price of 55 less 10 percent is 4950 / 100 = 49.
    return int32_t(int64_t(100 - reduction) * sheet->Price / 100);
}

// True when the scenario names one cell for the next room. FindPlacement then asks
// IsRestrictedPlacement instead of CheckPlacement.
bool CRoomBuildRequest::HasRestriction(int8_t dungeon) const
{
    IBuildOrderDungeon* orders = FindBuildOrderDungeon(GetSession(), dungeon);
    const CDungeonScenario* scenario = orders ? orders->GetOrderScenario() : nullptr;
    return scenario && scenario->GetRestrictedCell() != CDungeonScenario::kNone;
}

// Both the cell and the angle must match the scenario's, so the right cell with another rotation
// is refused. Neither footprint nor price is looked at here; Pay still tests the price when Commit
// is told to pay.
bool CRoomBuildRequest::IsRestrictedPlacement(int8_t dungeon, const CNavCell& candidate) const
{
    IBuildOrderDungeon* orders = FindBuildOrderDungeon(GetSession(), dungeon);
    const CDungeonScenario* scenario = orders ? orders->GetOrderScenario() : nullptr;
    const CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(dungeon) : nullptr;
    if (!scenario || !owner || !owner->GetGrid())
        return false;
    return owner->GetGrid()->GetCellIndex(candidate) == scenario->GetRestrictedCell() &&
           scenario->GetRestrictedAngle() == m_iAngle;
}

// Tests the price first, then the ground. A null origin or a dungeon without an economy is
// refused, and material exactly equal to the cost is enough.
bool CRoomBuildRequest::CheckPlacement(int8_t dungeon, const CNavCell* origin) const
{
    IBuildOrderDungeon* orders = FindBuildOrderDungeon(GetSession(), dungeon);
    const CDungeonEconomy* economy = orders ? orders->GetOrderEconomy() : nullptr;
    if (!origin || !economy || economy->GetMaterial() < GetCost())
        return false;
    const CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(dungeon) : nullptr;
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    // The commit marks the gateways and their exit lines too: a placement that puts any of
    // them off the grid is refused here, never half marked there.
    return grid && m_footprint.CheckCells(*grid, origin->m_iX, origin->m_iY, m_iAngle) &&
           (!m_pPrefab ||
            CRoomFootprint::GatewaysOnGrid(*grid, *m_pPrefab, origin->m_iX, origin->m_iY, m_iAngle));
}

// Tries the candidate origins around the cell in index order and keeps the first that passes. The
// ghost moves there with the valid picture, or to the given cell with the invalid one, so the
// player sees the result either way.
CNavCell* CRoomBuildRequest::FindPlacement(int8_t dungeon, CNavCell* cell)
{
    const CActorDungeon* owner = GetSession() && cell ? GetSession()->GetDungeon(dungeon) : nullptr;
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid)
        return nullptr;
    const bool restricted = HasRestriction(dungeon);
    CNavCell* found = nullptr;
    for (int i = 0; i < CRoomFootprint::kCandidates && !found; ++i)
    {
        CNavCell* candidate = CRoomFootprint::PlacementCandidate(*grid, cell->m_iX, cell->m_iY, i);
        if (!restricted ? CheckPlacement(dungeon, candidate) : IsRestrictedPlacement(dungeon, *candidate))
            found = candidate;
    }
    // The sheet and the ghost are both required: without either the result is null, even if a
    // candidate passed above.
    const CDataSheet_Room* sheet = GetSheet();
    if (!sheet || !m_pGhost)
        return nullptr;
    MoveGhost(found ? *found : *cell);
    ApplyGhostTexture(found ? TextOf(sheet->DecalValid) : TextOf(sheet->DecalInvalid), false);
    return found;
}

// The flag is cut to 16 bits, the width in which this code writes a cell's flags, so a higher bit
// would be lost.
void CRoomBuildRequest::MarkPreview(int8_t dungeon, CNavCell* cell, uint32_t flag)
{
    CActorDungeon* owner = GetSession() && cell ? GetSession()->GetDungeon(dungeon) : nullptr;
    if (owner && owner->GetGrid())
        m_footprint.MarkPreview(*owner->GetGrid(), cell->m_iX, cell->m_iY, m_iAngle, uint16_t(flag));
}

// Takes the price only when all of it is there, and takes a request id only after that, so a
// refused payment uses up neither material nor an id.
bool CRoomBuildRequest::Pay()
{
    IBuildOrderDungeon* orders = GetOrderDungeon();
    CDungeonEconomy* economy = orders ? orders->GetOrderEconomy() : nullptr;
    const int32_t cost = GetCost();
    if (!economy || economy->GetMaterial() < cost)
        return false;
    // Taking refreshes the storehouse and treasure rooms' stock.
    economy->TakeItem(ItemMaterial, cost);
    // The orders exist here, because the economy tested above came from them. The id is later
    // given to the craft entry and, as parent id, to the halls.
    SetRequestId(orders->TakeRequestId());
    return true;
}

// Turns the chosen placement into a build order. It does not repeat CheckPlacement, so the caller
// must pass a cell that has already been accepted, such as the one FindPlacement returns.
bool CRoomBuildRequest::Commit(int8_t dungeon, CNavCell* cell, bool pay, bool instant, bool makeHalls)
{
    if (dungeon != GetDungeon())
        Common::ShowAssert("Can't validate the build request in another dungeon");
    CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(GetDungeon()) : nullptr;
    CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid || !cell)
        return false;
    if (m_pGhost)
        MoveGhost(*cell);
    const CDataSheet_Room* sheet = GetSheet();
    // Payment comes before any cell is marked or any list is changed, so a refused payment leaves
    // the grid as it was.
    if (pay && !Pay())
        return false;
    // A direction of (0, 0) means that no side of entry has been chosen yet; RegisterWorker looks
    // for one only in that state.
    SetDirection(0, 0);
    m_fRemainingBuildTime = sheet ? sheet->BuildTime : 0.0f;
    // Zero tells UpdateBuildTime that the countdown has not started.
    m_fLastGameTime = 0.0f;
    m_pOriginCell = cell;
    SetStartCellField(cell);
    // Both lists are emptied before MarkCells fills them, so a second commit does not keep cells
    // of an earlier position.
    m_aRoomCells.RemoveAll();
    m_aLackingGround.RemoveAll();
    m_aRoomCells.Reserve(m_footprint.Count());
    m_aLackingGround.Reserve(m_footprint.Count());
    m_footprint.MarkCells(*grid, cell->m_iX, cell->m_iY, m_iAngle, &m_aRoomCells, &m_aLackingGround);
    // The halls come after the origin and the payment, because OrderHalls reads m_pOriginCell and
    // hands this request's id on as the parent id.
    if (makeHalls)
        OrderHalls(dungeon, instant);
    if (m_pPrefab)
        CRoomFootprint::MarkExits(*grid, *m_pPrefab, cell->m_iX, cell->m_iY, m_iAngle, m_aExitCells,
                                  m_aRoomCells);
    if (sheet && m_pGhost)
        ApplyGhostTexture(TextOf(sheet->DecalBuild), true);
    IBuildOrderDungeon* orders = GetOrderDungeon();
    // An instant build gets no craft entry. The session needs no test here, since the grid above
    // was reached through it; a missing sheet is passed on as id -1.
    if (!instant && orders && orders->GetOrderCrafter())
    {
        DataSheetManager* sheets = GetSession()->GetHost().GetSheets();
        const int32_t sheetId = sheet && sheets ? sheets->SheetNameToId(sheet->GetName()) : -1;
        orders->GetOrderCrafter()->AddCraft(GetRoomType(), 0, kBuildCraftKind, sheetId, GetRequestId(), 0, 0);
    }
    return true;
}

// Makes one hall for each gateway for which FindVestibule finds a start, an end and a direction;
// other gateways are passed over. The origin cell must be set before the call.
void CRoomBuildRequest::OrderHalls(int8_t dungeon, bool instant)
{
    CNavMap* grid = GetGrid();
    if (!m_pPrefab || !grid)
        return;
    IBuildOrderDungeon* orders = GetOrderDungeon();
    for (int g = 0; g < m_pPrefab->GetGateways().Count(); ++g)
    {
        CNavCell* start = nullptr;
        CNavCell* end = nullptr;
        int32_t dx = 0;
        int32_t dy = 0;
        if (!CRoomFootprint::FindVestibule(*grid, *m_pPrefab, g, m_pOriginCell->m_iX, m_pOriginCell->m_iY,
                                           m_iAngle, start, end, dx, dy))
            continue;
        // The start, end and direction are set before CommitTo, and the parent id before the hall
        // is built or handed over, so the receiver gets a complete request.
        auto hall = std::make_unique<CHallBuildRequest>(GetSession());
        hall->SetStartCell(dungeon, start);
        hall->SetEndCell(dungeon, end);
        hall->SetDirection(dx, dy);
        hall->SetVestibule(true);
        hall->CommitTo(dungeon, end);
        hall->SetParentRequestId(GetRequestId());
        // An instant hall is built here and destroyed at the end of this pass. Otherwise the
        // dungeon's orders take ownership, and the hall must not be touched after the move.
        if (instant)
            hall->BuildInstantly();
        else if (orders)
            orders->AddRequest(std::move(hall));
    }
}

int32_t CRoomBuildRequest::GetRoomType() const
{
    return m_pPrefab ? m_pPrefab->GetRoomType() : 0;
}

void CRoomBuildRequest::ShowGhost(bool show)
{
    if (!m_pGhost || !m_pGhost->GetLink())
        return;
    // Only showing is limited to the local player's own dungeon; hiding goes through for every
    // dungeon, so a ghost can always be put away.
    if (show && (!GetSession() || GetSession()->GetLocalDungeonIndex() != GetDungeon()))
        return;
    m_pGhost->GetLink()->SetHidden(!show);
}

// Replaces any earlier ghost, and with it the rotation that ghost had gathered. A caller that
// already has an angle must follow with TurnGhostToAngle.
void CRoomBuildRequest::CreateGhost()
{
    const CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(GetDungeon()) : nullptr;
    m_pGhost = std::make_unique<Gfx::CDecal>();
    m_pGhost->Create(false, owner ? owner->GetOctreeIndex() : 0, "", true, false, true);
}

// Adds to the link's present rotation instead of setting it, so a repeated call turns further. A
// negative count turns the other way.
void CRoomBuildRequest::TurnGhost(int32_t quarterTurns)
{
    ZorRenderer::Link* link = m_pGhost ? m_pGhost->GetLink() : nullptr;
    if (!link)
        return;
    const Common::Quaternion q = Common::Quaternion::FromAxisAngle(float(quarterTurns) * kQuarterTurn, kUp);
    link->SetRotation(q.Multiply(link->GetRotation()));
}

// Takes the dungeon's own rotation off before turning: angle 270 in a dungeon turned by 90 gives
// (270 - 90) / 90 = 2 quarter turns, and angle 0 gives -1. The division drops remainders, so the
// difference has to be a multiple of 90. Meant for a newly created ghost, since TurnGhost is
// relative.
void CRoomBuildRequest::TurnGhostToAngle()
{
    const CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(GetDungeon()) : nullptr;
    TurnGhost((m_iAngle - (owner ? owner->GetRotationDegrees() : 0)) / 90);
}

// Uses only the position from GetRoomTransform. The ghost's rotation is kept by TurnGhost and is
// left alone here.
void CRoomBuildRequest::MoveGhost(const CNavCell& cell)
{
    ZorRenderer::Link* link = m_pGhost ? m_pGhost->GetLink() : nullptr;
    if (!link || !GetSession())
        return;
    Common::Quaternion rotation;
    Common::Vector3 position;
    GetRoomTransform(*GetSession(), cell, GetDungeon(), m_iAngle, rotation, position);
    link->SetPosition(Common::FixedVector3::FromVector3(position));
}

void CRoomBuildRequest::ApplyGhostTexture(const char* name, bool buildShader)
{
    if (m_pGhost)
        m_pGhost->ChangeTextures(name, buildShader, true);
}

bool CRoomBuildRequest::IsLoadingSave() const
{
    return GetSession() && GetSession()->GetHost().IsLoadingSave();
}

// Null before an origin is set or when the offset cannot be turned, so callers test the result for
// each footprint cell.
CNavCell* CRoomBuildRequest::FootprintGridCell(const CNavMap& grid, const CRoomCell& cell) const
{
    int32_t x = 0;
    int32_t y = 0;
    if (!m_pOriginCell || !RotateOffset(*m_pOriginCell, cell.m_iX, cell.m_iY, x, y))
        return nullptr;
    return grid.GetCellClamped(x, y);
}

// Chooses the side from which the room is entered: a room cell p beside a navigable cell q that
// itself has a neighbour of wall distance 2. The first match wins and is kept for later workers.
// If none is found the direction stays (0, 0), and the next registration searches again.
void CRoomBuildRequest::RegisterWorker(uint16_t /*worker*/)
{
    const CNavMap* grid = GetGrid();
    if (grid && GetDirectionX() == 0 && GetDirectionY() == 0)
    {
        CellList near;
        CellList around;
        for (CNavCell* p : m_aRoomCells)
        {
            near.RemoveAll();
            grid->GetNeighbours4(near, *p);
            for (CNavCell* q : near)
            {
                if (!q->IsNavigable())
                    continue;
                around.RemoveAll();
                grid->GetNeighbours4(around, *q);
                for (const CNavCell* r : around)
                {
                    if (r->m_uWallDistance != 2)
                        continue;
                    // The direction points from the open cell into the room: q at (10, 5) and p at
                    // (11, 5) give (1, 0). Work starts at p and heads for the origin cell.
                    SetDirection(p->m_iX - q->m_iX, p->m_iY - q->m_iY);
                    SetCurrentCell(p);
                    SetStartCellField(p);
                    SetEndCellField(m_pOriginCell);
                    return;
                }
            }
        }
    }
    // Restarts the clock without touching the remaining time, so UpdateBuildTime does not count
    // the time since its last call as work done.
    m_fLastGameTime = 0.0f;
}

// Every refusal also marks the request as temporarily unavailable.
bool CRoomBuildRequest::IsAvailable(uint16_t /*worker*/)
{
    if (!CBuildRequest::IsAvailable())
    {
        SetTempUnavailable(true);
        return false;
    }
    // With both cells set by RegisterWorker a way in is already known, and the search below can be
    // skipped.
    if (GetCurrentCell() && GetEndCell())
        return true;
    if (const CNavMap* grid = GetGrid())
    {
        CellList near;
        for (const CNavCell* cell : m_aRoomCells)
        {
            // Without a chosen entry, one room cell still marked for digging that touches a
            // navigable cell is enough for a worker to reach the room.
            if (!cell->HasFlags(BuildRoomValidated))
                continue;
            near.RemoveAll();
            grid->GetNeighbours4(near, *cell);
            for (const CNavCell* q : near)
                if (q->IsNavigable())
                    return true;
        }
    }
    SetTempUnavailable(true);
    return false;
}

// Returns the end cell's index, or -1 when the base class has no cells to give. Once the current
// cell is the end cell, the index comes back with nothing added to the list.
int32_t CRoomBuildRequest::GetNextCellsToDig(uint16_t worker, CellList& cells)
{
    if (GetCurrentCell() == GetEndCell())
        return GetEndCellIndex();
    if (CBuildRequest::GetNextCellsToDig(worker, cells) == 0)
        return -1;
    return GetEndCellIndex();
}

void CRoomBuildRequest::UpdateGround(const Gfx::CGround::SBuildRecord& record, const IndexList& cells,
                                     IndexList& changed)
{
    if (record.m_pGround)
        record.m_pGround->UpdateRegion(record, changed, cells, GetDirectionX(), GetDirectionY(), 1);
}

void CRoomBuildRequest::AssignZone(const CellList& cells, bool /*flag*/)
{
    CNavMap* grid = GetGrid();
    if (!grid)
        return;
    // The zone is made on the first call and its number kept as the room id, so later calls put
    // their cells into the same zone, and BuildRoom makes no second one.
    if (m_uRoomId == kNoRoomId)
        m_uRoomId = uint16_t(grid->AddZone());
    for (CNavCell* cell : cells)
        grid->SetCellZone(*cell, int16_t(m_uRoomId));
}

// The first call after a reset only notes the time and sends the craft timer; later calls subtract
// the time passed. With 10 left, a call at time 100 returns 10 and one at 100.5 returns 9.5. The
// result can fall below zero, so test it with less-or-equal.
float CRoomBuildRequest::UpdateBuildTime()
{
    const float now = GetSession() ? GetSession()->GetGameTime() : 0.0f;
    if (std::fabs(m_fLastGameTime) <= 0.0001f)
    {
        IBuildOrderDungeon* orders = GetOrderDungeon();
        if (orders && orders->GetOrderCrafter())
            orders->GetOrderCrafter()->SendCraftTimer(GetRequestId(), int32_t(m_fRemainingBuildTime), true);
    }
    else
        m_fRemainingBuildTime -= now - m_fLastGameTime;
    m_fLastGameTime = now;
    return m_fRemainingBuildTime;
}

// Clears build flags only where the cell's zone is this room's, so marks on cells of another zone
// stay. While a save is loading the grid is left alone.
void CRoomBuildRequest::ClearBuildMarks()
{
    CNavMap* grid = GetGrid();
    if (!grid || !m_pOriginCell || IsLoadingSave())
        return;
    for (const CRoomCell& cell : m_footprint.GetCells())
    {
        CNavCell* g = FootprintGridCell(*grid, cell);
        if (g && g->m_iZone == int16_t(m_uRoomId))
            g->m_uFlags = uint16_t(g->m_uFlags & ~BuildMask);
    }
}

// Goes further than ClearBuildMarks: wall and exit flags go too, and the zone is not compared, so
// every footprint cell found is cleared.
void CRoomBuildRequest::ClearAllMarks()
{
    CNavMap* grid = GetGrid();
    if (!grid || !m_pOriginCell || IsLoadingSave())
        return;
    for (const CRoomCell& cell : m_footprint.GetCells())
        if (CNavCell* g = FootprintGridCell(*grid, cell))
            g->m_uFlags = uint16_t(g->m_uFlags & ~(Wall | BuildMask | ExitRoomCellMask));
}

// Gives the footprint the flags that digging would otherwise need. Walls are set whatever the cell
// holds, while floor is marked only where it is not yet navigable, and doors and unvalidated cells
// are left out.
void CRoomBuildRequest::MarkForBuild(CNavMap& grid)
{
    for (const CRoomCell& cell : m_footprint.GetCells())
    {
        CNavCell* g = FootprintGridCell(grid, cell);
        if (!g)
            continue;
        if (cell.m_uKind & CRoomFootprint::kAnyWall)
            g->m_uFlags = uint16_t(g->m_uFlags | Wall);
        else if (!cell.IsDoor() && !(cell.m_uKind & CRoomFootprint::kUnvalidated) && !g->IsNavigable())
            g->m_uFlags = uint16_t(g->m_uFlags | BuildRoomValidated);
    }
    // Exit cells carry their own bits, added only where the ground is still closed, so an exit
    // that is already open keeps its flags.
    for (const CExitCell& exit : m_aExitCells)
        if (exit.m_pCell && !exit.m_pCell->IsNavigable())
            exit.m_pCell->m_uFlags = uint16_t(exit.m_pCell->m_uFlags | exit.m_uBits);
}

// Lists the grid indices the ground is built from: the room's cells first, then those lacking
// ground that qualify. BuildRoom must have marked the grid and set the room id before, since the
// flags and zones are compared here.
CBuildRequest::IndexList CRoomBuildRequest::CollectFloorCells(CNavMap& grid) const
{
    IndexList cells;
    for (const CNavCell* cell : m_aRoomCells)
        cells.Add(grid.GetCellIndex(*cell));
    const int16_t zone = int16_t(m_uRoomId);
    for (const CNavCell* cell : m_aLackingGround)
    {
        const int32_t index = grid.GetCellIndex(*cell);
        // The search keeps a cell that is in both lists from being added twice. Zone 0 is accepted
        // beside the room's own, but a cell of any other zone is left out.
        if (cells.Find(index) == -1 && cell->m_uTileType != 255 &&
            cell->HasFlags(BuildRoomValidated | Digged) && (cell->m_iZone == zone || cell->m_iZone == 0))
            cells.Add(index);
    }
    // Only when both lists gave nothing is the footprint searched, for navigable cells already in
    // this room's zone.
    if (cells.Count() != 0 || !m_pOriginCell)
        return cells;
    for (const CRoomCell& cell : m_footprint.GetCells())
    {
        int32_t x = 0;
        int32_t y = 0;
        if (!RotateOffset(*m_pOriginCell, cell.m_iX, cell.m_iY, x, y))
            continue;
        const CNavCell* g = grid.GetCellAt(x, y);
        // The coordinates are tested as well as the pointer, so a cell returned for a position
        // outside the grid is not used.
        if (!g || x < 0 || y < 0 || x >= grid.GetWidth() || y >= grid.GetHeight())
        {
            Common::ShowAssert("index out of range.");
            continue;
        }
        if (g->IsNavigable() && g->m_iZone == zone)
            cells.Add(grid.GetCellIndex(*g));
    }
    return cells;
}

// Without a node the actor is made from the prefab's name at the computed transform; with one it
// is attached to that existing node. Nothing is made while a save is loading.
void CRoomBuildRequest::CreateRoomActor(CLevelNodeGroup* node)
{
    const char* name = NameOf(m_pPrefab);
    if (!name || !*name || IsLoadingSave())
        return;
    CActorDungeon* owner = GetSession()->GetDungeon(GetDungeon());
    if (!owner)
        return;
    CActorRoom* room = nullptr;
    if (node)
        room = new CActorRoom(*GetSession(), *node, GetDungeon());
    else
    {
        Common::Quaternion rotation;
        Common::Vector3 position;
        GetRoomTransform(*GetSession(), *m_pOriginCell, GetDungeon(), m_iAngle, rotation, position);
        room = new CActorRoom(*GetSession(), GetDungeon(), name, rotation, position);
    }
    // An actor without a level node has nothing to show. It is deleted here because the dungeon
    // has not been given it yet.
    if (!room->GetLevelNode())
    {
        LogMessage(LOG_POS, "No room prefab %s to build the room of", name);
        delete room;
        return;
    }
    if (m_uRoomId == kNoRoomId)
        Common::ShowAssert("Room Id should have been set before");
    owner->AddRoom(room, m_uRoomId);
    if (const CDataSheet_Room* sheet = GetSheet())
        room->SetHighlighted(sheet->Highlight);
}

// Finishes the room in one go and returns its id, also when there is no grid or origin and nothing
// was built.
uint16_t CRoomBuildRequest::BuildRoom(bool recordEvent, CLevelNodeGroup* node)
{
    CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(GetDungeon()) : nullptr;
    CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid || !m_pOriginCell)
        return m_uRoomId;
    // A room read from a save stands on the grid the save holds: it is shown, not built again.
    if (IsLoadingSave())
    {
        // A loaded room without an id takes it from the zone of its origin cell, so PostBuildRoom
        // can find the room by that id.
        if (m_uRoomId == kNoRoomId)
            m_uRoomId = uint16_t(m_pOriginCell->m_iZone);
        PostBuildRoom(recordEvent);
        return m_uRoomId;
    }
    // The marks and the zone must come before CollectFloorCells, which selects cells by both.
    MarkForBuild(*grid);
    if (m_uRoomId == kNoRoomId)
        m_uRoomId = grid->AddZone();
    const IndexList cells = CollectFloorCells(*grid);
    // The digging event counts a third of the cells, rounded down: 20 cells count as 6.
    if (recordEvent)
        RecordGameEvent(*GetSession(), AchievementRoom, EAchType::Dig, GetDungeon(),
                        int32_t(uint32_t(cells.Count()) / 3), 0, 0);
    grid->PaintOverlay();
    if (Gfx::CGround* ground = owner->GetGround())
    {
        Common::Quaternion rotation;
        Common::Vector3 position;
        GetRoomTransform(*GetSession(), *m_pOriginCell, GetDungeon(), m_iAngle, rotation, position);
        const Gfx::CGround::SBuildRecord record{300.0f, 600.0f, ground, grid};
        ground->BuildRoomGround(record, m_pPrefab, cells, rotation, position, 1, m_uRoomId);
    }
    // The actor must be added before PostBuildRoom, which looks it up by the room id to activate
    // it.
    CreateRoomActor(node);
    PostBuildRoom(recordEvent);
    return m_uRoomId;
}

// Gives the cells their final flags and zone, refreshes the wall distances and brings the room to
// life. For a loading save the cell flags and zones stay as read; only the bounds are gathered and
// the room is made visible.
void CRoomBuildRequest::PostBuildRoom(bool recordEvent)
{
    LogMessage(LOG_POS, "Entering PostBuildRoom");
    CActorDungeon* owner = GetSession() ? GetSession()->GetDungeon(GetDungeon()) : nullptr;
    CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid || !m_pOriginCell)
        return;
    const bool loading = IsLoadingSave();
    // The bounds start inside out, so the first cell replaces them: cells (4, 7) and (6, 9) give x
    // from 4 to 6 and y from 7 to 9.
    int32_t minX = grid->GetWidth() - 1;
    int32_t minY = grid->GetHeight() - 1;
    int32_t maxX = 0;
    int32_t maxY = 0;
    constexpr uint8_t kNotZoned =
        CRoomFootprint::kAnyWall | CRoomFootprint::kUnvalidated | CRoomFootprint::kDoor;
    for (const CRoomCell& cell : m_footprint.GetCells())
    {
        int32_t x = 0;
        int32_t y = 0;
        if (!RotateOffset(*m_pOriginCell, cell.m_iX, cell.m_iY, x, y))
            continue;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        if (loading)
            continue;
        CNavCell& g = *grid->GetCellClamped(x, y);
        const uint8_t kind = cell.m_uKind;
        // The order of these tests decides cells with several kinds: opening comes after closing
        // and obstructing, so a cell marked both to close and to open ends up navigable.
        if (kind & CRoomFootprint::kCloseAfterBuild)
            g.m_uFlags = uint16_t(g.m_uFlags & ~Navigable);
        if (kind & CRoomFootprint::kObstructAfterBuild)
            g.m_uFlags = uint16_t((g.m_uFlags & ~Navigable) | Obstructed);
        if (kind & CRoomFootprint::kOpenAfterBuild)
            g.m_uFlags = uint16_t(g.m_uFlags | Navigable);
        if (kind & CRoomFootprint::kAnyWall)
            g.m_uFlags = uint16_t(g.m_uFlags | Wall);
        // Walls, doors and unvalidated cells stay out of the room's zone, and so do cells flagged
        // for a hall or a room door, which keep the zone they have.
        if (!(kind & kNotZoned) && !g.HasFlags(BuildHallValidated | BuildRoomDoor))
            grid->SetCellZone(g, int16_t(m_uRoomId));
    }
    SetDone(true);
    // Runs after the loop so that it sees the final flags. The upper bounds are passed one past
    // the last cell: 4 to 6 becomes 4 and 7.
    grid->UpdateWallDistance(minX, maxX + 1, minY, maxY + 1);
    if (Gfx::CGround* ground = owner->GetGround())
        ground->FlushDirtyChunks();
    // A room read from a save keeps its record's state: loading only shows it.
    if (CActorRoom* room = owner->GetRoom(m_uRoomId); room && !loading)
        room->Activate();
    else if (room && room->GetLevelNode())
        room->GetLevelNode()->SetVisible(true);
    if (recordEvent)
    {
        const char* name = NameOf(m_pPrefab);
        // The event identifies the room by a checksum of its name, or by 0 when there is no prefab
        // to name.
        const uint32_t key = name ? Common::Crc32String(name, 0xFFFFFFFFu) : 0;
        RecordGameEvent(*GetSession(), AchievementRoom, EAchType::BuildRoom, GetDungeon(), 1, key, 0);
    }
    LogMessage(LOG_POS, "PostBuildRoom ok");
}

// Reading and writing share this one sequence, so the order of the calls is the saved layout;
// moving, adding or removing one makes existing saves unreadable.
void CRoomBuildRequest::Serialize(ZorRenderer::Serializer s)
{
    CBuildRequest::Serialize(s);
    const CNavMap* grid = GetGrid();
    // The index passes through an unsigned copy, and a negative one survives the round trip: -1 is
    // stored as 4294967295 and converts back to -1.
    uint32_t roomIndex = uint32_t(m_iRoomIndex);
    s.SerializeUInt(&roomIndex);
    m_iRoomIndex = int32_t(roomIndex);
    s.SerializeInt(&m_iAngle);
    s.SerializeInt16(&m_uRoomId);
    s.SerializeArray(m_footprint.GetCells());
    s.SerializeFloat(&m_fRemainingBuildTime);
    s.SerializeFloat(&m_fLastGameTime);
    SerializeCellRefArray(grid, s, m_aRoomCells);
    SerializeCellRef(grid, s, m_pOriginCell);
    // Only the ghost's presence is saved, not its state. When reading, it is rebuilt below from
    // the angle, room index and origin read above.
    uint8_t hasGhost = m_pGhost ? 1 : 0;
    s.SerializeByte(&hasGhost);
    if (!s.IsReading() || s.HasFailed() || !hasGhost)
        return;
    // The ghost must exist before it can be turned, sized by SwitchToRoomIndex or moved. It ends
    // up hidden, and ShowGhost brings it back for the local player's dungeon.
    CreateGhost();
    TurnGhostToAngle();
    SwitchToRoomIndex(m_iRoomIndex);
    if (m_pOriginCell)
        MoveGhost(*m_pOriginCell);
    if (const CDataSheet_Room* sheet = GetSheet())
        ApplyGhostTexture(TextOf(sheet->DecalBuild), true);
    ShowGhost(false);
}
} // namespace Gnar
