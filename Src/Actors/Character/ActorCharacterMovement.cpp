// A unit's movement and facing: the steering that turns its movement wish into the step
// velocity (simulation: only the step's time reaches it), the logical position with its cell
// and zone, and the displayed position and facing that follow it frame by frame (presentation:
// nothing of it is read back by the rules).
#include <cmath>
#include <numbers>

#include "Common/Assert.h"
#include "Common/Math/Matrix4.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Scalar.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
// One simulation step. m_renderVelocity holds the offset of a whole step, so UpdateMovement
// divides the frame time by this to get the share to show.
constexpr float kStepSeconds = 0.05f;
// Serves as a distance in world units and, through IsNear, as a tolerance on cosines.
constexpr float kNear = 0.0001f;
// A turn always lasts a quarter of a second.
constexpr float kTurnsPerSecond = 4.0f;
constexpr const char* kCellEnteredNotice = "DeliverNoticeCellEntered";
// Highlights of the selection: the unit's own (2, 8) and its squad mates' (64, 128).
constexpr uint8_t kOwnSelection = 2 | 8;
constexpr uint8_t kMateSelection = 64 | 128;
constexpr const char* kAngleError =
    "Angle error, This can happen if you set a direction (cell) which is the same you're standing on";

// The horizontal offset from a position to a target, in world units.
Common::Vector3 FlatOffset(const Common::FixedVector3& from, const Common::FixedVector3& to)
{
    // The subtraction is done in fixed point and only the difference becomes float, so a position
    // far from the origin costs the offset no precision.
    Common::Vector3 offset = to.Subtract(from).ToVector3();
    offset.z = 0.0f;
    return offset;
}

bool IsNear(float a, float b)
{
    return std::fabs(a - b) <= kNear;
}

// The normalised horizontal direction (x, y), unless it is none or the one already wanted.
bool IsNewDirection(float x, float y, const Common::Vector3& wanted, Common::Vector3& direction)
{
    // A zero vector has no direction and is turned away before Normalize would divide by its
    // length.
    if (x == 0.0f && y == 0.0f)
        return false;
    direction = {x, y, 0.0f};
    direction.Normalize();
    // The comparison is exact. A repeat of the same wish is reported as nothing new, so the
    // callers do not restart a turn that is already running.
    return !(direction == wanted);
}
} // namespace

float CActorCharacter::GetSpeed() const
{
    const int32_t modifier = m_pCombatStats ? m_pCombatStats->GetSpeedModifier() : 0;
    // The modifier is in percent: a base speed of 200 with a modifier of -25 gives 200 * 75 / 100
    // = 150. The sum is made in 64 bits so that a large modifier cannot overflow it.
    return m_kData.m_fSpeed * static_cast<float>(int64_t(100) + modifier) / 100.0f;
}

float CActorCharacter::GetSteeringSpeed() const
{
    // A unit without a squad leaves here, because GetSquad is meant for units that hold a squad
    // id.
    if (m_iCurrentSquadId < 0)
        return GetSpeed();
    // GetSquad shows "m_iCurrentSquadId is not -1 but no squad?" for a slot without a squad.
    const CActorSquad* squad = GetSquad();
    return squad ? squad->GetSpeed() : GetSpeed();
}

