// The trap: creation and placement, activation, setting off, its step and use-up, its cells,
// its destruction and its saved record.
#include "Src/Actors/Trap/ActorTrap.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameNotice.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeInterestPoint.h"
#include "Src/Level/LevelNodeParticle.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Level/TilesetEntry.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/BuildOrderDungeon.h"
#include "ZorRenderer/RenderThread.h"

namespace Gnar
{
namespace
{
// Runs a trap from placing its model in a dungeon to removing it. A new trap finds its sheet,
// places the prefab and shows the inactive look; Activate then creates the skills, enters the trap
// in the lists of its trigger cells and makes its script coroutine. TriggerTrapsOnCellChange reads
// those lists when a character changes cell and calls Trigger, which starts the script and the
// skills. Step advances that script and hands a spent trap to UseUp. Reading a save rebuilds model
// and cells from the saved sheet name, cell and angle, so Init and MakeRenderObject serve both
// ways.
constexpr float kPi = 3.14159265358979323846f;
constexpr const char* kSheetSuffix = ".trap";
constexpr const char* kOpacityParameter = "FORWARD_OPACITY";
// The shader of the materials whose steps a trap's activity switches.
const char* PainterShader()
{
    return Gfx::CRenderer::ShaderName(Gfx::CRenderer::EShaderName::PropsPainterFwd);
}
// The one sheet whose trap plays idle variants, and how many.
constexpr const char* kIdleVariantSheet = "TrollBreath.trap";
// Passed to SetIdleAnimationCount by MakeRenderObject; traps of other sheets pass 0.
constexpr uint8_t kIdleVariants = 2;

// The cell offsets beside a trap's cell that its type covers at the angle; false (and the
// assert) for an angle or type outside the tables. withOwn: the cell itself counts.
struct SCellOffsets
{
    // Six entries fit the largest case, the two rows of three cells of a DoubleWall. Add does not
    // check the bound, so a type that covers more cells needs larger arrays.
    int32_t m_aDx[6] = {};
    int32_t m_aDy[6] = {};
    int m_iCount = 0;
    // Kept apart from the offsets because visitors are told which cell is the trap's own, and
    // ClearBuildCells treats that one differently.
    bool m_bOwnCell = false;
    bool m_bSquare = false;

