// The scenario's build restriction on the sample level's room prefabs: its footprint decal on
// the dungeon's octree, turned and placed as the room would be, shown only in construction, and
// made again when a saved scenario is read.
#include <gtest/gtest.h>

#include <cmath>

#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Gfx/Decal.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/RoomBuildRequest.h"

using namespace Gnar;

namespace
{
constexpr int32_t kKitchen = 4; // the kitchen sheet's room type
constexpr int32_t kCell = 330;
// The host's gameplay state in which the decal is shown. It has the same value as kKitchen by
// chance and the two are not related.
constexpr int32_t kConstruction = 4;

// Works on the scenario of player dungeon 1. The gameplay state is set through m_host, and the
// scenario looks at it when a restriction is set or read, or when its visibility is updated.
class ScenarioRestrictionTest : public DungeonTest::CDungeonLevelTest
{
protected:
    void SetUp() override
    {
        // The prefabs are registered before the world is made, because a restriction takes its
        // footprint from them.
        m_level.RegisterAll();
        InitWorld();
    }
    // The session is cleared here, while the fixture's members still exist, as they are destroyed
    // only after TearDown.
    void TearDown() override { m_pSession->Clear(); }
    CDungeonScenario& Scenario() { return *World().GetPlayerDungeon(1)->GetScenario(); }
    // Follows the decal and its link without a check, so it may be called only while the scenario
    // has a decal.
    static bool Hidden(const CDungeonScenario& scenario)
    {
        return scenario.GetRestrictionDecal()->GetLink()->IsHidden();
    }
};

TEST_F(ScenarioRestrictionTest, TheDecalTakesTheRoomsFootprintTurnAndPlace)
{
    const CActorPlayerDungeon& dungeon = *World().GetPlayerDungeon(1);
    for (const int32_t angle : {0, 90, 180, 270})
    {
        SCOPED_TRACE(angle);
        Scenario().SetBuildRestriction(kKitchen, kCell, angle);
        const Gfx::CDecal* decal = Scenario().GetRestrictionDecal();
        ASSERT_NE(decal, nullptr);
        EXPECT_EQ(decal->GetOctree(), dungeon.GetOctreeIndex());
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // beginning of the texture's name.
        EXPECT_EQ(decal->GetTextureName(0).rfind("decal_re", 0), 0u) << decal->GetTextureName(0);
        EXPECT_EQ(Scenario().GetRestrictedRoom(), kKitchen);
        EXPECT_EQ(Scenario().GetRestrictedCell(), kCell);
        EXPECT_EQ(Scenario().GetRestrictedAngle(), angle);
        // The turn is counted in quarters relative to the dungeon's own rotation, and the last
        // factor gives the half angle that a quaternion needs. In an unturned dungeon, 90 degrees
        // is one quarter, so t is about -0.785, and the rotation has z near -0.707 and w near
        // 0.707.
        const float t = static_cast<float>((angle - dungeon.GetRotationDegrees()) / 90) * -1.5707964f * 0.5f;
        const Common::Quaternion turn(0.0f, 0.0f, std::sin(t), std::cos(t));
        EXPECT_EQ(decal->GetLink()->GetRotation(), turn);
        Common::Quaternion rotation;
        Common::Vector3 position;
        // The expected place comes from the same function that places a real room, so the decal
        // and the room can't drift apart unnoticed. Only the position is used; the rotation was
        // checked above.
        CRoomBuildRequest::GetRoomTransform(World(), *dungeon.GetGrid()->GetCell(kCell), 1, angle, rotation,
                                            position);
        EXPECT_EQ(decal->GetLink()->GetPosition(), Common::FixedVector3::FromVector3(position));
        EXPECT_TRUE(Hidden(Scenario())) << "hidden outside construction";
    }
    m_host.m_iGameplayState = kConstruction;
    Scenario().SetBuildRestriction(kKitchen, kCell, 90);
    EXPECT_FALSE(Hidden(Scenario()));
    m_host.m_iGameplayState = 0;
    // The change of state alone does not hide the decal. The scenario has to be told to look at
    // the state again.
    Scenario().UpdateRestrictionDecalVisibility();
    EXPECT_TRUE(Hidden(Scenario()));
}

TEST_F(ScenarioRestrictionTest, UnknownRoomsBandsAndRemovalKeepToTheirRules)
{
    CDungeonScenario& scenario = Scenario();
    scenario.SetBuildRestriction(kKitchen, kCell, 90);
    // A room that no prefab has: no new decal; the angle goes with its room and cell.
    scenario.SetBuildRestriction(99, 12, 180);
    // The decal still standing is the kitchen's from before, even though the room, cell and angle
    // have already moved on.
    EXPECT_NE(scenario.GetRestrictionDecal(), nullptr);
    EXPECT_EQ(scenario.GetRestrictedRoom(), 99);
    EXPECT_EQ(scenario.GetRestrictedCell(), 12);
    EXPECT_EQ(scenario.GetRestrictedAngle(), 180);
    // A band keeps the decal while its cell is set, and drops it with cell -1.
    scenario.SetBuildRestriction(-1, 40, 41);
    EXPECT_NE(scenario.GetRestrictionDecal(), nullptr);
    // With room -1 the third value is stored as given and need not be a quarter turn.
    EXPECT_EQ(scenario.GetRestrictedAngle(), 41);
    scenario.SetBuildRestriction(-1, -1, 7);
    EXPECT_EQ(scenario.GetRestrictionDecal(), nullptr);
    EXPECT_EQ(scenario.GetRestrictedAngle(), 7);
    // A cell off the grid gives no decal.
    scenario.SetBuildRestriction(kKitchen, 1 << 30, 0);
    EXPECT_EQ(scenario.GetRestrictionDecal(), nullptr);
    // A valid restriction is set again first, so that the removal has a decal to drop and three
    // values to put back to -1.
    scenario.SetBuildRestriction(kKitchen, kCell, 0);
    scenario.RemoveBuildRestriction();
    EXPECT_EQ(scenario.GetRestrictionDecal(), nullptr);
    EXPECT_EQ(scenario.GetRestrictedRoom(), -1);
    EXPECT_EQ(scenario.GetRestrictedCell(), -1);
    EXPECT_EQ(scenario.GetRestrictedAngle(), -1);
}

TEST_F(ScenarioRestrictionTest, AReadRestrictionShowsItsDecalAgainHiddenOutsideConstruction)
{
    Scenario().SetBuildRestriction(kKitchen, kCell, 270);
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(Scenario());
    // The place is copied now, to be compared with the decals that the reading scenarios make for
    // themselves.
    const Common::FixedVector3 placed = Scenario().GetRestrictionDecal()->GetLink()->GetPosition();
    for (const int32_t state : {-1, kConstruction})
    {
        SCOPED_TRACE(state);
        m_host.m_iGameplayState = state;
        // A separate scenario for the same world and player reads the bytes, so its decal can come
        // only from the saved values and not from the first scenario.
        CDungeonScenario read(&World(), 1);
        ASSERT_TRUE(SerialTest::ReadBytes(read, bytes));
        ASSERT_NE(read.GetRestrictionDecal(), nullptr);
        EXPECT_EQ(read.GetRestrictedAngle(), 270);
        EXPECT_EQ(read.GetRestrictionDecal()->GetLink()->GetPosition(), placed);
        EXPECT_EQ(Hidden(read), state != kConstruction);
        // Writing the scenario again gives the same bytes in both states, so whether the decal is
        // hidden is not part of what is saved.
        EXPECT_EQ(SerialTest::WriteBytes(read), bytes);
    }
}
} // namespace