// Adds this step's contribution to m_stepVelocity instead of replacing it. There are three cases:
// a unit that is not moving only takes its push, one that must centre heads for the middle of its
// own cell, and any other heads for m_iTargetCell. The last two also pass their heading to
// SetDirection.
void CActorCharacter::Steer(float stepMs)
{
    const CNavMap* grid = GetGrid();
    if (!HasStatus(ECharacterStatus::Moving))
    {
        m_stepVelocity = m_stepVelocity + m_push;
        return;
    }
    if (!grid)
        return;
    const float seconds = stepMs * 0.001f;
    const float speed = GetSteeringSpeed();
    if (HasStatus(ECharacterStatus::MustCenter))
    {
        if (!m_pCell)
            return;
        const Common::Vector3 offset = FlatOffset(m_position, grid->GetCellPosition(*m_pCell));
        const float d = offset.Length();
        // Already on the centre: dividing by so small a distance would give a meaningless
        // direction.
        if (d <= kNear)
            return;
        m_stepVelocity = m_stepVelocity + offset * (1.0f / d) * speed;
        const Common::Vector3 move = m_stepVelocity * seconds;
        // With 5 units left, a speed of 200 and a 50 ms step, the move is 10 long and the ratio 2.
        // Halving the velocity makes the step exactly 5. The example takes a velocity that was
        // zero before.
        const float ratio = move.Length() / d;
        // A step that would pass the centre ends on it.
        if (ratio > 1.0f)
            m_stepVelocity = m_stepVelocity * (1.0f / ratio);
        // The move was measured before the velocity was cut down, which does not matter here:
        // SetDirection normalises it and uses only its heading.
        SetDirection(move.x, move.y);
        return;
    }
    // The index is checked against this grid before it is used, so a negative or too large target
    // gives null and the unit adds no velocity.
    const CNavCell* target = m_iTargetCell >= 0 && m_iTargetCell < grid->GetCellCount()
                                 ? &grid->GetCells()[m_iTargetCell]
                                 : nullptr;
    if (!target)
        return;
    // Unlike the centring case this offset keeps its height, so part of the speed may go into z.
    // The facing below still takes x and y alone.
    const Common::Vector3 offset = grid->GetCellPosition(*target).Subtract(m_position).ToVector3();
    const float d = offset.Length();
    if (d <= kNear)
        return;
    Common::Vector3 direction = offset * (1.0f / d);
    direction.Normalize();
    m_stepVelocity = m_stepVelocity + m_push;
    m_stepVelocity = m_stepVelocity + direction * speed;
    SetDirection(direction.x, direction.y);
}

// The logical position changes at once. The displayed one either jumps along with it (teleport) or
// gets a velocity with which UpdateMovement closes the gap over the next frames.
void CActorCharacter::SetPosition(const Common::FixedVector3& position, bool teleport)
{
    m_position = position;
    if (teleport)
    {
        // Both positions are made equal and the velocity cleared. Otherwise the unit would be seen
        // gliding from its old place to the new one.
        m_renderPosition = position;
        GetRenderLink().SetPosition(position);
        m_renderVelocity = {};
        m_uStatus |= ECharacterStatus::FreshlyTeleported;
    }
    else
        m_renderVelocity = position.Subtract(m_renderPosition).ToVector3();
    const CNavMap* grid = GetGrid();
    CNavCell* cell = grid ? grid->PositionToCell(position) : nullptr;
    // Off the grid the new position stands, but the unit keeps its former cell and zone.
    if (!cell)
        return;
    // Kept before m_pCell is overwritten: the test for a cell change and the traps below both need
    // the cell the unit came from. It is null if the unit had no cell yet.
    const CNavCell* previous = m_pCell;
    m_pCell = cell;
    if (cell->m_iZone != m_iZone)
    {
        RemoveFromZone();
        JoinZone(cell->m_iZone);
    }
    // This comes before the return for an unchanged cell because centring normally ends inside the
    // cell where it began.
    if (HasStatus(ECharacterStatus::MustCenter) &&
        FlatOffset(position, grid->GetCellPosition(*cell)).Length() <= kNear)
        m_uStatus &= ~static_cast<uint32_t>(ECharacterStatus::MustCenter);
    if (cell == previous)
        return;
    // Index 0 means that no cell is watched, and an owner of -1 lets units of every dungeon raise
    // the notice.
    const int32_t watched = grid->GetWatchedCell();
    const int8_t owner = grid->GetWatchedOwner();
    if (watched != 0 && (owner == -1 || owner == m_iParentDungeon) && grid->GetCellIndex(*cell) == watched)
    {
        TLuaParams<int32_t, int32_t> params(m_iParentDungeon, m_uId);
        m_session.GetHost().CallScript(kCellEnteredNotice, &params);
    }
    // Runs last, so cell and zone are already the new ones when a trap goes off.
    TriggerTrapsOnCellChange(previous, *cell, *this);
}

