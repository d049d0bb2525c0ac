// The dungeon prop: placement from its sheet, its states and hits, its moves and its record.
#include "Src/Actors/Dungeon/DungeonProps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_Prop.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSound.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeParticle.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Level/TilesetEntry.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/SaveManager/SaveManager.h"
#include "ZorRenderer/RenderThread.h"

namespace Gnar
{
namespace
{
constexpr float kPi = 3.14159265358979f;
// Distance in x and y from a cell's centre to the corner the element is placed on. CornerOffset
// turns it by the prop's angle, and Step takes it off again to find the cell under a moving prop,
// so both must use the same value.
constexpr float kCornerOffset = -50.0f;
// Level node types a prop's element may hang under: room, element, dungeon.
constexpr int32_t kRoomNodeType = 28;
constexpr int32_t kElementNodeType = 31;
constexpr int32_t kDungeonNodeType = 32;
const char* const kSheetSuffix = ".dungeonprop";

Gfx::CFxManager* FxManagerOf(ISessionHost& host)
{
    Gfx::CWorld* world = host.GetGraphicsWorld();
    return world ? world->GetFxManager() : nullptr;
}

bool IsShown(const Gfx::CObject* object)
{
    return object && !object->GetLink().IsHidden();
}

void SetShown(Gfx::CObject* object, bool shown)
{
    if (object)
        object->GetLink().SetHidden(!shown);
}

// The outline is read back from the material instead of a flag, so UpdateOutline writes the width
// only on objects that differ from m_bOutlined. A missing parameter counts as no outline.
bool IsOutlinedObject(const Gfx::CObject& object)
{
    const Gfx::CObject::SMaterialParameter* width = object.FindMaterialParameter("OUTLINE_WIDTH");
    return width && width->m_value.x > 0.0f;
}
} // namespace

// Moves position in a straight line and returns true once it is at target. Speed is in units per
// second and dt in milliseconds: speed 200 with dt 50 gives a step of 200 x 50 x 0.001 = 10 units.
bool MoveTowards(const Common::FixedVector3& target, Common::FixedVector3& position, float speed, float dt)
{
    if (position == target)
        return true;
    const Common::Vector3 d = target.Subtract(position).ToVector3();
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float step = speed * dt * 0.001f;
    // A step that reaches or passes the target lands on it exactly, so the equality test above
    // holds on the next call. It also catches a length of 0 before the division below, as long as
    // speed and dt are not negative.
    if (step >= length)
    {
        position = target;
        return true;
    }
    position = position.Add({Common::FixedVector3::FromWorld(d.x / length * step),
                             Common::FixedVector3::FromWorld(d.y / length * step),
                             Common::FixedVector3::FromWorld(d.z / length * step)});
    return false;
}

// Returns the signed part of the turn to make in this frame, by the shorter way round. From 3.0 to
// -3.0 the raw difference is -6.0, which becomes about 0.283 once a full turn is added.
float YawTurn(float currentYaw, float wantedYaw, float frameMs)
{
    float difference = wantedYaw - currentYaw;
    if (std::fabs(difference) > 4.0f * kPi)
        difference = std::remainder(difference, 2.0f * kPi); // far off: no long loop
    while (difference > kPi)
        difference -= 2.0f * kPi;
    while (difference < -kPi)
        difference += 2.0f * kPi;
    // The turn covers four times the difference per second, so it slows as it closes in: 16 ms
    // gives 0.064 of it. From 250 ms on the factor reaches 1, and the cap below keeps a long frame
    // from overshooting.
    const float turn = difference * (frameMs * 0.001f) * 4.0f;
    return std::fabs(turn) > std::fabs(difference) ? difference : turn;
}

// The same turn can come back as a positive angle about z pointing down, so the sign of the axis
// decides the sign of the yaw. For an axis other than z the result is the whole angle, not its yaw
// part.
float YawOf(const Common::Quaternion& rotation)
{
    float radians = 0.0f;
    Common::Vector3 axis;
    rotation.ToAxisAngle(radians, axis);
    return axis.z < 0.0f ? -radians : radians;
}

CDungeonProps::CDungeonProps(CActorSession& session) : m_session(session) {}

CDungeonProps::~CDungeonProps()
{
    // The sound is stopped first because the host was given the address of m_loopPosition, which
    // ends with this object.
    StopLoopSound();
    m_pAnim.reset();
    delete m_pMove;
    m_pMove = nullptr;
    if (m_pElement)
    {
        CLevelNode* parent = m_pElement->GetParent();
        const int32_t type = parent ? parent->GetType() : 0;
        // The parent is cast to a group only for these three node types. Under another parent, or
        // none, the pointer is just dropped, because the prop does not own the element.
        if (type == kRoomNodeType || type == kElementNodeType || type == kDungeonNodeType)
            static_cast<CLevelNodeGroup*>(parent)->RemoveChild(m_pElement);
        m_pElement = nullptr;
    }
    // Clears the trap walls around a ladder that goes away, except while a save is loading. It
    // still needs the sheet, dungeon index and cell, so those must not be reset earlier in the
    // destructor.
    if (IsHeroLadder() && !CSaveManager::IsLoadingNow())
        ClearLadderWalls();
}

CDungeonProps* CDungeonProps::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    CActorSession* session = CActorSession::GetReadOwner(manager);
    return session ? new CDungeonProps(*session) : nullptr;
}

