// Units walking: the steering of a step (target centre, centring, moving, standing, speed
// modifiers and squads), the mover applying it, the turns and the orientation of the model, the
// displayed position following the logical one, and the watched cell.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Common/Math/Quaternion.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Session/OpenFloorFixture.h"

using namespace Gnar;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;

class CharacterMovementTest : public SessionTest::COpenFloorTest
{
protected:
    // An imp standing at an offset from the centre of (3, 3).
    CActorCharacter* Imp(float dx = 0.0f, float dy = 0.0f)
    {
        CActorCharacter* unit = ImpAt(Common::AddOffsetToPosition(Centre(3, 3), {dx, dy, 0.0f}));
        // Script calls made while the imp was placed are dropped, so the tests count just those
        // caused by later moves.
        m_host.m_kScripts.clear();
        return unit;
    }
    Common::FixedVector3 Centre(int32_t x, int32_t y) const { return m_pGrid->CellToPosition(x, y); }
    int32_t Index(int32_t x, int32_t y) const { return m_pGrid->GetCellIndex(*m_pGrid->GetCellAt(x, y)); }
    // The unit's displayed and logical positions in world units from the centre of (3, 3).
    static Common::Vector3 From(const Common::FixedVector3& origin, const Common::FixedVector3& p)
    {
        // The positions are subtracted as fixed-point values before the change to float, so a
        // small step is not lost in the rounding of large coordinates.
        return p.Subtract(origin).ToVector3();
    }
    int CellEnteredCalls() const
    {
        int calls = 0;
        // A match at position 0 makes this a test for the start of the text, so calls count
        // whatever their arguments are.
        for (const std::string& call : m_host.m_kScripts)
            calls += call.rfind("Script:DeliverNoticeCellEntered(", 0) == 0 ? 1 : 0;
        return calls;
    }
};

void ExpectVector(const Common::Vector3& actual, const Common::Vector3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CharacterMovementTest, TheSteeringOfAStepByStatus)
{
    struct SCase
    {
        const char* name;
        uint32_t status;
        Common::Vector3 offset; // from the centre of (3, 3)
        int32_t targetX, targetY;
        Common::Vector3 push;
        int32_t modifier;
        Common::Vector3 velocity;
    };
    // An imp walks 180 units a second, which gives the numbers below: 180 / sqrt(2) = 127.279 on
    // each axis for a diagonal, 270 with +50 percent and 90 with -50. A push is added when moving
    // or standing but ignored on the target centre and while centring.
    const uint32_t moving = ECharacterStatus::Moving;
    // While centring, the unit heads for the centre of its own cell and not for the target. From 3
    // units away in a step of 0.05 s the speed is cut to 3 / 0.05 = 60, so that it does not
    // overshoot; from 30 units away it is the full 180.
    const uint32_t centring = ECharacterStatus::Moving | ECharacterStatus::MustCenter;
    const SCase cases[] = {
        {"on the target centre", moving, {}, 3, 3, {5.0f, 0.0f, 0.0f}, 0, {}},
        {"moving", moving, {}, 4, 3, {0.0f, 7.0f, 0.0f}, 0, {180.0f, 7.0f, 0.0f}},
        {"moving diagonally", moving, {}, 4, 4, {}, 0, {127.27922f, 127.27922f, 0.0f}},
        {"standing", 0, {}, 4, 3, {3.0f, 4.0f, 0.0f}, 0, {3.0f, 4.0f, 0.0f}},
        {"a speed modifier of +50", moving, {}, 3, 2, {}, 50, {0.0f, -270.0f, 0.0f}},
        {"a speed modifier of -50", moving, {}, 2, 3, {}, -50, {-90.0f, 0.0f, 0.0f}},
        // 9 units in the step would pass the centre 3 units away: the step ends on it.
        {"centring close to the centre",
         centring,
         {3.0f, 0.0f, 0.0f},
         4,
         3,
         {9.0f, 9.0f, 0.0f},
         0,
         {-60.0f, 0.0f, 0.0f}},
        {"centring far from the centre", centring, {0.0f, 30.0f, 0.0f}, 4, 3, {}, 0, {0.0f, -180.0f, 0.0f}},
        {"centring on the centre", centring, {}, 4, 3, {9.0f, 0.0f, 0.0f}, 0, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* unit = Imp(c.offset.x, c.offset.y);
        ASSERT_NE(unit, nullptr);
        unit->SetStateFlags(c.status);
        unit->SetTargetCell(Index(c.targetX, c.targetY));
        // The push has to be set again for each step, since Update uses it up and leaves it at
        // zero even where the steering ignored it.
        unit->GetPush() = c.push;
        if (c.modifier != 0)
            unit->GetCombatStats()->SetSpeedModifier(-1, c.modifier);
        unit->Update(50.0f);
        ExpectVector(unit->GetStepVelocity(), c.velocity);
        ExpectVector(unit->GetPush(), {});
    }
}

TEST_F(CharacterMovementTest, ASquadWalksAtItsSlowestMembersSpeed)
{
    CActorCharacter* leader = Imp();
    CActorCharacter* member = Imp();
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(member, nullptr);
    CActorSquad* squad = World().CreateSquad(0, 0);
    ASSERT_NE(squad, nullptr);
    ASSERT_EQ(squad->AddMember(*leader), CActorSquad::kJoinedAsLeader);
    ASSERT_EQ(squad->AddMember(*member), 0);
    // The modifier is a percentage: 180 less 20 percent is 144. The leader's own speed stays 180,
    // and the limit is applied when its step is steered.
    member->GetCombatStats()->SetSpeedModifier(-1, -20); // 144: the slowest
    EXPECT_FLOAT_EQ(squad->GetSpeed(), 144.0f);
    EXPECT_FLOAT_EQ(leader->GetSpeed(), 180.0f);
    leader->SetStateFlags(ECharacterStatus::Moving);
    leader->SetTargetCell(Index(4, 3));
    leader->Update(50.0f);
    ExpectVector(leader->GetStepVelocity(), {144.0f, 0.0f, 0.0f});

    // A squad slot that names no squad walks at the unit's own speed after the message.
    CActorCharacter* stray = Imp();
    // No squad has slot 40. The unit must keep walking in that case, so the lookup reports the
    // problem and the steering falls back to the unit's own 180.
    stray->SetSquadId(40);
    stray->SetStateFlags(ECharacterStatus::Moving);
    stray->SetTargetCell(Index(4, 3));
    m_asserts.Clear();
    stray->Update(50.0f);
    ExpectVector(stray->GetStepVelocity(), {180.0f, 0.0f, 0.0f});
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"m_iCurrentSquadId is not -1 but no squad?"});
}