    void Add(int32_t dx, int32_t dy)
    {
        m_aDx[m_iCount] = dx;
        m_aDy[m_iCount] = dy;
        ++m_iCount;
    }
};

// Wall: its cell, then the two beside it across the wall's line; another angle asserts after
// the cell. DoubleWall: the six cells two away on either side (at 0 along x, else along y).
// Ground: its cell and the square around it (only when clearing TrapWall).
bool OffsetsOf(int32_t type, int32_t angle, bool clearing, SCellOffsets& offsets, bool& rotationFault)
{
    rotationFault = false;
    switch (type)
    {
    case TrapTypeWall:
        offsets.m_bOwnCell = true;
        if (angle == 0 || angle == 180)
        {
            offsets.Add(1, 0);
            offsets.Add(-1, 0);
        }
        else if (angle == 90 || angle == 270)
        {
            offsets.Add(0, 1);
            offsets.Add(0, -1);
        }
        else
            rotationFault = true;
        return true;
    case TrapTypeDoubleWall:
        // At angle 0 this gives (2,0), (2,1), (2,-1), (-2,0), (-2,1) and (-2,-1); at other angles
        // the two parts of each pair swap places.
        if (angle == 0)
            for (const int32_t dx : {2, -2})
                for (const int32_t dy : {0, 1, -1})
                    offsets.Add(dx, dy);
        else
            for (const int32_t dy : {2, -2})
                for (const int32_t dx : {0, 1, -1})
                    offsets.Add(dx, dy);
        return true;
    case TrapTypeGround:
        // With clearing false a Ground trap covers no cell at all, so RemoveDecorations visits
        // nothing for it.
        offsets.m_bOwnCell = clearing;
        offsets.m_bSquare = clearing;
        return true;
    // Known types without covered cells: true with empty offsets, so the caller carries on without
    // the assert below.
    case TrapTypeMobile:
    case TrapTypeWaypoint:
        return true;
    default:
        Common::ShowAssert("TrapType not in switch");
        return false;
    }
}

// Visits the cells a trap's type covers at the angle around the cell, as (x, y); nothing for
// a cell outside the grid or a type outside the table.
template <typename Visit>
void ForEachCoveredCell(const CNavMap& grid, int32_t type, int32_t cell, int32_t angle, bool clearing,
                        Visit visit)
{
    SCellOffsets offsets;
    bool rotationFault = false;
    if (!OffsetsOf(type, angle, clearing, offsets, rotationFault))
        return;
    const CNavCell* centre = grid.GetCell(cell);
    if (!centre)
        return;
    const int32_t x = centre->m_iX;
    const int32_t y = centre->m_iY;
    // The own cell is visited before the rotation assert, so a Wall at an unlisted angle still
    // handles the cell it stands on.
    if (offsets.m_bOwnCell)
        visit(x, y, true);
    if (rotationFault)
        Common::ShowAssert("Rotation not in switch");
    // These coordinates are not checked against the grid: a Wall at x = 0 and angle 0 also visits
    // x = -1. A visitor that turns them into an index has to check them first, as
    // RemoveDecorations does.
    for (int i = 0; i < offsets.m_iCount; ++i)
        visit(x + offsets.m_aDx[i], y + offsets.m_aDy[i], false);
    if (!offsets.m_bSquare)
        return;
    Common::TArray<CNavCell*> square;
    grid.GetCellsInSquare(1, square, x, y);
    for (const CNavCell* c : square)
        visit(c->m_iX, c->m_iY, false);
}

bool Contains(const Common::TArray<CActorTrap*>* list, CActorTrap* trap)
{
    // A cell without a trap list holds no trap, so null counts as not found.
    return list && list->Find(trap) >= 0;
}

ZorRenderer::RenderThread* RenderThreadOf()
{
    Gfx::CRenderer* renderer = CGame::GetInstance().GetRenderer();
    return renderer ? renderer->GetRenderThread() : nullptr;
}

// Shows or hides an effect: its link at once, its nodes through the render thread.
void ShowFx(Gfx::CFx& fx, bool shown)
{
    // This flag is also what ShowInactive and ShowActivated test to skip effects already in the
    // wanted state, so it has to change together with the link and the nodes.
    fx.m_bVisible = shown;
    fx.GetLink().SetHidden(!shown);
    if (ZorRenderer::RenderThread* thread = RenderThreadOf())
        thread->SetAllNodesVisibility(&fx.GetLink(), shown);
}

template <typename Visit> void ForEachParticle(const CLevelNodeElement* node, Visit visit)
{
    // Covers direct children alone. Comparing the type with kType first is what makes the
    // static_cast below valid.
    if (!node)
        return;
    const Common::TArray<CLevelNode*>& children = node->GetChildren();
    for (int32_t i = children.Count() - 1; i >= 0; --i)
        if (children[i] && children[i]->GetType() == CLevelNodeParticle::kType)
            visit(*static_cast<CLevelNodeParticle*>(children[i]));
}

// The render objects of the element's tiles, last child first.
template <typename Visit> void ForEachTileObject(const CLevelNodeElement* node, Visit visit)
{
    // The node is used without a null check, so callers test m_pLevelNode first. The extra one
    // keeps the size above zero for an element without children.
    CLevelNodeGroup::NodeList tiles(node->GetChildren().Count() + 1);
    node->CollectTiles(tiles);
    for (int i = 0; i < tiles.Count(); ++i)
    {
        const auto* tile = dynamic_cast<const CLevelNodeTile*>(tiles.GetAt(i));
        if (Gfx::CObject* object = tile ? tile->GetObject() : nullptr)
            visit(*object);
    }
}

bool IsGrey(const CLevelNode& node)
{
    // The name marks particles of the inactive look: ShowInactive leaves them running and
    // ShowActivated removes them.
    return std::strstr(node.GetName(), "grey") != nullptr;
}

bool IsWallType(int32_t type)
{
    // Decides how activity is shown: wall types switch the materials of their tiles, the other
    // types switch their particle effects.
    return type == TrapTypeWall || type == TrapTypeDoubleWall;
}
} // namespace

// Creation.

CActorTrap::CActorTrap(CActorSession& session) : m_session(session) {}

// Builds a trap that is placed but not yet activated: it has no skills, trigger cells or coroutine
// until Activate. With an unknown sheet it stops early and stays without sheet and model, which is
// why later methods test m_pSheet and m_pLevelNode.
CActorTrap::CActorTrap(CActorSession& session, uint16_t id, int8_t dungeon, int8_t owner,
                       const char* sheetName, int32_t cell, int32_t angle)
    : m_session(session), m_uId(id), m_iDungeon(dungeon), m_iOwner(owner), m_iCell(cell), m_iAngle(angle)
{
    m_pSheet = FindSheet(session, sheetName, m_szSheetName);
    if (!m_pSheet)
        return;
    // Uses of 0 on the sheet means unlimited: Trigger and Step then ignore this counter. Otherwise
    // the card modifier adds to it, so 3 uses with a modifier of 2 give 5.
    m_iRemainingUses = m_pSheet->Uses;
    // The dungeon the trap stands in decides, not its owner.
    if (dungeon >= 1 && dungeon <= session.GetPlayerCount())
        if (const CActorPlayerDungeon* standing = session.GetPlayerDungeon(dungeon))
            m_iRemainingUses += standing->GetEconomy().GetCardModifier(TrapMoreUses);
    // Init has to come first, because MakeRenderObject takes the tile from the level node that
    // Init places.
    Init();
    MakeRenderObject();
}

// Fills full with the complete sheet name and looks that up: "Spike" becomes "Spike.trap", while a
// name that already contains the suffix is taken as given. A null name counts as empty.
const CDataSheet_Trap* CActorTrap::FindSheet(CActorSession& session, const char* name,
                                             char (&full)[kSheetNameSize])
{
    std::memset(full, 0, sizeof(full));
    const char* given = name ? name : "";
    const int written = std::strstr(given, kSheetSuffix)
                            ? std::snprintf(full, sizeof(full), "%s", given)
                            : std::snprintf(full, sizeof(full), "%s%s", given, kSheetSuffix);
    // snprintf returns the length the whole text would need without its terminator, so a result
    // equal to the buffer size already means a cut name.
    if (written < 0 || written >= int(sizeof(full)))
        return nullptr; // a name that does not fit is no sheet's
    return Gnar::GetSheet<CDataSheet_Trap>(session.GetHost().GetSheets(), full);
}

// Places the model, applies visibility and the inactive look, and finds the camera cells. It runs
// from the constructor and when reading a save, and needs m_pSheet, m_szSheetName, the dungeon,
// the cell and the angle to be set before.
void CActorTrap::Init()
{
    CActorDungeon* dungeon = m_session.GetDungeon(m_iDungeon);
    CNavMap* grid = GetGrid();
    const CNavCell* cell = grid ? grid->GetCell(m_iCell) : nullptr;
    if (!dungeon || !cell)
        return;
    // The angle is stored in degrees and turned into radians about the z axis.
    const Common::Quaternion angle =
        Common::Quaternion::FromAxisAngle(float(m_iAngle) * kPi / 180.0f, {0.0f, 0.0f, 1.0f});
    const Common::Quaternion rotation = angle.Multiply(grid->GetOrientation());
    // The element's origin is set 50 units back on both axes from the cell's position, and this
    // offset turns with the trap. On an unrotated grid, angle 0 gives (-50, -50) and angle 90
    // gives (50, -50).
    const Common::Vector3 corner = rotation.RotateVector({-50.0f, -50.0f, 0.0f});
    const Common::Vector3 position = grid->GetCellPosition(*cell).ToVector3().Plus(corner);
    m_pLevelNode = CreateTrapLevelNode(m_session, m_iDungeon, m_szSheetName, rotation, position);
    if (!m_pLevelNode)
    {
        LogMessage(LOG_POS, "Trap %d: no element prefab %s, the trap has no model and no cells", m_uId,
                   m_szSheetName);
        return;
    }
    const int32_t visibility = m_pSheet->Visibility;
    const int8_t local = m_session.GetLocalDungeonIndex();
    const CActorDungeon* localDungeon = m_session.GetDungeon(local);
    // Visibility 2 shows the trap just to the player in whose dungeon it stands, 3 just to the
    // owner's team; other values hide it from nobody. The result depends on the local player, so
    // it must not influence lockstep state.
    if ((visibility == 2 && m_iDungeon != local) ||
        (visibility == 3 && (!localDungeon || GetOwnerTeam() != int8_t(localDungeon->GetTeam()))))
        m_pLevelNode->SetVisible(false);
    // The starting look is the inactive one even for a saved active trap; Serialize calls
    // ShowActivated after Init.
    ShowInactive();
    // If the prefab has several camera points, the last one visited wins. Either cell is -1 when
    // its position lies outside the grid.
    ForEachInterestCell(
        [this](int32_t kind, int32_t at, int32_t target)
        {
            if (kind != kInterestCamera)
                return;
            m_iCameraCell = at;
            m_iCameraTargetCell = target;
        });
}

// Copies the named prefab into the dungeon's level node. Returns null without a level, prefab,
// dungeon or dungeon node, and the trap then exists without a model.
CLevelNodeElement* CActorTrap::CreateTrapLevelNode(CActorSession& session, int8_t dungeon, const char* name,
                                                   const Common::Quaternion& rotation,
                                                   const Common::Vector3& position)
{
    CLevel* level = session.GetLevel();
    const CLevelNodeElement* prefab = level ? level->FindElementPrefab(name) : nullptr;
    CActorDungeon* owner = session.GetDungeon(dungeon);
    if (!prefab || !owner || !owner->GetLevelNode())
        return nullptr;
    // The flag has to cover both the copy and the placement. A return added between the two calls
    // would leave the level in placing mode.
    level->SetPlacingRoom(true);
    auto element =
        std::make_unique<CLevelNodeElement>(*prefab, owner->GetOctreeIndex(), CLevelNodeElement::kType);
    // Ownership of the copy passes on here; the trap keeps a plain pointer and later has the
    // parent node remove it in DeleteLevelNode.
    CLevelNodeElement* placed = PlaceElementInDungeon(*owner->GetLevelNode(), owner->GetGrid(),
                                                      std::move(element), NodeTransform{rotation, position});
    level->SetPlacingRoom(false);
    return placed;
}

void CActorTrap::MakeRenderObject()
{
    if (!m_pLevelNode)
        return;
    CLevelNodeGroup::NodeList tiles(m_pLevelNode->GetChildren().Count() + 1);
    m_pLevelNode->CollectTiles(tiles);
    // The first collected tile stands for the whole trap; further tiles get no animation player.
    const auto* tile = tiles.Count() > 0 ? dynamic_cast<const CLevelNodeTile*>(tiles.GetAt(0)) : nullptr;
    if (!tile)
        return;
    // Borrowed from the tile, so it is valid just as long as the level node; DeleteLevelNode
    // clears both pointers together.
    m_pRenderObject = tile->GetObject();
    const TilesetEntry* entry = tile->GetTilesetEntry();
    // A tile without animations keeps its render object but gets no player, so m_pAnim stays null
    // and UpdateAnimation does nothing.
    if (!m_pRenderObject || !entry || entry->m_iAnimCount <= 0)
        return;
    m_pAnim = std::make_unique<CPropAnim>();
    m_pAnim->SetObject(m_pRenderObject, m_pRenderObject);
    m_pAnim->SetIdleAnimationCount(std::strcmp(m_szSheetName, kIdleVariantSheet) == 0 ? kIdleVariants : 0);
}

void CActorTrap::NotifyCreated() const
{
    const int8_t local = m_session.GetLocalDungeonIndex();
    // Notifies just the local player, for a trap that is both owned by and standing in the local
    // dungeon and whose sheet limits its uses.
    if (m_iOwner != local || m_iDungeon != local || !m_pSheet || m_pSheet->Uses == 0)
        return;
    NoticeParams params;
    params.m_iValue = 1;
    params.m_iId = static_cast<int16_t>(m_uId);
    m_session.GetHost().DeliverNotice(NoticeLimitedTrapCreated, params);
}

// Looks.

void CActorTrap::ShowInactive()
{
    if (!m_pLevelNode || !m_pSheet)
        return;
    if (!IsWallType(GetType()))
    {
        ForEachParticle(m_pLevelNode,
                        [](CLevelNodeParticle& particle)
                        {
                            // Grey particles are passed over, so they remain visible while the
                            // trap is inactive.
                            Gfx::CFx* fx = IsGrey(particle) ? nullptr : particle.GetFx();
                            if (fx && fx->m_bVisible)
                                ShowFx(*fx, false);
                        });
        return;
    }
    ForEachTileObject(
        m_pLevelNode,
        [](Gfx::CObject& object)
        {
            // Transparency doubles as the mark of an object already switched: a second call skips
            // this block, and ShowActivated restores transparent objects alone.
            if (!object.IsTransparent() && !object.UsesArmyPainter() && !object.UsesUnifiedShaderAttach())
            {
                object.SetTransparent(true);
                object.GetOwnMaterial();
                object.SetRenderStepFlags(PainterShader(), kInactiveStepBits, kActiveStepBits);
            }
            if (object.UsesArmyPainter())
                Common::ShowAssert("You can't call this on an object using army painter");
            else if (object.UsesUnifiedShaderAttach())
                Common::ShowAssert("You can't call this on an object using unified shader attach");
            Gfx::CObject::SetMaterialFloat(&object, kInactiveOpacity, kOpacityParameter);
        });
}

// The counterpart of ShowInactive. Called by Activate, and by Serialize for a trap that was saved
// activated.
void CActorTrap::ShowActivated()
{
    if (!m_pLevelNode || !m_pSheet)
        return;
    if (!IsWallType(GetType()))
    {
        Gfx::CWorld* world = m_session.GetHost().GetGraphicsWorld();
        Gfx::CFxManager* manager = world ? world->GetFxManager() : nullptr;
        ForEachParticle(m_pLevelNode,
                        [manager](CLevelNodeParticle& particle)
                        {
                            if (IsGrey(particle))
                            {
                                // Grey effects are removed, not hidden, so a later ShowInactive
                                // would not bring them back.
                                if (manager)
                                    manager->RemoveFxById(particle.GetFxId(), kGreyFadeSeconds);
                                return;
                            }
                            Gfx::CFx* fx = particle.GetFx();
                            if (fx && !fx->m_bVisible)
                                ShowFx(*fx, true);
                        });
        return;
    }
    ForEachTileObject(m_pLevelNode,
                      [](Gfx::CObject& object)
                      {
                          if (!object.IsTransparent() || object.UsesArmyPainter() ||
                              object.UsesUnifiedShaderAttach())
                              return;
                          object.SetTransparent(false);
                          // The two step masks are swapped compared with ShowInactive, so this
                          // undoes exactly the switch made there.
                          object.SetRenderStepFlags(PainterShader(), kActiveStepBits, kInactiveStepBits);
                      });
}

// Activation and cells.

template <typename Visit> void CActorTrap::ForEachInterestCell(Visit visit) const
{
    // Calls visit with the kind, the cell and the target cell of each interest point in the model,
    // -1 standing for a position outside the grid. Without model or grid nothing is visited, so
    // visitors may use the grid unchecked. The points belong to the level node, so the destructor
    // has to call this before deleting it.
    const CNavMap* grid = GetGrid();
    if (!m_pLevelNode || !grid)
        return;
    CLevelNodeGroup::NodeList points(m_pLevelNode->GetChildren().Count() + 1);
    m_pLevelNode->CollectInterestPoints(points);
    for (int i = 0; i < points.Count(); ++i)
    {
        const auto* point = dynamic_cast<const CLevelNodeInterestPoint*>(points.GetAt(i));
        if (!point)
            continue;
        const Common::Vector3 position = point->GetPosition();
        const CNavCell* at = grid->PositionToCell(Common::FixedVector3::FromVector3(position));
        // The target is the point's position plus its effect offset, so it can lie in another cell
        // or outside the grid while the point itself is inside.
        const CNavCell* target = grid->PositionToCell(
            Common::FixedVector3::FromVector3(position.Plus(point->GetEffectPosition())));
        visit(point->GetInterest(), at ? grid->GetCellIndex(*at) : -1,
              target ? grid->GetCellIndex(*target) : -1);
    }
}

// Makes a placed trap live: look, skills, trigger cells, coroutine, achievement and decorations,
// with the flags set last. Until then Trigger asserts and returns.
void CActorTrap::Activate()
{
    if (m_bActivated)
    {
        // Once is enough: a second registration would set the trap off twice per entry and
        // orphan the running script.
        Common::ShowAssert("Trap already activated");
        return;
    }
    ShowActivated();
    if (m_pSheet)
        for (int i = 0; i < m_pSheet->Skills.Count(); ++i)
        {
            const CDataSheet_Skill* skill = m_pSheet->Skills.GetAt(i);
            if (!skill)
            {
                Common::ShowAssert("Pointer on Skill is NULL");
                continue;
            }
            // Owned by the trap and freed in DeleteSkills. Null entries of the sheet are skipped,
            // so the trap may hold fewer skills than the sheet lists.
            m_aSkills.Add(new CCharacterSkill(skill));
        }
    RegisterCells();
    m_pCoroutine = new CLuaCoroutine();
    // The checksum covers the full sheet name with its ".trap" ending, the same value
    // RecordTriggerStatistic reports.
    RecordGameEvent(m_session, AchievementCraft, EAchType::UseTrap, m_iDungeon, 1,
                    Common::Crc32String(m_szSheetName, 0xFFFFFFFFu), 0);
    RemoveDecorations(m_session, GetType(), m_iDungeon, m_iCell, m_iAngle);
    m_bActivated = true;
    m_bActive = true;
}

// Collects the cells from the model's interest points, for a fresh activation and after reading a
// save. The grid cells receive a plain pointer to this trap, which is why the destructor has to
// take it out again.
void CActorTrap::RegisterCells()
{
    CNavMap* grid = GetGrid();
    ForEachInterestCell(
        [this, grid](int32_t kind, int32_t at, int32_t)
        {
            if (kind == kInterestActivation && at >= 0)
            {
                grid->GetCells()[at].AddTrap(this);
                m_aTriggerCells.Add(at);
            }
            else if (kind == kInterestAction && at > 0)
                m_aActionCells.Add(at);
        });
}

void CActorTrap::RemoveDecorations(CActorSession& session, int32_t type, int8_t dungeon, int32_t cell,
                                   int32_t angle)
{
    // Valid player dungeons run from 1 to the player count; others have no decorations to remove
    // here.
    if (dungeon < 1 || dungeon > session.GetPlayerCount())
        return;
    const CActorDungeon* owner = session.GetDungeon(dungeon);
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    IBuildOrderDungeon* decorations = FindBuildOrderDungeon(&session, dungeon);
    if (!grid)
        return;
    ForEachCoveredCell(*grid, type, cell, angle, false,
                       [grid, decorations](int32_t x, int32_t y, bool)
                       {
                           // The check prevents hitting a wrong cell, not just an invalid one:
                           // with a width of 10, (10, 2) would give index 30, which is cell (0,
                           // 3).
                           if (decorations && grid->IsInside(x, y))
                               decorations->RemoveHallPropsAt(x + y * grid->GetWidth());
                       });
}

void CActorTrap::SetBuildCells(CActorSession& session, int32_t type, int8_t dungeon, int32_t cell,
                               int32_t angle)
{
    // OffsetsOf accepts these two types and yields no cells; here they are refused with an assert,
    // because they block no building cells.
    if (type == TrapTypeMobile || type == TrapTypeWaypoint)
    {
        Common::ShowAssert("TrapType not in switch");
        return;
    }
    const CActorDungeon* owner = session.GetDungeon(dungeon);
    CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid)
        return;
    // The square of a Ground trap, its own cell included, as when clearing.
    ForEachCoveredCell(*grid, type, cell, angle, true,
                       [grid](int32_t x, int32_t y, bool) { grid->SetCellFlags(x, y, TrapWall); });
}