const char* CDungeonProps::GetName() const
{
    return m_pSheet ? m_pSheet->GetName() : "";
}

bool CDungeonProps::IsHeroLadder() const
{
    return m_pSheet && std::strcmp(m_pSheet->GetName(), kHeroLadder) == 0;
}

CActorDungeon* CDungeonProps::Dungeon() const
{
    // While a dungeon is being read it wins over the session's dungeon of the same index, so a
    // prop restored with it is placed there. An index of -1 goes to the session as 255.
    CActorDungeon* reading = m_session.GetDungeonBeingRead();
    if (reading && reading->GetIndex() == m_iDungeon)
        return reading;
    return m_session.GetDungeon(static_cast<uint8_t>(m_iDungeon));
}

bool CDungeonProps::Init(uint16_t id, int8_t dungeon, int32_t cell, int32_t angle, const char* name)
{
    char sheetName[CDataSheet::kNameCapacity] = {};
    std::snprintf(sheetName, sizeof(sheetName), "%s%s", name ? name : "", kSheetSuffix);
    m_pSheet = Gnar::GetSheet<CDataSheet_Prop>(m_session.GetHost().GetSheets(), sheetName);
    if (!m_pSheet)
    {
        Common::ShowAssert("Trying to create a prop that does not exist!");
        LogMessage(LOG_POS, "prop %s does not exist", sheetName);
        return false;
    }
    m_uId = id;
    m_iAngle = angle;
    m_iDungeon = dungeon;
    m_iCell = cell;
    Create();
    return true;
}

Common::Vector3 CDungeonProps::CornerOffset() const
{
    const float radians = static_cast<float>(m_iAngle) * kPi / 180.0f;
    const Common::Quaternion turn = Common::Quaternion::FromAxisAngle(radians, {0.0f, 0.0f, 1.0f});
    return turn.RotateVector({kCornerOffset, kCornerOffset, 0.0f});
}

Common::FixedVector3 CDungeonProps::GetCellCentre(int32_t dungeon, int32_t cell) const
{
    // The prop's own index goes through Dungeon(), which also finds a dungeon still being read;
    // another index is asked of the session only. A missing grid or a cell off it gives the
    // origin, not an error.
    const CActorDungeon* owner =
        dungeon == m_iDungeon ? Dungeon() : m_session.GetDungeon(static_cast<uint8_t>(dungeon));
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
        return {};
    return grid->GetCellPosition(*grid->GetCell(cell));
}

Common::FixedVector3 CDungeonProps::GetCellPosition(int32_t dungeon, int32_t cell) const
{
    return Common::AddOffsetToPosition(GetCellCentre(dungeon, cell), CornerOffset());
}

