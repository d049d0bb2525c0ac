// Squads travelling on the world map, the default point and record, the points' hidden flags
// and the map shown instead of the dungeons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Src/Game/GameNotice.h"
#include "Src/Gfx/World.h"
#include "Src/WorldMap/WorldMapFixture.h"

using namespace Gnar;

namespace
{
// Checks how squads move over a generated map and what the map answers for ids it does not hold.
// StartTravel adds a record and sends a notice, UpdateTravel moves the squad's first record one
// step, and an arrival removes the record with a second notice. Two points are put at known
// places, so distances can be worked out by hand; the notices the host collected are emptied
// before each test and counted afterwards.
class WorldMapTravelTest : public WorldMapTest::CWorldMapTest
{
protected:
    void SetUp() override
    {
        CWorldMapTest::SetUp();
        Generate(Layout(2, 0, 3), 8);
        ASSERT_EQ(Map().GetPointCount(), 20);
        // The generated places are overwritten: 6 across and 8 up make the 10 units between the
        // points.
        Map().FindPoint(0)->position = {1.0f, 1.0f, 0.0f};
        Map().FindPoint(1)->position = {7.0f, 9.0f, 0.0f}; // 10 units from point 0
        m_host.m_kNotices.clear();
    }
    // Counts the notices of one kind for one squad that carry the value 0; one with another value
    // is not counted.
    int Notices(int notice, int16_t squad) const
    {
        int count = 0;
        for (const SessionTest::SNotice& n : m_host.m_kNotices)
            count += n.m_iNotice == notice && n.m_iValue == 0 && n.m_iId == squad ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F(WorldMapTravelTest, AMarkerTenUnitsAwayArrivesOnTheFifthStep)
{
    Map().StartTravel(0, 3, 1);
    EXPECT_EQ(Notices(NoticeTravelStarted, 3), 1);
    ASSERT_EQ(Map().GetTravelCount(), 1);
    EXPECT_EQ(Map().GetSquad(3).position, (Common::Vector3{1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(Map().GetSquad(3).destination, 1);
    // Distances left after each step of 2 units. With 2 left the marker has not arrived; the fifth
    // step covers them.
    const float remaining[4] = {8.0f, 6.0f, 4.0f, 2.0f};
    for (float left : remaining)
    {
        EXPECT_FALSE(Map().UpdateTravel(3));
        const Common::Vector3 at = Map().GetSquad(3).position;
        EXPECT_NEAR(std::sqrt((7.0f - at.x) * (7.0f - at.x) + (9.0f - at.y) * (9.0f - at.y)), left, 1e-5f);
        // The way from (1, 1) to (7, 9) is 6 to 8, so x and y must grow as 0.75 to 1: the first
        // step ends at (2.2, 2.6). The division needs a marker that has left its start.
        EXPECT_NEAR((at.x - 1.0f) / (at.y - 1.0f), 0.75f, 1e-5f) << "straight for the destination";
    }
    EXPECT_EQ(Notices(NoticeTravelEnded, 3), 0);
    EXPECT_TRUE(Map().UpdateTravel(3));
    EXPECT_EQ(Notices(NoticeTravelEnded, 3), 1);
    EXPECT_EQ(Notices(NoticeTravelStarted, 3), 1);
    EXPECT_EQ(Map().GetTravelCount(), 0);
    // Once the record is gone the squad reads as a blank with -1 for both ids.
    const WorldMapSquad none = Map().GetSquad(3);
    EXPECT_EQ(none.squadId, -1);
    EXPECT_EQ(none.destination, -1);
    EXPECT_EQ(none.position, (Common::Vector3{0.0f, 0.0f, 0.0f}));
}

TEST_F(WorldMapTravelTest, OnlyTheSquadsFirstRecordMovesAndAnArrivalMovesTheLastRecordIn)
{
    Map().StartTravel(0, 3, 1);
    Map().StartTravel(2, 4, 5);
    // A second record for squad 3, starting from point 1 so that its place, (7, 9), cannot be
    // mistaken for that of the first.
    Map().StartTravel(1, 3, 0);
    const WorldMapSquad other = Map().GetSquad(4);
    EXPECT_FALSE(Map().UpdateTravel(9)) << "no record";
    EXPECT_EQ(Map().GetSquad(4).position, other.position);
    EXPECT_EQ(Map().GetSquad(3).position, (Common::Vector3{1.0f, 1.0f, 0.0f}));
    EXPECT_FALSE(Map().UpdateTravel(3));
    EXPECT_EQ(Map().GetSquad(3).destination, 1);
    EXPECT_NE(Map().GetSquad(3).position, (Common::Vector3{1.0f, 1.0f, 0.0f}));
    // Together with the step above these make five, and the first record arrives and leaves the
    // list.
    for (int i = 0; i < 4; ++i)
        Map().UpdateTravel(3);
    // Squad 3's second record took the first's place in the list and is its first now.
    ASSERT_EQ(Map().GetTravelCount(), 2);
    EXPECT_EQ(Map().GetSquad(3).destination, 0);
    EXPECT_EQ(Map().GetSquad(3).position, (Common::Vector3{7.0f, 9.0f, 0.0f}));
    EXPECT_EQ(Map().GetSquad(4).position, other.position);
}

TEST_F(WorldMapTravelTest, ATravelThatCannotStartOrHasNoWayToGo)
{
    // Ids run from 0 to 19, so 20 is the first one past the end. A bad start raises an assert and
    // leaves neither a record nor a notice.
    Map().StartTravel(20, 3, 1);
    Map().StartTravel(std::numeric_limits<uint32_t>::max(), 3, 1);
    EXPECT_EQ(m_asserts.Count(), 2u);
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));
    EXPECT_EQ(Map().GetTravelCount(), 0);
    EXPECT_TRUE(m_host.m_kNotices.empty());

    // A marker on its destination arrives at once, without a direction to divide by.
    Map().StartTravel(1, 5, 1);
    EXPECT_TRUE(Map().UpdateTravel(5));
    EXPECT_EQ(Notices(NoticeTravelEnded, 5), 1);
    // A destination past the list is the default point at the origin.
    Map().StartTravel(1, 6, 77);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Map().UpdateTravel(6));
    const Common::Vector3 at = Map().GetSquad(6).position;
    // From (7, 9) to the origin is the root of 130, about 11.4; five steps of 2 leave about 1.4,
    // less than one step.
    EXPECT_NEAR(std::sqrt(at.x * at.x + at.y * at.y), std::sqrt(130.0f) - 10.0f, 1e-4f);
    EXPECT_TRUE(Map().UpdateTravel(6)) << "1.4 past the origin's 8/7: the step overshoots and arrives";
}

TEST_F(WorldMapTravelTest, APointPastTheListIsTheDefaultPoint)
{
    // The first two ids lie just past the list; the largest one would turn to -1 if it were read
    // as a signed number.
    for (uint32_t id : {20u, 21u, 0xFFFFu, std::numeric_limits<uint32_t>::max()})
    {
        const WorldMapPoint point = Map().GetPoint(id);
        EXPECT_EQ(point.raidType, 4);
        EXPECT_EQ(point.raidDifficulty, 2);
        EXPECT_EQ(point.raidDungeonId, 255);
        EXPECT_EQ(point.state, 0);
        // Both sheet ids are 0 here, unlike the -1 that generated points use for none.
        EXPECT_EQ(point.raidSheetId, 0);
        EXPECT_EQ(point.raidDungeonSheetId, 0);
        EXPECT_EQ(point.timer, 0.0f);
        EXPECT_EQ(point.position, (Common::Vector3{0.0f, 0.0f, 0.0f}));
        // GetPoint answers with a default, FindPoint with null, so code that wants to change a
        // point has to check the pointer.
        EXPECT_EQ(Map().FindPoint(id), nullptr);
    }
}

TEST_F(WorldMapTravelTest, HiddenFlagsByDungeonOrForEveryPlayer)
{
    struct SCase
    {
        int32_t m_iDungeon;
        uint8_t m_expected[5];
    };
    // Dungeon -1 stands for the dungeons of the players, here 1 and 2; 0 to 4 set their own flag,
    // and 5 and -2 lie outside the five flags and change nothing.
    const SCase kCases[] = {
        {-1, {0, 1, 1, 0, 0}}, // two players
        {0, {1, 0, 0, 0, 0}},  {4, {0, 0, 0, 0, 1}}, {5, {0, 0, 0, 0, 0}}, {-2, {0, 0, 0, 0, 0}},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.m_iDungeon);
        // The flags say hidden, so visible false sets them to 1.
        Map().SetPointVisible(c.m_iDungeon, 3, false);
        for (int d = 0; d < 5; ++d)
            EXPECT_EQ(Map().GetPoint(3).hidden[d], c.m_expected[d]) << d;
        // Clearing with the same dungeon undoes the row, and the next one starts from zeros again.
        Map().SetPointVisible(c.m_iDungeon, 3, true);
        for (int d = 0; d < 5; ++d)
            EXPECT_EQ(Map().GetPoint(3).hidden[d], 0) << d;
    }
    // Ids past the list must not touch any point, which the loop over all flags confirms.
    Map().SetPointVisible(1, 20, false);
    Map().SetPointVisible(-1, std::numeric_limits<uint32_t>::max(), false);
    for (int32_t i = 0; i < 20; ++i)
        for (int d = 0; d < 5; ++d)
            EXPECT_EQ(Map().GetPoint(uint32_t(i)).hidden[d], 0);
}

TEST_F(WorldMapTravelTest, ShowingTheMapTwiceLeavesTheDisplayAsItWas)
{
    Gfx::CWorld& world = m_host.m_world;
    const int sets = world.GetDisplayedSetCount();
    // The count of changes shows that the display was really switched on and back; equal set
    // counts alone could also mean that nothing happened.
    const uint32_t changes = world.GetSetChangeCount();
    ASSERT_GE(Map().GetOctreeIndex(), 1);
    Map().ToggleShown();
    EXPECT_TRUE(Map().IsShown());
    EXPECT_TRUE(world.IsOctreeDisplayed(Map().GetOctreeIndex()));
    EXPECT_EQ(world.GetDisplayedSetCount(), sets + 1);
    Map().ToggleShown();
    EXPECT_FALSE(Map().IsShown());
    EXPECT_FALSE(world.IsOctreeDisplayed(Map().GetOctreeIndex()));
    EXPECT_EQ(world.GetDisplayedSetCount(), sets);
    EXPECT_GT(world.GetSetChangeCount(), changes);
}

namespace
{
// Built on the session fixture and not on the map's, because the number of members has to be set
// before the test starts the world itself.
class WorldMapThreePlayersTest : public SessionTest::CSessionTest
{
};
} // namespace

// Three players: the flags of dungeons 1 to 3 only.
TEST_F(WorldMapThreePlayersTest, EveryPlayerMeansTheThreePlayerDungeons)
{
    // These settings must come before World().Init, which takes the player count from the members.
    m_host.m_iMembers = 3;
    m_host.m_kSetups[2].m_iMemberId = 33;
    m_host.m_kSetups[2].m_uTeam = 3;
    const auto* scenario = GetSheet<CDataSheet_Scenario>(&m_manager, "FourDungeons.scenario");
    ASSERT_NE(scenario, nullptr);
    ASSERT_TRUE(World().Init(scenario, 1, false));
    ASSERT_EQ(World().GetPlayerCount(), 3);
    CWorldMap& map = *World().GetWorldMap();
    // The surface is in place before the points are made, since their rays are cast against it.
    map.SetSurface(std::make_unique<WorldMapTest::CHoledSurface>());
    // Called without a layout or a generator, so the map takes both from the world it belongs to.
    map.GeneratePoints();
    ASSERT_EQ(map.GetPointCount(), 20);
    EXPECT_EQ(map.GetDungeonPoint(3), 2);
    map.SetPointVisible(-1, 4, false);
    // With two players the third flag of this group would stay 0; dungeons 0 and 4 are left out in
    // both cases.
    const uint8_t expected[5] = {0, 1, 1, 1, 0};
    for (int d = 0; d < 5; ++d)
        EXPECT_EQ(map.GetPoint(4).hidden[d], expected[d]) << d;
}
