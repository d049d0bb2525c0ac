// The camera script functions on the room-build fixture's world and its host's camera: the
// dungeon filter and the notice before acting, resets and pushes, the moves with their
// durations and speeds, rotations at their own rates, follows and fixed cells, orbits and
// teleports, and the faults of bad cells and speeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Camera/States/StateCameraFollow.h"
#include "Src/Actors/Camera/States/StateCameraMove.h"
#include "Src/Actors/Camera/States/StateCameraPlay.h"
#include "Src/Actors/Camera/States/StateCameraRotate.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
// Each test starts with dungeon kDungeon on display and one play state on the camera's stack, so
// stack counts in the tests include that state. Most tests put the camera somewhere with View, run
// script calls, let Frames pass and compare eye and target with cell centres.
class LuaCameraTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        World().SetDisplayedDungeon(kDungeon);
        Camera().PushState(new CStateCameraPlay());
        // Drops what the set-up posted, so that Notices3 counts from 0.
        m_host.m_kNotices.clear();
    }
    CActorCamera& Camera() { return m_host.m_camera; }
    // Frames of 50 ms.
    void Frames(int count)
    {
        // Update takes a pointer to the frame's length in milliseconds; 20 frames make one second.
        const float frame = 50.0f;
        for (int i = 0; i < count; ++i)
            Camera().Update(&frame);
    }
    // The height is added to the cell's own z. For an absolute height z, pass z minus the cell's
    // z, as the follow test does.
    Common::Vector3 Centre(int32_t x, int32_t y, float height = 0.0f)
    {
        Common::Vector3 centre = Grid().CellToPosition(x, y).ToVector3();
        centre.z += height;
        return centre;
    }
    // Eye and target stand on the cells' centres at the heights.
    void View(const Common::Vector3& eye, const Common::Vector3& target)
    {
        Camera().m_eye = eye;
        Camera().m_target = target;
        // Eye and target were written directly, so the orientation has to be worked out again from
        // them.
        Camera().UpdateOrientation();
    }
    int Notices3() const
    {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise; a notice with another value or id
        // does not count.
        for (const SessionTest::SNotice& notice : m_host.m_kNotices)
            count += notice.m_iNotice == NoticeGotoGameplayState && notice.m_iValue == 0 && notice.m_iId == 0;
        return count;
    }
    static void ExpectNear(const Common::Vector3& a, const Common::Vector3& b)
    {
        EXPECT_NEAR(a.x, b.x, 0.01f);
        EXPECT_NEAR(a.y, b.y, 0.01f);
        EXPECT_NEAR(a.z, b.z, 0.01f);
    }
};

// The first argument names the dungeon a call is for. Dungeon 1 is on display, so calls for 2 must
// leave stack and notices as they were.
TEST_F(LuaCameraTest, AFunctionForAnotherDungeonDoesNothingAndAnswersZero)
{
    const int32_t stack = Camera().GetStateStack().Count();
    const std::string cell = std::to_string(Index(3, 4));
    for (const std::string& call :
         {"dkMoveCamera(2, 1, " + cell + ", 100, " + cell + ", 0, 50)",
          "dkMoveCameraPos(2, 1, " + cell + ", 100, 50)", "dkMoveCameraLookAt(2, 1, " + cell + ", 0, 50)"})
        EXPECT_EQ(Lua(call), "0") << call;
    Run("dkPushCamera(2) dkRotateCamera(2, 90) dkResetCamera(2) dkPopCamera(2) dkPushCameraFollow(2, 1, 0)");
    EXPECT_EQ(Camera().GetStateStack().Count(), stack);
    EXPECT_EQ(Notices3(), 0);
    // Both -1 and the displayed dungeon's own number are accepted; each call pushes one state and
    // posts one notice.
    Run("dkPushCamera(-1) dkPushCamera(1)");
    EXPECT_EQ(Camera().GetStateStack().Count(), stack + 2);
    EXPECT_EQ(Notices3(), 2) << "notice 3 (0, 0) before acting";
    Run("dkPopCamera(1)");
    EXPECT_EQ(Notices3(), 2) << "a pop posts none";
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCameraTest, AResetOverThreeStatesLeavesOnePlayStateThatTakesItsViewBack)
{
    Run("dkPushCamera(1) dkPushCamera(1)");
    // The play state from the set-up and the two pushed ones.
    ASSERT_EQ(Camera().GetStateStack().Count(), 3);
    Run("dkResetCamera(1)");
    ASSERT_EQ(Camera().GetStateStack().Count(), 1);
    EXPECT_NE(dynamic_cast<CStateCameraPlay*>(Camera().GetCurrentState()), nullptr);

    View(Centre(2, 4, 900), Centre(3, 4));
    // The push covers the play state while the view at height 900 is in place. The view set next
    // belongs to the pushed state and must be gone after the pop.
    Run("dkPushCamera(1)");
    View(Centre(5, 5, 300), Centre(5, 6));
    Run("dkPopCamera(1)");
    ExpectNear(Camera().m_eye, Centre(2, 4, 900));
    ExpectNear(Camera().m_target, Centre(3, 4));
}