void CDungeonProps::Create(bool restoring)
{
    const float radians = static_cast<float>(m_iAngle) * kPi / 180.0f;
    const Common::Quaternion rotation = Common::Quaternion::FromAxisAngle(radians, {0.0f, 0.0f, 1.0f});
    const Common::Vector3 position = GetCellPosition(m_iDungeon, m_iCell).ToVector3();
    CActorDungeon* dungeon = Dungeon();
    if (m_pSheet && dungeon && dungeon->GetLevelNode())
        m_pElement =
            PlaceElementInDungeon(*dungeon->GetLevelNode(), dungeon->GetGrid(),
                                  CreateElement(dungeon->GetOctreeIndex(), m_pSheet->ModelFile.Get()),
                                  NodeTransform{rotation, position});
    CollectStateObjects();
    if (m_pSheet && m_pSheet->PropKind == kDestructibleKind)
    {
        // Damage states replace one another, so only the current state's object stays shown; other
        // kinds keep the visibility they were placed with. When restoring, the health already read
        // must not be overwritten by the sheet's.
        m_bDestructible = true;
        if (!restoring)
            m_iHealth = m_pSheet->HitPoints;
        for (int32_t i = 0; i < m_aObjects.Count(); ++i)
            if (i != m_iState)
                SetShown(m_aObjects[i], false);
    }
    if (m_pElement)
        m_aInterestLinks = m_pElement->GetInterestLinks();
    SetActive(m_bActive);
}

void CDungeonProps::CollectStateObjects()
{
    // Keeps m_tiles, m_aObjects and m_aAttached parallel: index i means state i in each of them.
    // GetStateObject and FollowMain depend on this.
    m_aObjects.RemoveAll();
    m_tiles.Clear();
    if (!m_pElement)
        return;
    m_pElement->CollectTiles(m_tiles);
    for (int32_t i = 0; i < m_tiles.Count(); ++i)
    {
        // A node that is no tile, or a tile without an object, still adds a null entry. Leaving it
        // out would shift the later states to wrong indices.
        const auto* tile = dynamic_cast<const CLevelNodeTile*>(m_tiles.GetAt(i));
        Gfx::CObject* object = tile ? tile->GetObject() : nullptr;
        m_aObjects.Add(object);
        Gfx::CObject::SetMaterialVec3(object, {0.0f, 1.0f, 0.0f}, "OUTLINE_COLOR");
        const TilesetEntry* entry = tile ? tile->GetTilesetEntry() : nullptr;
        if (!entry || entry->m_iAnimCount <= 0)
            continue;
        if (m_pAnim)
            Common::ShowAssert("Only one object can be animated");
        m_pAnim = std::make_unique<CPropAnim>();
        m_pAnim->SetObject(object,
                           object ? static_cast<const void*>(object) : static_cast<const void*>(tile));
    }
    m_aAttached.RemoveAll();
    for (int32_t i = 0; i < m_aObjects.Count(); ++i)
        m_aAttached.Add(0);
}

void CDungeonProps::SetActive(bool active)
{
    m_bActive = active;
    for (Gfx::CObject* object : m_aObjects)
        if (object && object->HasActiveLook() && object->IsPainterActive() != active)
            object->SetPainterActive(active);
}

void CDungeonProps::Show(bool show)
{
    if (m_pElement)
        m_pElement->CLevelNode::SetVisible(false);
    if (m_iState >= 0 && m_iState < m_aObjects.Count())
        SetShown(m_aObjects[m_iState], show);
}

void CDungeonProps::SetState(int32_t state)
{
    for (Gfx::CObject* object : m_aObjects)
        SetShown(object, false);
    m_iState = state;
    if (state >= 0 && state < m_aObjects.Count())
        SetShown(m_aObjects[state], true);
}

Gfx::CObject* CDungeonProps::GetStateObject() const
{
    // m_tiles and m_aObjects have the same length, so this check also covers the index below. The
    // result can still be null for a state whose tile has no object.
    if (m_iState < 0 || m_iState >= m_tiles.Count())
    {
        Common::ShowAssert("Position out of Max Range");
        return nullptr;
    }
    return m_aObjects[m_iState];
}