// Starts a gradual turn: only the wish and the angle are stored here, and UpdateTurn moves
// m_facing step by step.
void CActorCharacter::SetDirection(float x, float y)
{
    Common::Vector3 d;
    if (!IsNewDirection(x, y, m_wantedDirection, d))
        return;
    m_wantedDirection = d;
    const float c = d.Dot(m_facing);
    // A cosine within 0.0001 of 1 means less than about one degree between the two, which is not
    // worth a turn.
    if (IsNear(c, 1.0f))
        return;
    // For opposite directions the cross product is close to zero and its sign says nothing, so a
    // half turn takes the positive sense.
    if (IsNear(c, -1.0f))
        m_fTurnAngle = std::numbers::pi_v<float>;
    else
    {
        // The arc cosine has no sign, so the cross product supplies it. From facing (0, -1) to (1,
        // 0) the cosine is 0 and the cross z is 1, giving +pi/2; to (-1, 0) the cross z is -1,
        // giving -pi/2.
        m_fTurnAngle = Common::Acos(c);
        if (m_facing.Cross(d).z < 0.0f)
            m_fTurnAngle = -m_fTurnAngle;
    }
    // m_fTurnAngle stays whole, as UpdateTurn derives its pace from it, while m_fRemainingTurn
    // counts down to zero.
    m_fRemainingTurn = m_fTurnAngle;
}

// Turns the unit at once, where SetDirection would spread the turn over several steps.
void CActorCharacter::SetFacing(float x, float y)
{
    Common::Vector3 d;
    if (!IsNewDirection(x, y, m_wantedDirection, d))
        return;
    // A turn still under way is dropped, or UpdateTurn would rotate the unit away from the facing
    // set here.
    m_fTurnAngle = 0.0f;
    m_fRemainingTurn = 0.0f;
    m_wantedDirection = d;
    m_facing = d;
    UpdateOrientation();
}

void CActorCharacter::UpdateOrientation()
{
    // Repeated small rotations let the length drift from 1, and FacingRotation builds its axes
    // directly from this vector.
    m_facing.Normalize();
    ApplyFacing();
}

Common::Quaternion CActorCharacter::FacingRotation() const
{
    // The model's y axis points against the facing. Facing (0, -1, 0) gives y (0, 1, 0), x (1, 0,
    // 0) and z (0, 0, 1), which is the unrotated model.
    const Common::Vector3 yAxis = m_facing * -1.0f;
    const Common::Vector3 xAxis(-m_facing.y, m_facing.x, 0.0f);
    const Common::Vector3 zAxis = xAxis.Cross(yAxis);
    // FromAxes takes its columns last to first.
    Common::Quaternion rotation = Common::Quaternion::FromAxes(zAxis, yAxis, xAxis);
    rotation.Normalize();
    return rotation;
}

void CActorCharacter::ApplyFacing()
{
    GetRenderLink().SetRotation(FacingRotation());
}