TEST_F(LuaCameraTest, AMoveBringsEyeAndTargetTogetherTheLongerAtTheSpeed)
{
    View(Centre(1, 3, 100), Centre(1, 4));
    // The eye goes 100 (to (2, 3)), the target 50 (up by 50 over its cell).
    const std::string duration = Lua("dkMoveCamera(1, 1, " + std::to_string(Index(2, 3)) + ", 100, " +
                                     std::to_string(Index(1, 4)) + ", 50, 50)");
    // Eye and target share the longer of their two times: 100 / 50 = 2 s against 50 / 50 = 1 s.
    EXPECT_NEAR(std::stod(duration), 2.0, 1e-5);
    const auto* move = dynamic_cast<CStateCameraMove*>(Camera().GetCurrentState());
    ASSERT_NE(move, nullptr);
    // Over the shared 2 s the eye moves at 100 / 2 = 50 and the target at 50 / 2 = 25, so both
    // arrive together.
    EXPECT_NEAR(move->GetEyeVelocity().Length(), 50.0f, 0.001f);
    EXPECT_NEAR(move->GetTargetVelocity().Length(), 25.0f, 0.001f);
    // 20 frames of 50 ms are 1 s, half of the move: the eye is midway and the target 25 of its 50
    // up.
    Frames(20);
    ExpectNear(Camera().m_eye, (Centre(1, 3, 100) + Centre(2, 3, 100)).Scale(0.5f));
    ExpectNear(Camera().m_target, Centre(1, 4, 25));
    Frames(20);
    ExpectNear(Camera().m_eye, Centre(2, 3, 100));
    ExpectNear(Camera().m_target, Centre(1, 4, 50));
    EXPECT_EQ(Camera().GetCurrentState(), move) << "it pops at a frame after it arrived";
    // The move leaves the stack within these frames, so its pointer must not be used from here on.
    Frames(2);
    EXPECT_NE(dynamic_cast<CStateCameraPlay*>(Camera().GetCurrentState()), nullptr);
    EXPECT_TRUE(dynamic_cast<CStateCameraPlay*>(Camera().GetCurrentState())->IsViewSaved());
}

TEST_F(LuaCameraTest, ALookAtMoveGoesAcrossOnlyAndTheEyeMoveAlone)
{
    View(Centre(1, 3, 500), Centre(2, 4));
    const std::string cell = std::to_string(Index(2, 4));
    // The height of 30 neither counts towards the distance nor moves the target, so the duration
    // is 0 / 10 = 0.
    EXPECT_EQ(Lua("dkMoveCameraLookAt(1, 1, " + cell + ", 30, 10)"), "0") << "30 higher, 0 across";
    Frames(2);
    ExpectNear(Camera().m_target, Centre(2, 4));
    // Two cells of 100 at speed 100 take 2 s.
    EXPECT_NEAR(std::stod(Lua("dkMoveCameraLookAt(1, 1, " + std::to_string(Index(4, 4)) + ", 30, 100)")), 2.0,
                1e-5);
    // 40 frames cover the 2 s and one more lets the move pop. The target stays where it was
    // brought, at its cell's own height.
    Frames(41);
    ExpectNear(Camera().m_target, Centre(4, 4));
    // Three cells, 300 at speed 150, take 2 s; the eye is at 500 before and after, so nothing is
    // added for height.
    EXPECT_NEAR(std::stod(Lua("dkMoveCameraPos(1, 1, " + std::to_string(Index(1, 6)) + ", 500, 150)")), 2.0,
                1e-5);
    Frames(41);
    ExpectNear(Camera().m_eye, Centre(1, 6, 500));
    // Moving the eye leaves the target of the earlier move alone.
    ExpectNear(Camera().m_target, Centre(4, 4));
}