int32_t CDungeonProps::GetVisibleState() const
{
    for (int32_t i = 0; i < m_aObjects.Count(); ++i)
        if (IsShown(m_aObjects[i]))
            return i;
    return -1;
}

void CDungeonProps::AttachStateToMain(int32_t state, bool attach)
{
    if (m_aObjects.Count() == 0)
    {
        Common::ShowAssert("Trying to access an empty array");
        return;
    }
    if (state < 0 || state >= m_aObjects.Count())
        return;
    m_aAttached[state] = attach ? 1 : 0;
}

bool CDungeonProps::IsAttached(int32_t state) const
{
    return state >= 0 && state < m_aAttached.Count() && m_aAttached[state] != 0;
}

void CDungeonProps::SetCell(int32_t dungeon, int32_t cell)
{
    if (!m_pElement)
        return;
    // The dungeon argument only selects the grid for the position. m_iDungeon keeps its value, so
    // a change of dungeon also needs SetDungeon.
    m_pElement->SetPosition(GetCellPosition(dungeon, cell).ToVector3());
    m_iCell = cell;
}

void CDungeonProps::MoveToCell(int32_t cell, float speed, bool orient)
{
    if (!m_pMove)
        m_pMove = new CPropMove<CLevelNodeElement>();
    // The path runs between corner points and starts at the corner of m_iCell, which Step keeps
    // current during an earlier move. A move object that already exists is started again.
    m_pMove->Start(speed, 0, 0, GetCellPosition(m_iDungeon, m_iCell), GetCellPosition(m_iDungeon, cell),
                   orient, m_pElement);
    m_iTargetCell = cell;
}

void CDungeonProps::Hit(int32_t damage, uint16_t attacker)
{
    if (!m_bDestructible || !m_bActive)
        return;
    const int32_t old = m_iHealth;
    // A health read from a save or a script's damage may lie anywhere in the range: the result
    // stays at its ends.
    m_iHealth = static_cast<int32_t>(std::clamp<int64_t>(int64_t{old} - damage, INT32_MIN, INT32_MAX));
    const int32_t last = m_aObjects.Count() - 1;
    // With 100 hit points and 5 objects, last is 4 and step is 25, so states 4, 3, 2 and 1 have
    // the thresholds 0, 25, 50 and 75. A hit of 60 from full health leaves 40: 0 and 25 are not
    // reached but 50 is, so state 2 is shown. With fewer than two objects the divisor stays 1 and
    // the loop does not run.
    const int32_t step = m_pSheet->HitPoints / std::max(last, 1);
    // Thresholds 0, step, 2 x step ... belong to states last, last - 1 ... down to 1; the
    // lowest one crossed wins.
    for (int32_t state = last, threshold = 0; state >= 1; --state, threshold += step)
    {
        // The old health must lie above the threshold, so a state already passed is not entered
        // again on the way down. In the same example a hit of 10 at health 40 leaves 30, crosses
        // nothing and plays no effects.
        if (old > threshold && threshold >= m_iHealth)
        {
            SetState(state);
            PlayHitEffects();
            break;
        }
    }
    if (m_iHealth > 0)
        return;
    // With the flag cleared the guard at the top turns away later hits, so the script gets its
    // notice once unless the prop is made active again. It is cleared before the call, so a hit
    // made from that script is turned away too.
    m_bActive = false;
    TLuaParams<int32_t, int32_t, int32_t> params(m_iDungeon, m_uId, attacker);
    m_session.GetHost().CallScript(kDestructedNotice, &params);
}