TEST_F(CharacterMovementTest, TheMoverEndsACentringStepOnTheCentreAndClearsTheFlag)
{
    CActorCharacter* unit = Imp(3.0f, -2.0f);
    ASSERT_NE(unit, nullptr);
    unit->SetStateFlags(ECharacterStatus::Moving | ECharacterStatus::MustCenter);
    // Update just works out the velocity of the step; the dungeon's Step then moves the unit by
    // it. Both are needed, in this order. From (3, -2) the centre is about 3.6 units away, less
    // than the 9 of a full step, so the unit arrives within this one.
    unit->Update(50.0f);
    World().GetDungeon(0)->Step(50.0f);
    const Common::Vector3 off = From(Centre(3, 3), unit->GetPosition());
    EXPECT_LE(std::hypot(off.x, off.y), 0.0001f);
    // Reaching the centre clears MustCenter and the velocity but leaves Moving set, so the next
    // Update steers towards the target without a new order.
    EXPECT_FALSE(unit->HasStatus(ECharacterStatus::MustCenter));
    EXPECT_TRUE(unit->HasStatus(ECharacterStatus::Moving));
    ExpectVector(unit->GetStepVelocity(), {});

    // Walking on, a step of 180 x 0.05 = 9 units towards the target.
    unit->SetTargetCell(Index(3, 5));
    unit->Update(50.0f);
    World().GetDungeon(0)->Step(50.0f);
    ExpectVector(From(Centre(3, 3), unit->GetPosition()), {0.0f, 9.0f, 0.0f});
}