void CActorCharacter::UpdateMovement(float frameMs)
{
    m_session.Trace("Character::UpdateMovement", frameMs);
    m_kAnim.Update(frameMs);
    if (!m_bInLimbo)
    {
        // A 16 ms frame gives 0.016 / 0.05 = 0.32, so about a third of the step's offset is shown.
        // Frames that add up to 50 ms cover it all.
        const float f = frameMs * 0.001f / kStepSeconds;
        m_renderPosition = Common::AddOffsetToPosition(m_renderPosition, m_renderVelocity * f);
        // Passing is judged by the sign of the velocity, so an axis without movement can never
        // count as passed.
        const bool passedX = (m_renderVelocity.x > 0.0f && m_renderPosition.x > m_position.x) ||
                             (m_renderVelocity.x < 0.0f && m_renderPosition.x < m_position.x);
        const bool passedY = (m_renderVelocity.y > 0.0f && m_renderPosition.y > m_position.y) ||
                             (m_renderVelocity.y < 0.0f && m_renderPosition.y < m_position.y);
        if (passedX || passedY)
        {
            // One axis past the goal is enough to snap to the logical position and stop until
            // SetPosition gives a new velocity.
            m_renderPosition = m_position;
            m_renderVelocity = {};
        }
        // What the unit carries (weapons, a bag, its effects) follows its bones.
        GetRenderLink().SetPosition(m_renderPosition);
    }
    if (m_pLordModel)
        m_pLordModel->UpdateLoading();
    else if (m_pRenderObject)
        m_pRenderObject->Update();
}

// Turned in the step: scripts read the facing, so frame time must not reach it. The up axis
// comes from the facing itself, never from the render link, whose copy lags on another thread.
void CActorCharacter::UpdateTurn(float stepMs)
{
    // The exact test works because the last step equals the remainder, and subtracting it leaves
    // precisely zero.
    if (m_fRemainingTurn == 0.0f)
        return;
    // The pace is proportional to the whole angle: a turn of pi/2 moves 0.05 * 1.571 * 4 = 0.314
    // per 50 ms step and is done after five.
    float step = stepMs * 0.001f * m_fTurnAngle * kTurnsPerSecond;
    // The last step is cut to what is left, for either sign of turn, so that the facing does not
    // swing past the wanted direction.
    if ((m_fRemainingTurn >= 0.0f && m_fRemainingTurn < step) ||
        (m_fRemainingTurn < 0.0f && m_fRemainingTurn > step))
        step = m_fRemainingTurn;
    m_fRemainingTurn -= step;
    const Common::Vector3 up = FacingRotation().RotateVector({0.0f, 0.0f, 1.0f});
    m_facing = Common::Quaternion::FromAxisAngle(step, up).RotateVector(m_facing);
    if (m_facing.z != 0.0f)
        Common::ShowAssert(kAngleError);
    UpdateOrientation();
}

// Dungeons.

void CActorCharacter::ChangeDungeon(int32_t index)
{
    // An index of -1 sends the unit to limbo. In that case m_iCurrentDungeon keeps its old value,
    // so a later call still knows which octree the render objects come from.
    CActorDungeon* target = nullptr;
    if (index != -1)
    {
        // Checked first: a bad index or a dungeon without cells leaves the unit where it is.
        target = m_session.GetDungeon(index);
        if (!target)
        {
            Common::ShowAssert("TArray Index out of range");
            return;
        }
        const CNavMap* grid = target->GetGrid();
        if (!grid || grid->GetCellCount() == 0)
        {
            Common::ShowAssert("index out of range");
            return;
        }
    }
    if (!target)
        EnterLimbo();
    else
    {
        m_bInLimbo = false;
        GetRenderLink().Show();
        m_uStatus &= ~static_cast<uint32_t>(ECharacterStatus::Hidden);
    }
    // The zone and the kind list are left while m_iCurrentDungeon still names the old dungeon.
    RemoveFromZone();
    CActorDungeon* current = m_session.GetDungeon(m_iCurrentDungeon);
    if (current && GetKind() >= 0 && GetKind() < CActorDungeon::kKindCount)
        current->RemoveKindId(GetKind(), m_uId);
    // Without a graphics world the effect lookups below give null and are skipped, while the rest
    // of the change goes on.
    Gfx::CWorld* world = m_session.GetHost().GetGraphicsWorld();
    Gfx::CFxManager* fxManager = world ? world->GetFxManager() : nullptr;
    if (!target)
    {
        for (const int32_t id : m_aFxIds)
            if (Gfx::CFx* fx = fxManager ? fxManager->GetFx(id) : nullptr)
                fx->m_bVisible = false;
        return;
    }
    const int32_t from = current ? current->GetOctreeIndex() : 0;
    const int32_t to = target->GetOctreeIndex();
    m_iCurrentDungeon = static_cast<int8_t>(index);
    if (GetKind() >= 0 && GetKind() < CActorDungeon::kKindCount)
        target->AddKindId(GetKind(), m_uId);
    if (from != to)
    {
        if (m_pLordModel)
            m_pLordModel->ChangeOctree(from, to);
        else if (m_pRenderObject)
            m_pRenderObject->ChangeOctree(from, to);
        for (const int32_t id : m_aFxIds)
            if (Gfx::CFx* fx = fxManager ? fxManager->GetFx(id) : nullptr)
            {
                if (fx->m_pObject)
                    fx->m_pObject->ChangeOctree(from, to);
                fx->m_bVisible = true;
            }
    }
    if (m_pRenderObject && m_pRenderObject->GetOctreeIndex() != to)
        Common::ShowAssert("Object is in a different octree than the character");
    // The unit belongs to the first cell's zone until its position is set.
    JoinZone(target->GetGrid()->GetCells()[0].m_iZone);
    // Both vectors are set directly because SetFacing would return early if this direction were
    // already the wanted one.
    m_wantedDirection = {0.0f, -1.0f, 0.0f};
    m_facing = {0.0f, -1.0f, 0.0f};
    UpdateOrientation();
}