void CDungeonProps::PlayHitEffects() const
{
    const CActorDungeon* dungeon = Dungeon();
    const int32_t octree = dungeon ? dungeon->GetOctreeIndex() : -1;
    const Common::FixedVector3 centre = GetCellCentre(m_iDungeon, m_iCell);
    const auto* fx = Gnar::GetSheet<CDataSheet_FX>(m_session.GetHost().GetSheets(), kHitFx);
    if (!fx)
        Common::ShowAssert("FX is not referenced in DataBase");
    else if (Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost()))
    {
        Gfx::CFxDesc desc;
        desc.m_iOctree = octree;
        desc.m_offset = centre.ToVector3();
        desc.m_offset.z += kHitFxHeight;
        Gfx::AddFx(fx->File.Get(), manager, nullptr, desc);
    }
    m_session.GetHost().PlayCharacterSound(kHitSound, octree, centre);
}

void CDungeonProps::SetZoneNavigable(int32_t value)
{
    const CActorDungeon* dungeon = Dungeon();
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    if (grid && m_iCell >= 0 && m_iCell < grid->GetCellCount())
    {
        // The switch works on the whole zone of the cell, so the zone's other cells open or close
        // with it.
        const CNavCell* cell = grid->GetCell(m_iCell);
        // Zone 0, the halls outside the rooms, closes like any other.
        const bool known = cell->m_iZone >= 0 && cell->m_iZone < grid->GetZoneCount();
        if (CNavZone* zone = known ? grid->GetZone(cell->m_iZone) : nullptr)
            zone->m_bOpen = value != 0;
    }
    m_iZoneNavigable = value;
}

void CDungeonProps::SetFxRadius(float radius)
{
    if (!m_pElement)
        return;
    Gfx::CRenderer* renderer = CGame::GetInstance().GetRenderer();
    ZorRenderer::RenderThread* thread = renderer ? renderer->GetRenderThread() : nullptr;
    const Common::TArray<CLevelNode*>& children = m_pElement->GetChildren();
    for (int32_t i = children.Count() - 1; i >= 0; --i)
    {
        // The type check is what makes the cast below valid. Only direct children of the element
        // are looked at, and without a render thread no radius is changed.
        if (children[i]->GetType() != CLevelNodeParticle::kType)
            continue;
        Gfx::CFx* fx = static_cast<const CLevelNodeParticle*>(children[i])->GetFx();
        if (fx && fx->m_pObject && thread)
            thread->ChangeLinkRadius(&fx->GetLink(), radius);
    }
}

void CDungeonProps::SetPaintColour(const Common::Vector3& colour)
{
    for (Gfx::CObject* object : m_aObjects)
        Gfx::CObject::SetMaterialVec3(object, colour, "PAINTCOLOR10");
}

void CDungeonProps::StopLoopSound()
{
    if (m_iLoopSound < 0)
        return;
    m_session.GetHost().StopSound(m_iLoopSound);
    m_iLoopSound = -1;
}

void CDungeonProps::PlayLoopSound(const char* name)
{
    StopLoopSound();
    const uint32_t id = CGameSound::GetSoundId(name);
    const Gfx::CObject* object =
        m_iState >= 0 && m_iState < m_aObjects.Count() ? m_aObjects[m_iState] : nullptr;
    // The sound sits at the current state's object, or at the cell's centre without one. The host
    // gets the address of a member and not of a local, so the position outlives this call.
    m_loopPosition = object ? object->GetLink().GetPosition() : GetCellCentre(m_iDungeon, m_iCell);
    const CActorDungeon* dungeon = Dungeon();
    m_iLoopSound =
        m_session.GetHost().PlayLoopSound(id, dungeon ? dungeon->GetOctreeIndex() : -1, &m_loopPosition);
    m_uPlayingSoundId = m_iLoopSound >= 0 ? id : 0;
}

void CDungeonProps::StartLoopSound()
{
    if (m_uLoopSoundId == 0)
        return;
    const Gfx::CObject* object =
        m_iState >= 0 && m_iState < m_aObjects.Count() ? m_aObjects[m_iState] : nullptr;
    m_loopPosition = object ? object->GetLink().GetPosition() : GetCellCentre(m_iDungeon, m_iCell);
    const CActorDungeon* dungeon = Dungeon();
    m_iLoopSound = m_session.GetHost().PlayLoopSound(m_uLoopSoundId, dungeon ? dungeon->GetOctreeIndex() : -1,
                                                     &m_loopPosition);
    m_uPlayingSoundId = m_iLoopSound >= 0 ? m_uLoopSoundId : 0;
    m_uLoopSoundId = 0;
}