TEST_F(CharacterMovementTest, TurnsTakeAQuarterSecondOfStepsAndTheSameDirectionDoesNotRestartThem)
{
    CActorCharacter* unit = Imp();
    ASSERT_NE(unit, nullptr);
    ExpectVector(unit->GetFacing(), {0.0f, -1.0f, 0.0f});
    // The reverse of the facing is a turn of pi.
    unit->SetDirection(0.0f, 3.0f);
    EXPECT_FLOAT_EQ(unit->GetTurnAngle(), kPi);
    EXPECT_FLOAT_EQ(unit->GetRemainingTurn(), kPi);
    // Frames leave the facing alone: scripts read it, so only steps turn it.
    unit->UpdateMovement(100.0f);
    EXPECT_FLOAT_EQ(unit->GetRemainingTurn(), kPi);
    ExpectVector(unit->GetFacing(), {0.0f, -1.0f, 0.0f});
    unit->Update(50.0f);
    unit->Update(50.0f);
    const float left = unit->GetRemainingTurn();
    // A turn is spread evenly over 250 ms whatever its angle, so 50 ms take a fifth of it. Two
    // steps leave 0.6 pi and four leave 0.2 pi.
    EXPECT_NEAR(left, kPi * 0.6f, 1e-5f);
    unit->SetDirection(0.0f, 1.0f);
    EXPECT_FLOAT_EQ(unit->GetRemainingTurn(), left);
    unit->Update(50.0f);
    unit->Update(50.0f);
    EXPECT_NEAR(unit->GetRemainingTurn(), kPi * 0.2f, 1e-5f);
    // The last step takes what is left, never more.
    unit->Update(80.0f);
    EXPECT_EQ(unit->GetRemainingTurn(), 0.0f);
    ExpectVector(unit->GetFacing(), {0.0f, 1.0f, 0.0f}, 1e-5f);
    EXPECT_EQ(m_asserts.Count(), 0u);

    // A quarter turn to the right turns the other way round, in five steps.
    unit->SetDirection(1.0f, 0.0f);
    // The sign gives the sense of the turn, so code that asks whether a turn is finished has to
    // compare with zero and not test for a value above it.
    EXPECT_NEAR(unit->GetTurnAngle(), -kPi / 2.0f, 1e-5f);
    for (int step = 0; step < 4; ++step)
        unit->Update(50.0f);
    EXPECT_LT(unit->GetRemainingTurn(), 0.0f);
    unit->Update(50.0f);
    // The fifth step completes the quarter turn; this one takes up what float rounding may have
    // left of it, so the exact comparison with zero holds.
    unit->Update(50.0f);
    EXPECT_EQ(unit->GetRemainingTurn(), 0.0f);
    ExpectVector(unit->GetFacing(), {1.0f, 0.0f, 0.0f}, 1e-5f);
    // Already facing it: no turn.
    unit->SetDirection(1.0f, 0.0f);
    unit->SetDirection(2.0f, 0.0f);
    EXPECT_EQ(unit->GetRemainingTurn(), 0.0f);
    // Nothing for no direction.
    unit->SetDirection(0.0f, 0.0f);
    ExpectVector(unit->GetWantedDirection(), {1.0f, 0.0f, 0.0f});
}