void CActorTrap::ClearBuildCells(CActorSession& session, int32_t type, int8_t dungeon, int32_t cell,
                                 int32_t angle)
{
    // Clears TrapWall on the cells that SetBuildCells marks. Both pass true for clearing, and have
    // to agree on it, or a Ground trap would leave marked cells behind.
    const CActorDungeon* owner = session.GetDungeon(dungeon);
    CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid)
        return;
    ForEachCoveredCell(*grid, type, cell, angle, true,
                       [grid](int32_t x, int32_t y, bool own)
                       {
                           if (!own)
                           {
                               grid->ClearCellFlags(TrapWall, x, y);
                               return;
                           }
                           // The own cell comes from a successful GetCell lookup, so its index
                           // lies inside the grid.
                           CNavCell& c = grid->GetCells()[x + y * grid->GetWidth()];
                           c.m_uFlags = uint16_t(c.m_uFlags & ~TrapWall);
                       });
}

// Setting off.

void TriggerTrapsOnCellChange(const CNavCell* oldCell, const CNavCell& newCell, CActorCharacter& character)
{
    // Sets off traps on entry alone: a trap listed by both the old and the new cell is skipped, so
    // walking across a trap of several cells triggers it once. Without an old cell, each trap of
    // the new cell is triggered.
    const Common::TArray<CActorTrap*>* entered = newCell.GetTraps();
    if (!entered || entered->IsEmpty())
        return;
    const Common::TArray<CActorTrap*>* left = oldCell ? oldCell->GetTraps() : nullptr;
    // From a copy: a trap's script may change the lists.
    const Common::TArray<CActorTrap*> traps = *entered;
    for (CActorTrap* trap : traps)
        if (!Contains(left, trap))
            trap->Trigger(character);
}