TEST_F(LuaCameraTest, RotationsTurnAtTwiceTheirOwnSpeedAndANegativeAnglePopsAtOnce)
{
    View(Centre(3, 3, 0), Centre(3, 5));
    // The state's factor is twice the speed given: 2 becomes 4, and a missing speed counts as 1
    // and becomes 2.
    Run("dkRotateCamera(1, 90, 2) dkRotateCamera(1, 90, 2) dkRotateCamera(1, 90)");
    const Common::TArray<CState*>& stack = Camera().GetStateStack();
    ASSERT_EQ(stack.Count(), 4);
    EXPECT_EQ(dynamic_cast<CStateCameraRotate*>(stack[1])->GetFactor(), 4.0f);
    EXPECT_EQ(dynamic_cast<CStateCameraRotate*>(stack[2])->GetFactor(), 4.0f);
    EXPECT_EQ(dynamic_cast<CStateCameraRotate*>(stack[3])->GetFactor(), 2.0f);
    // A quarter turn is pi / 2; divided by the factor 2 it lasts pi / 4, about 0.785 s.
    EXPECT_NEAR(dynamic_cast<CStateCameraRotate*>(stack[3])->GetDuration(), 3.14159265f / 4.0f, 1e-5f);
    // The top one (factor 1) turns the eye a quarter about the target, then pops.
    const Common::Vector3 view = Centre(3, 5) - Centre(3, 3);
    // 15 frames (0.75 s) fall short of 0.785 s and 16 (0.8 s) go past it, yet the eye must stand
    // at exactly a quarter.
    Frames(16);
    // A quarter turn takes (x, y) to (-y, x). The turned view is subtracted from the target,
    // because the target is the point that stays.
    ExpectNear(Camera().m_eye, Centre(3, 5) - Common::Vector3(-view.y, view.x, view.z));
    Frames(1);
    EXPECT_EQ(Camera().GetStateStack().Count(), 3);

    // The reset removes the two rotations still on the stack; without it the count of 1 below
    // could not be reached.
    Run("dkResetCamera(1) dkRotateCamera(1, -45)");
    const Common::Vector3 eye = Camera().m_eye;
    Frames(1);
    EXPECT_EQ(Camera().GetStateStack().Count(), 1) << "a negative angle pops at the first frame";
    ExpectNear(Camera().m_eye, eye);
    m_asserts.Clear();
    // Speeds of 0 and below are refused with a message, and no state is pushed.
    Run("dkRotateCamera(1, 90, 0) dkRotateCamera(1, 90, -1)");
    EXPECT_EQ(Camera().GetStateStack().Count(), 1);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>(2, "dkRotateCamera: the speed must be above 0"));
}

TEST_F(LuaCameraTest, AFixedCellPlacesTheTargetOnceAndAFollowTracksItsUnit)
{
    View(Centre(1, 3, 800), Centre(1, 4));
    // The follow state is pushed even for cell 0; only the placing of the target is left out.
    Run("dkPushCameraFixCell(1, 1, 0, 100)");
    // Cell 0 does not move it.
    ExpectNear(Camera().m_target, Centre(1, 4));
    ASSERT_NE(dynamic_cast<CStateCameraFollow*>(Camera().GetCurrentState()), nullptr);
    Run("dkPopCamera(1) dkPushCameraFixCell(1, 1, " + std::to_string(Index(3, 7)) + ", 100, true)");
    ExpectNear(Camera().m_target, Centre(3, 7, 100));
    // The eye keeps its offset from the target: one cell back in y and 800 up, now raised by the
    // target's 100.
    ExpectNear(Camera().m_eye, Centre(3, 6, 800) + Common::Vector3(0.0f, 0.0f, 100.0f));
    EXPECT_TRUE(dynamic_cast<CStateCameraFollow*>(Camera().GetCurrentState())->HasUserControl());

    const uint16_t imp = Worker(4, 8);
    CActorCharacter* unit = World().GetCharacterById(imp);
    // Puts the unit on the cell's centre, from which the expected positions below are worked out.
    unit->SetPosition(Grid().CellToPosition(4, 8), true);
    Run("dkResetCamera(1) dkPushCameraFollow(1, " + std::to_string(imp) + ", 60)");
    // The view is set after the push, so what is checked below is the work of the follow's update.
    View(Centre(1, 3, 800), Centre(1, 4));
    Frames(1);
    // A follow's height is absolute: taking off the cell's z leaves the target at z = 60.
    ExpectNear(Camera().m_target, Centre(4, 8, 60 - Centre(4, 8).z));
    // The eye shifts by the same vector as the target: from cell (1, 4) to (4, 8) across, and by
    // 60 less the old target's z in height.
    ExpectNear(Camera().m_eye, Centre(4, 7, 800) + Common::Vector3(0.0f, 0.0f, 60.0f - Centre(1, 4).z));
    Run("dkResetCamera(1) dkPushCameraFollow(1, " + std::to_string(imp) + ", 60, true)");
    View(Centre(1, 3, 800), Centre(1, 4));
    Frames(1);
    // Look only: the eye stays.
    ExpectNear(Camera().m_eye, Centre(1, 3, 800));
    ExpectNear(Camera().m_target, Centre(4, 8, 60 - Centre(4, 8).z));
    // A world that goes lets its follows go.
    World().Clear();
    EXPECT_EQ(dynamic_cast<CStateCameraFollow*>(Camera().GetCurrentState())->GetWorld(), nullptr);
    // A follow without a world must still get through an update.
    Frames(1);
    m_pSession->Init(Scenario(), 1, false);
}