void CActorCharacter::EnterLimbo()
{
    m_bInLimbo = true;
    GetRenderLink().Hide();
    m_uStatus |= ECharacterStatus::Hidden;
    if (m_pCombatStats)
    {
        // Permanent skills are applied after the effects are ended, so that the ending does not
        // take them away again.
        m_pCombatStats->EndEffectsFrom(0);
        m_pCombatStats->ApplyPermanentSkills();
    }
    CActorSquad* squad = m_iCurrentSquadId >= 0 ? GetSquad() : nullptr;
    if (squad)
        squad->ApplyPermanentSkills(*this);
    if (m_kData.m_bHasAggressiveness)
    {
        // A squad member's aggressiveness is reset through its squad, a lone unit's on itself.
        if (squad)
            squad->AdjustAggressiveness(0.0f);
        else
            AdjustAggressiveness(0.0f, true, true);
    }
    LeaveSelection();
}

void CActorCharacter::LeaveSelection()
{
    if (CActorController* controller = m_session.GetController())
        controller->Deselect(m_uId);
    // Only the unit's own bits go: a highlight of 74 (64 + 8 + 2) becomes 64.
    m_uHighlight = static_cast<uint8_t>(m_uHighlight & ~kOwnSelection);
    const CActorSquad* squad = m_iCurrentSquadId >= 0 ? GetSquad() : nullptr;
    if (!squad)
        return;
    Common::TArray<CActorCharacter*> mates;
    squad->GetMembers(mates);
    for (CActorCharacter* mate : mates)
        if (mate != this)
            mate->m_uHighlight = static_cast<uint8_t>(mate->m_uHighlight & ~kMateSelection);
}

// Position.

CNavMap* CActorCharacter::GetGrid() const
{
    // The grid follows m_iCurrentDungeon, which limbo does not change, so a hidden unit still gets
    // the grid of its last dungeon.
    const CActorDungeon* dungeon = m_session.GetDungeon(m_iCurrentDungeon);
    return dungeon ? dungeon->GetGrid() : nullptr;
}

int32_t CActorCharacter::GetCurrentCellIndex() const
{
    const CNavMap* grid = GetGrid();
    // Gives -1 while the unit has no grid or no cell, so callers must test for a negative index
    // before using it.
    return grid && m_pCell ? grid->GetCellIndex(*m_pCell) : -1;
}
} // namespace Gnar