// Checks whether this character may set the trap off, then starts the cooldown, spends a use,
// starts the script and applies the skills. A refused entry costs neither a use nor cooldown.
void CActorTrap::Trigger(CActorCharacter& character)
{
    if (!m_bActivated)
    {
        Common::ShowAssert("Trap must be activated");
        return;
    }
    // Unlike a trap that was not activated, an inactive one is an expected state and is passed
    // over without an assert.
    if (!m_bActive || !m_pSheet)
        return;
    const int32_t rule = m_pSheet->Targets;
    const int8_t team = GetOwnerTeam();
    bool counts = !character.IsGone();
    // Targets 2 accepts characters of other teams than the owner's, 3 just those whose parent
    // dungeon is the owner's, 4 the owner's team. Other values accept any character that is not
    // gone.
    if ((rule == 3 && character.GetParentDungeon() != m_iOwner) ||
        (rule == 4 && character.GetTeam() != team) || (rule == 2 && character.GetTeam() == team))
        counts = false;
    if (m_pSheet->Uses != 0 && m_iRemainingUses <= 0)
        counts = false;
    if (m_fRearmTimer > 0.0f || !counts)
        return;
    LogMessage(LOG_POS, "Character = %d, stepped on trap", character.GetId());
    // Timer and counter change before the script starts, so a script that leads back into Trigger
    // already meets the new values.
    m_fRearmTimer = m_pSheet->Cooldown;
    if (m_pSheet->Uses != 0)
        --m_iRemainingUses;
    const char* script = m_pSheet->TriggerFunction.Get();
    if (script && *script && m_pCoroutine)
    {
        // The script receives trap id, dungeon and character id in this order, so existing trap
        // scripts depend on it.
        CLuaParamsInts params;
        params.SetNumParams(3);
        params.SetParam(0, m_uId);
        params.SetParam(1, m_iDungeon);
        params.SetParam(2, character.GetId());
        m_pCoroutine->SetName(script);
        // The trap's one coroutine is used again for each trigger, and Step advances it from here
        // on.
        m_session.GetHost().StartScriptCoroutine(script, &params, m_pCoroutine);
    }
    for (const CCharacterSkill* skill : m_aSkills)
        skill->ApplyEffect(m_session, m_uId, character);
    RecordTriggerStatistic();
}