TEST_F(LuaCameraTest, ATeleportAndAnOrbitKeepOrSetTheHeading)
{
    View(Centre(1, 3) + Common::Vector3(0.0f, 0.0f, 400.0f), Centre(1, 4));
    // Without a distance the eye keeps its offset from the target: one cell back and 400 up.
    Run("dkTeleportCamera(1, 1, " + std::to_string(Index(3, 8)) + ")");
    ExpectNear(Camera().m_target, Centre(3, 8));
    ExpectNear(Camera().m_eye, Centre(3, 7, 400));
    Run("dkTeleportCamera(1, 1, " + std::to_string(Index(3, 8)) + ", 300)");
    // Four arguments orbit at height 0 along the heading.
    Common::Vector3 heading = Centre(3, 7) - Centre(3, 8);
    // The heading points from target to eye. At length 1 it can be scaled to the distance of 300.
    heading.Normalize();
    const Common::Vector3 orbit = Centre(3, 8) + heading.Scale(300.0f);
    ExpectNear(Camera().m_eye, {orbit.x, orbit.y, 0.0f});
    // The arguments after the dungeon are distance, height and angle. Angle 0 puts the eye on the
    // -y side of the target and 90 on the +x side, so here x grows by 200.
    Run("dkSetCameraHeightAndAngle(1, 200, 700, 90)");
    ExpectNear(Camera().m_eye, Common::Vector3(Centre(3, 8).x + 200.0f, Centre(3, 8).y, 700.0f));
    // With no angle the heading stays: the eye is still on the +x side, now 100 away.
    Run("dkSetCameraHeightAndAngle(1, 100, 650)");
    ExpectNear(Camera().m_eye, Common::Vector3(Centre(3, 8).x + 100.0f, Centre(3, 8).y, 650.0f));
    Run("dkSetCameraHeightAndAngle(1, 100, 650, 0)");
    ExpectNear(Camera().m_eye, Common::Vector3(Centre(3, 8).x, Centre(3, 8).y - 100.0f, 650.0f));
    Run("dkSetCameraPos(1, 1, " + std::to_string(Index(2, 2)) + ", 500, " + std::to_string(Index(2, 3)) +
        ", 10)");
    ExpectNear(Camera().m_eye, Centre(2, 2, 500));
    ExpectNear(Camera().m_target, Centre(2, 3, 10));
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCameraTest, BadCellsSpeedsAndArgumentsMoveNothing)
{
    View(Centre(1, 3, 100), Centre(1, 4));
    struct SCase
    {
        // A call with an empty result below is only run, since it answers nothing to compare.
        std::string call;
        std::string result;
        // The expected messages in order, parted by '|' where one call shows several.
        std::string message;
    };
    const std::string cell = std::to_string(Index(2, 3));
    const SCase kCases[] = {
        {"dkMoveCamera(1, 1, 100000, 0, " + cell + ", 0, 50)", "0", "index out of range"},
        {"dkMoveCamera(1, 40, 1, 0, 1, 0, 50)", "0", "TArray Index out of range"},
        {"dkMoveCamera(1, 1, " + cell + ", 0, " + cell + ", 0, 0)", "0",
         "dkMoveCamera: the speed must be above 0"},
        {"dkMoveCameraPos(1, 1, " + cell + ", 0, -3)", "0", "dkMoveCameraPos: the speed must be above 0"},
        // Past the message the missing speed reads 0.
        {"dkMoveCameraLookAt(1, 1, " + cell + ", 0)", "0",
         "dkMoveCameraLookAt: Bad arguments|dkMoveCameraLookAt: the speed must be above 0"},
        {"dkTeleportCamera(1, 1, -4)", "", "index out of range"},
        {"dkResetCamera()", "", "dkResetCamera: Bad arguments"},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        if (c.result.empty())
            Run(c.call);
        else
            EXPECT_EQ(Lua(c.call), c.result);
        std::vector<std::string> messages;
        // Splits at each '|'. For "a|b" (size 3), the bar at 1 gives "a" and from = 2; then no bar
        // is found, the size 3 stands in for it, "b" is taken, and from = 4 ends the loop.
        for (size_t from = 0; from <= c.message.size();)
        {
            const size_t bar = std::min(c.message.find('|', from), c.message.size());
            messages.push_back(c.message.substr(from, bar - from));
            from = bar + 1;
        }
        EXPECT_EQ(m_asserts.Messages(), messages);
    }
    // Checked after all the cases: none moved the eye or left a state on the stack.
    ExpectNear(Camera().m_eye, Centre(1, 3, 100));
    EXPECT_EQ(Camera().GetStateStack().Count(), 1);
}
} // namespace