TEST_F(CharacterMovementTest, TheModelLooksAlongItsLocalMinusYTowardsTheFacing)
{
    CActorCharacter* unit = Imp();
    ASSERT_NE(unit, nullptr);
    unit->SetDirection(0.0f, 1.0f);
    // SetFacing takes effect at once and cancels the turn that SetDirection had just begun, which
    // is why nothing remains to be turned.
    unit->SetFacing(1.0f, 0.0f);
    EXPECT_EQ(unit->GetRemainingTurn(), 0.0f);
    ExpectVector(unit->GetFacing(), {1.0f, 0.0f, 0.0f});
    const Common::Quaternion rotation = unit->GetRenderLink().GetRotation();
    // Facing +x is a rotation of +90 degrees about z: local x goes to +y and local y to -x. The
    // model's front is its local -y, which therefore ends up on +x.
    ExpectVector(rotation.RotateVector({1.0f, 0.0f, 0.0f}), {0.0f, 1.0f, 0.0f}, 1e-6f);
    ExpectVector(rotation.RotateVector({0.0f, 1.0f, 0.0f}), {-1.0f, 0.0f, 0.0f}, 1e-6f);
    ExpectVector(rotation.RotateVector({0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 1.0f}, 1e-6f);
    ExpectVector(rotation.RotateVector({0.0f, -1.0f, 0.0f}), unit->GetFacing(), 1e-6f);
}

TEST_F(CharacterMovementTest, TheDisplayedPositionCoversTheStepOverItsFramesAndATeleportDoesNotSlide)
{
    CActorCharacter* unit = Imp();
    ASSERT_NE(unit, nullptr);
    const Common::FixedVector3 start = unit->GetPosition();
    // With false the logical position jumps and the displayed one follows. The render velocity
    // holds the whole distance to cover in one step of 50 ms, so a frame of 20 ms shows 20 / 50 of
    // it, here (4, -2).
    unit->SetPosition(Common::AddOffsetToPosition(start, {10.0f, -5.0f, 0.0f}), false);
    ExpectVector(unit->GetRenderVelocity(), {10.0f, -5.0f, 0.0f});
    ExpectVector(From(start, unit->GetRenderPosition()), {});
    unit->UpdateMovement(20.0f);
    ExpectVector(From(start, unit->GetRenderPosition()), {4.0f, -2.0f, 0.0f});
    ExpectVector(From(start, unit->GetRenderLink().GetPosition()), {4.0f, -2.0f, 0.0f});
    unit->UpdateMovement(20.0f);
    ExpectVector(From(start, unit->GetRenderPosition()), {8.0f, -4.0f, 0.0f});
    // The next frame would pass the logical position: it snaps there and stops.
    unit->UpdateMovement(20.0f);
    EXPECT_EQ(unit->GetRenderPosition(), unit->GetPosition());
    ExpectVector(unit->GetRenderVelocity(), {});
    unit->UpdateMovement(20.0f);
    EXPECT_EQ(unit->GetRenderPosition(), unit->GetPosition());

    const Common::FixedVector3 far = Common::AddOffsetToPosition(start, {150.0f, 0.0f, 0.0f});
    // With true the displayed position and the render link go along at once and the velocity is
    // zero, so later frames have nothing left to cover.
    unit->SetPosition(far, true);
    EXPECT_EQ(unit->GetRenderPosition(), far);
    ExpectVector(unit->GetRenderVelocity(), {});
    unit->UpdateMovement(20.0f);
    EXPECT_EQ(unit->GetRenderPosition(), far);
    EXPECT_EQ(unit->GetRenderLink().GetPosition(), far);
}

TEST_F(CharacterMovementTest, EnteringTheWatchedCellTellsTheScriptsOncePerCellChange)
{
    CActorCharacter* unit = Imp();
    ASSERT_NE(unit, nullptr);
    const std::string call = "Script:DeliverNoticeCellEntered(0," + std::to_string(unit->GetId()) + ")";
    // The owner -1 lets a unit of whatever dungeon trigger the notice. It is sent from SetPosition
    // itself when the cell changes, without a step or a frame.
    m_pGrid->SetWatchedCell(Index(4, 3), -1);
    unit->SetPosition(Centre(4, 3), false);
    EXPECT_EQ(unit->GetCurrentCellIndex(), Index(4, 3));
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{call});
    // Standing on it, or moving within it, does not repeat it.
    unit->SetPosition(Common::AddOffsetToPosition(Centre(4, 3), {20.0f, 0.0f, 0.0f}), false);
    unit->SetPosition(Centre(4, 3), true);
    EXPECT_EQ(CellEnteredCalls(), 1);
    // Out and in again.
    unit->SetPosition(Centre(5, 3), false);
    unit->SetPosition(Centre(4, 3), false);
    EXPECT_EQ(CellEnteredCalls(), 2);

    struct SCase
    {
        int8_t owner;
        int32_t cell;
        int calls;
    };
    // The unit's parent dungeon is 0.
    const SCase filters[] = {{0, Index(4, 3), 1}, {2, Index(4, 3), 0}, {-1, 0, 0}, {-1, Index(6, 3), 0}};
    for (const SCase& c : filters)
    {
        SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.cell));
        // The unit leaves the cell before the new watch is set, since standing on it would not
        // count as entering. The calls are cleared after that, so the last move is the one
        // counted.
        unit->SetPosition(Centre(5, 3), false);
        m_pGrid->SetWatchedCell(c.cell, c.owner);
        m_host.m_kScripts.clear();
        unit->SetPosition(Centre(4, 3), false);
        EXPECT_EQ(CellEnteredCalls(), c.calls);
    }
}
} // namespace