void CActorTrap::RecordTriggerStatistic() const
{
    int32_t kind = 0;
    switch (GetType())
    {
    case TrapTypeGround:
        kind = EAchType::TriggerGrTrap;
        break;
    case TrapTypeWall:
        kind = EAchType::TriggerWaTrap;
        break;
    case TrapTypeDoubleWall:
        kind = EAchType::TriggerDWTrap;
        break;
    // The remaining types have no statistic of their own.
    default:
        return;
    }
    ISessionHost& host = m_session.GetHost();
    // Counts just for the owner's own game, and not while a save is loading, so restored traps do
    // not add to the statistic.
    if (host.IsLoadingSave() || m_iOwner != m_session.GetLocalDungeonIndex())
        return;
    host.OnGameEvent(kind, 1, int32_t(Common::Crc32String(m_szSheetName, 0xFFFFFFFFu)), 0);
}

// Step and use-up.

void CActorTrap::Step(float stepMs)
{
    m_session.Trace("Trap::Step", m_uId);
    // The step is in milliseconds and the timer in seconds: a cooldown of 2 with steps of 50 ms
    // runs out after about 40 steps. It may end slightly below zero, which Trigger treats as
    // ready.
    if (m_fRearmTimer > 0.0f)
        m_fRearmTimer -= stepMs * 0.001f;
    // Without a coroutine the trap was not activated, so it has no script to advance and cannot be
    // used up.
    if (!m_pCoroutine)
        return;
    const bool running = m_pCoroutine->Update(&stepMs);
    // A trap without uses left waits for its script to end, so the last trigger can play out
    // before the trap is destroyed.
    if (!running && m_pSheet && m_pSheet->Uses != 0 && m_iRemainingUses == 0 && !m_bUsedUp)
        UseUp();
}