int32_t CDungeonProps::GetInterestCell(int32_t index) const
{
    return index >= 0 && index < m_aInterestLinks.Count() ? m_aInterestLinks[index].m_iCell : 0;
}

void CDungeonProps::ClearLadderWalls()
{
    CActorDungeon* dungeon = Dungeon();
    CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    if (!grid || m_iCell < 0 || m_iCell >= grid->GetCellCount())
        return;
    // Cells are numbered row by row. With a width of 40, cell 85 is x 5, y 2, and a radius of 2
    // clears the flag on the 5 x 5 block from (3, 0) to (7, 4).
    const int32_t x = m_iCell % grid->GetWidth();
    const int32_t y = m_iCell / grid->GetWidth();
    for (int32_t dy = -kLadderRadius; dy <= kLadderRadius; ++dy)
        for (int32_t dx = -kLadderRadius; dx <= kLadderRadius; ++dx)
            grid->ClearCellFlags(TrapWall, x + dx, y + dy);
}

bool CDungeonProps::StopMove()
{
    if (!m_pMove)
        return false;
    m_pMove->Stop();
    return true;
}

void CDungeonProps::ResetHealth()
{
    m_iHealth = m_pSheet ? m_pSheet->HitPoints : 0;
}

void CDungeonProps::Step(float stepMs)
{
    if (!m_pMove)
        return;
    m_pMove->Step(stepMs);
    const CActorDungeon* dungeon = Dungeon();
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    if (grid)
    {
        // The move carries the corner point, so the turned offset is taken off to get back to the
        // point the cell is measured from. Where no cell is found, m_iCell keeps the last one.
        const Common::FixedVector3 under = m_pMove->GetPosition().SubtractVector3(CornerOffset());
        if (const CNavCell* cell = grid->PositionToCell(under))
            m_iCell = grid->GetCellIndex(*cell);
    }
    if (m_pMove->IsFinished())
    {
        delete m_pMove;
        m_pMove = nullptr;
    }
}

void CDungeonProps::Update(float frameMs)
{
    if (m_pAnim)
        m_pAnim->Update();
    if (m_pMove)
        m_pMove->Update(frameMs);
    FollowMain();
    UpdateOutline();
}

void CDungeonProps::FollowMain()
{
    if (m_aObjects.Count() == 0 || !m_aObjects[m_aObjects.Count() - 1])
        return;
    const ZorRenderer::Link& main = m_aObjects[m_aObjects.Count() - 1]->GetLink();
    // The last object is the main one and is left out, since it cannot follow itself. With 4
    // objects, index 3 leads and 0 to 2 copy its position and rotation when attached.
    for (int32_t i = 0; i + 1 < m_aObjects.Count(); ++i)
        if (m_aAttached[i] && m_aObjects[i])
        {
            m_aObjects[i]->GetLink().SetPosition(main.GetPosition());
            m_aObjects[i]->GetLink().SetRotation(main.GetRotation());
        }
}

void CDungeonProps::UpdateOutline()
{
    for (Gfx::CObject* object : m_aObjects)
        if (object && IsOutlinedObject(*object) != m_bOutlined)
            Gfx::CObject::SetMaterialFloat(object, m_bOutlined ? kOutlineWidth : 0.0f, "OUTLINE_WIDTH");
}