void CActorTrap::UseUp()
{
    // Keeps Step from calling UseUp again, which would pay the refund twice.
    m_bUsedUp = true;
    m_session.DestroyTrap(m_uId);
    if (m_iOwner < 1 || m_iOwner > m_session.GetPlayerCount())
        return;
    CActorPlayerDungeon* owner = m_session.GetPlayerDungeon(m_iOwner);
    if (!owner)
        return;
    // The refund goes to the trap's owner, whereas the extra uses in the constructor come from the
    // dungeon it stands in.
    CDungeonEconomy& economy = owner->GetEconomy();
    // Up to three quarters of the storehouses' room: above it the refund is negative.
    economy.StoreItem(economy.GetCardModifier(TrapReturn), ItemMaterial, false);
}

void CActorTrap::UpdateAnimation(float frameMs)
{
    m_session.Trace("Trap::UpdateAnimation", frameMs);
    if (m_pAnim)
        m_pAnim->Update();
}

int8_t CActorTrap::GetOwnerTeam() const
{
    const CActorDungeon* owner = m_session.GetDungeon(m_iOwner);
    // Without an owner dungeon the team is -1, so under target rule 2 a character of any other
    // team number counts as an opponent.
    return owner ? int8_t(owner->GetTeam()) : int8_t(-1);
}

CNavMap* CActorTrap::GetGrid() const
{
    // The grid of the dungeon the trap stands in, which need not be its owner's.
    const CActorDungeon* dungeon = m_session.GetDungeon(m_iDungeon);
    return dungeon ? dungeon->GetGrid() : nullptr;
}

int32_t CActorTrap::GetType() const
{
    return m_pSheet ? m_pSheet->TrapType : 0;
}

// Destruction.

CActorTrap::~CActorTrap()
{
    CNavMap* grid = GetGrid();
    // The cell is checked because a trap may have been created with one outside the grid. Without
    // a sheet there is no type to tell which cells it covers.
    if (m_pSheet && grid && m_iCell >= 0 && m_iCell < grid->GetCellCount())
        ClearBuildCells(m_session, GetType(), m_iDungeon, m_iCell, m_iAngle);
    // Has to run before DeleteLevelNode, which takes the interest points away. Taking the trap out
    // of the lists keeps TriggerTrapsOnCellChange from following a pointer to a deleted trap.
    ForEachInterestCell(
        [this, grid](int32_t, int32_t at, int32_t)
        {
            if (at < 0)
                return;
            CNavCell& cell = grid->GetCells()[at];
            cell.RemoveTrap(this);
            // A cell shared with another trap keeps its TrapWall flag until the last trap leaves
            // it.
            if (cell.HasNoTraps())
                grid->ClearCellFlags(TrapWall, cell.m_iX, cell.m_iY);
        });
    DeleteSkills();
    DeleteLevelNode();
    m_pAnim.reset();
    if (m_pCoroutine)
        m_pCoroutine->Clear();
    delete m_pCoroutine;
}

void CActorTrap::DeleteSkills()
{
    for (CCharacterSkill* skill : m_aSkills)
        delete skill;
    // Emptying the list lets this run twice, after a failed ReadSkills and again in the
    // destructor, without freeing a skill twice.
    m_aSkills.Clear();
}

void CActorTrap::DeleteLevelNode()
{
    CLevelNodeElement* node = m_pLevelNode;
    // Both pointers are cleared before the node is removed, so nothing reached from the removal
    // can find them through the trap.
    m_pLevelNode = nullptr;
    m_pRenderObject = nullptr;
    if (!node)
        return;
    auto* parent = dynamic_cast<CLevelNodeGroup*>(node->GetParent());
    // Type 0 stands for no parent group; removal happens just for rooms, elements and dungeons.
    const int32_t type = parent ? parent->GetType() : 0;
    if (type == CLevelNodeRoom::kType || type == CLevelNodeElement::kType || type == CLevelNodeDungeon::kType)
        parent->RemoveChild(node);
}

// Saved record.

CActorTrap* CActorTrap::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CActorTrap>(manager);
}