bool CDungeonProps::ReadChecks(ZorRenderer::Serializer& s, const char* name)
{
    // The field comes from the stream, so its terminator is looked for before the name is used as
    // a string.
    if (std::memchr(name, '\0', kSavedNameSize) == nullptr)
    {
        s.Fail("a prop's sheet name does not end inside its field");
        return false;
    }
    m_pSheet = Gnar::GetSheet<CDataSheet_Prop>(m_session.GetHost().GetSheets(), name);
    if (!m_pSheet)
    {
        s.Fail("a prop names no prop sheet");
        return false;
    }
    const CActorDungeon* reading = m_session.GetDungeonBeingRead();
    // Checked before Dungeon(), which would otherwise look the foreign index up in the session and
    // tie the prop to another dungeon.
    if (reading && reading->GetIndex() != m_iDungeon)
    {
        s.Fail("a prop's dungeon is not the dungeon it is saved in");
        return false;
    }
    const CActorDungeon* dungeon = Dungeon();
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    if (!dungeon)
    {
        s.Fail("a prop stands in no dungeon");
        return false;
    }
    if (grid && (m_iCell < 0 || m_iCell >= grid->GetCellCount()))
    {
        s.Fail("a prop stands on a cell off its dungeon's grid");
        return false;
    }
    return true;
}

void CDungeonProps::SerializeVisibility(ZorRenderer::Serializer& s)
{
    // No count is stored: reading takes one byte for each object Create has made, so an element
    // with another number of tiles would shift whatever follows in the stream. A 0 hides the
    // object, and a 1 leaves it as Create left it.
    for (int32_t i = 0; i < m_aObjects.Count() && !s.HasFailed(); ++i)
    {
        uint8_t visible = IsShown(m_aObjects[i]) ? 1 : 0;
        s.SerializeByte(&visible);
        if (s.IsReading() && !visible)
            SetShown(m_aObjects[i], false);
    }
}

void CDungeonProps::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    s.SerializeInt16(&m_uId);
    s.SerializeByte(&m_iDungeon);
    s.SerializeInteger(&m_iCell);
    s.SerializeBool(&m_bActive);
    s.SerializeInteger(&m_iAngle);
    // Saved as 0 or 1 only, so a value such as 7 comes back as 1.
    uint8_t navigable = m_iZoneNavigable != 0 ? 1 : 0;
    s.SerializeByte(&navigable);
    s.SerializeInteger(&m_iState);
    s.SerializeInteger(&m_iHealth);
    char name[kSavedNameSize] = {};
    if (!reading)
        std::snprintf(name, sizeof(name), "%s", GetName());
    s.SerializeChars(name, kSavedNameSize);
    s.SerializeBool(&m_bDestructible);
    if (s.HasFailed())
        return;
    if (reading)
    {
        m_iZoneNavigable = navigable;
        if (!ReadChecks(s, name))
            return;
        const bool destructible = m_bDestructible;
        // Create raises m_bDestructible for a destructible sheet, so the saved value is put back
        // after it. It has to run before the state check, the animation and the visibility bytes,
        // which need the objects.
        Create(true);
        m_bDestructible = destructible;
        if (m_iState < 0 || (m_aObjects.Count() > 0 && m_iState >= m_aObjects.Count()))
        {
            s.Fail("a prop shows a state it has no object for");
            return;
        }
    }
    if (m_pAnim)
        m_pAnim->Serialize(m_aObjects.Count() > 0 ? m_aObjects[0] : nullptr, s);
    {
        ZorRenderer::Serializer scope = s; // the move's record follows its reference
        scope.SerializeOwnedPointer(&m_pMove);
        // A failed read frees the objects it made, so the prop lets go of the move first; its
        // destructor would otherwise delete the move a second time.
        if (reading)
            s.AddUndo(this, [](void* prop) { static_cast<CDungeonProps*>(prop)->m_pMove = nullptr; });
    }
    if (s.HasFailed())
        return;
    // The element was made anew by Create, so the restored move has to be pointed at it.
    if (reading && m_pMove)
        m_pMove->Rebind(m_pElement);
    if (reading && m_iZoneNavigable == 0)
        SetZoneNavigable(0);
    // A playing sound is saved by its id, otherwise the pending id is, so a save made between a
    // load and StartLoopSound keeps the sound. Reading only stores the id and plays nothing.
    uint32_t soundId = m_iLoopSound >= 0 ? m_uPlayingSoundId : m_uLoopSoundId;
    s.SerializeUInt(&soundId);
    if (reading)
        m_uLoopSoundId = soundId;
    SerializeVisibility(s);
}
} // namespace Gnar