// Reads and writes with the same calls, so their order is the record's format. The level node and
// cells are not saved: reading checks the sheet name, cell and skills first and then builds them
// again.
void CActorTrap::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_uId);
    s.SerializeByte(&m_iDungeon);
    s.SerializeByte(&m_iOwner);
    s.SerializeInteger(&m_iCell);
    s.SerializeInteger(&m_iAngle);
    s.SerializeInteger(&m_iRemainingUses);
    s.SerializeFloat(&m_fRearmTimer);
    s.SerializeOwnedPointer(&m_pCoroutine);
    // Skill names come before the sheet they are checked against.
    Common::TArray<char> skillNames;
    if (!SerializeSkillNames(s, skillNames))
        return;
    uint8_t activated = m_bActivated ? 1 : 0;
    uint8_t active = m_bActive ? 1 : 0;
    s.SerializeByte(&activated);
    s.SerializeByte(&active);
    // Zero-filled after the terminator.
    char sheetName[kSheetNameSize] = {};
    std::snprintf(sheetName, sizeof(sheetName), "%s", m_szSheetName);
    s.SerializeChars(sheetName, kSheetNameSize);
    if (s.HasFailed())
        return;
    if (s.IsReading())
    {
        // The sheet has to be resolved first, because ReadSkills compares the skill count with
        // m_pSheet.
        if (!ReadSheetName(s, sheetName) || !ReadSkills(s, skillNames))
            return;
        m_bActivated = activated != 0;
        m_bActive = active != 0;
        Init();
        MakeRenderObject();
        // Activate is not used here: it would add the skills again, replace the coroutine just
        // read and report another trap use.
        if (m_bActivated)
        {
            ShowActivated();
            RegisterCells();
        }
    }
    // Whether this part exists depends on the model's tile, not on a saved flag, so when reading,
    // MakeRenderObject has to run before it to give the same answer as when writing.
    if (m_pAnim)
        m_pAnim->Serialize(m_pRenderObject, s);
}

bool CActorTrap::SerializeSkillNames(ZorRenderer::Serializer& s, Common::TArray<char>& names)
{
    int32_t count = m_aSkills.Count();
    s.SerializeInteger(&count);
    if (s.HasFailed())
        return false;
    // Checked before the loop, so a damaged count can neither skip the names nor make the loop
    // read far too many.
    if (s.IsReading() && (count < 0 || count > kMaxSavedSkills))
    {
        s.Fail("a trap's skill count is out of range");
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        char name[kSkillNameSize] = {};
        if (!s.IsReading())
        {
            const CDataSheet_Skill* sheet = m_aSkills[i]->GetSheet();
            std::snprintf(name, sizeof(name), "%s", sheet && sheet->GetName() ? sheet->GetName() : "");
        }
        s.SerializeChars(name, kSkillNameSize);
        if (s.HasFailed())
            return false;
        // ReadSkills uses each name as a C string inside one long array; without a terminator it
        // would run on into the next name.
        if (s.IsReading() && !std::memchr(name, 0, sizeof(name)))
        {
            s.Fail("a trap's skill name has no terminator");
            return false;
        }
        // The whole block is added, zeros included, so that name i starts at i * kSkillNameSize.
        for (const char c : name)
            names.Add(c);
    }
    return true;
}

bool CActorTrap::ReadSkills(ZorRenderer::Serializer& s, const Common::TArray<char>& names)
{
    const int32_t count = names.Count() / kSkillNameSize;
    // Fewer skills than the sheet lists is valid, since Activate skips null entries.
    if (count > m_pSheet->Skills.Count())
    {
        s.Fail("a trap holds more skills than its sheet lists");
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const auto* skill =
            Gnar::GetSheet<CDataSheet_Skill>(m_session.GetHost().GetSheets(), &names[i * kSkillNameSize]);
        if (!skill)
        {
            // All or nothing: skills already created from this record are dropped when a later
            // name is unknown.
            DeleteSkills();
            s.Fail("a trap's skill names no skill sheet");
            return false;
        }
        m_aSkills.Add(new CCharacterSkill(skill));
    }
    return true;
}

// Validates the saved name and the cell read before it, and sets m_pSheet and m_szSheetName just
// when all checks pass, so a refused record leaves both unchanged.
bool CActorTrap::ReadSheetName(ZorRenderer::Serializer& s, const char (&name)[kSheetNameSize])
{
    if (!std::memchr(name, 0, sizeof(name)))
    {
        s.Fail("a trap's sheet name has no terminator");
        return false;
    }
    const CActorDungeon* dungeon = m_session.GetDungeon(m_iDungeon);
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    if (!grid || m_iCell < 0 || m_iCell >= grid->GetCellCount())
    {
        s.Fail("a trap stands outside its dungeon's grid");
        return false;
    }
    char full[kSheetNameSize];
    const CDataSheet_Trap* sheet = FindSheet(m_session, name, full);
    // The saved name has to be the complete one: "Spike" would find the sheet "Spike.trap" but
    // differ from it, and is refused.
    if (!sheet || std::strcmp(full, name) != 0)
    {
        s.Fail("a trap names no trap sheet");
        return false;
    }
    m_pSheet = sheet;
    std::memcpy(m_szSheetName, full, sizeof(full));
    return true;
}
} // namespace Gnar
