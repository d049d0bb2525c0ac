// The central zone: its fog records by team, the vision rebuild of every step from its units
// and the scripts' fog-of-war points, its gateways and its saved points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/FowPoint.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/PlayerFogOfWar.h"
#include "Src/Net/PlayerSetup.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;

namespace
{
// Builds a session world for each test and checks the central zone through what can be read back
// from it. The fog tests add points or a unit to the zone, step the zone alone, and then read the
// circles that the step wrote into a team's record. Refused calls are told by the messages that
// m_asserts collects, so a test goes on after them. The second fixture registers the sample level
// before the world is made, and its test compares the gateway rooms with the grid, the player
// setups and the painted tiles.
class CentralZoneTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }
    CActorCentralZone& Zone() { return *World().GetCentralZone(); }
    // A point of a team at world (x, y) with a radius in world units.
    int32_t AddPoint(float x, float y, float radius, int8_t team)
    {
        // The cast to int64_t drops what is left below one fixed-point unit. The returned id is
        // the handle that RemoveFowPoint takes.
        return Zone().AddFowPoint(Common::FixedVector3::FromVector3({x, y, 0.0f}),
                                  int64_t(radius * Common::FixedVector3::kUnitsPerWorldUnit), team);
    }
};

TEST_F(CentralZoneTest, EveryPlayerTeamHasOneRecordAndASecondCreationIsRefused)
{
    const auto& records = Zone().GetFogRecords();
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records[0].key, 1);
    EXPECT_EQ(records[1].key, 2);
    EXPECT_EQ(Zone().GetFogOfWar(2)->GetTeam(), 2);
    // A team without a record gets null, and the call raises the message checked next.
    EXPECT_EQ(Zone().GetFogOfWar(7), nullptr);
    EXPECT_TRUE(m_asserts.Contains("No fog of war??"));
    Zone().CreateFogOfWar(0.0f, 0.0f, 100.0f, 100.0f);
    EXPECT_TRUE(m_asserts.Contains("Fow already created"));
    EXPECT_EQ(records.Count(), 2) << "a team's second record replaces its first";
}

TEST_F(CentralZoneTest, ACampaignHasOneRecordForTheFirstDungeonsTeam)
{
    // SetUp has already made a world with two records, so it is cleared and the session set up
    // again before the records are counted.
    World().Clear();
    m_pSession->Init(Scenario(), 1, true);
    const auto& records = World().GetCentralZone()->GetFogRecords();
    ASSERT_EQ(records.Count(), 1);
    // The key is compared with the team listed for dungeon 1 and not with a fixed number, so the
    // check holds whichever team that dungeon gets.
    EXPECT_EQ(records[0].key, World().GetTeams()[1]);
}

TEST_F(CentralZoneTest, TheRebuildKeepsOneHundredTwentyEightCirclesInlineAndMovesTheNextToTheOverflow)
{
    const CPlayerFogOfWar& fog = *Zone().GetFogOfWar(1);
    std::vector<int32_t> ids;
    // The x values run from 100 to 227. Circle 127 read back at 227 therefore shows that the
    // circles keep the order in which the points were added.
    for (int i = 0; i < 128; ++i)
        ids.push_back(AddPoint(100.0f + i, 200.0f, 50.0f, 1));
    AddPoint(500.0f, 500.0f, 10.0f, 9); // a team without record adds nothing
    Zone().Step(50.0f);
    EXPECT_EQ(fog.GetCircleCount(), 128);
    EXPECT_EQ(fog.GetOverflow().Capacity(), 0) << "no allocation below 129 circles";
    EXPECT_FLOAT_EQ(fog.GetCircles()[127].m_fX, 227.0f);
    EXPECT_FLOAT_EQ(fog.GetCircles()[127].m_fRadius, 50.0f);
    EXPECT_TRUE(fog.IsChanged());

    // The 129th circle does not go to the overflow alone: the overflow then counts 129, so the 128
    // earlier ones move with it and GetCircles still gives one unbroken run.
    ids.push_back(AddPoint(900.0f, 900.0f, 20.0f, 1));
    Zone().Step(50.0f);
    EXPECT_EQ(fog.GetCircleCount(), 129);
    EXPECT_EQ(fog.GetCircleTotal(), 129);
    EXPECT_EQ(fog.GetOverflow().Count(), 129);
    EXPECT_FLOAT_EQ(fog.GetCircles()[128].m_fX, 900.0f);

    Zone().RemoveFowPoint(ids.back());
    Zone().RemoveFowPoint(12345); // unknown: nothing
    Zone().Step(50.0f);
    EXPECT_EQ(fog.GetCircleCount(), 128) << "the next step starts inline again";
    // The points belonged to teams 1 and 9, so team 2's record stays empty.
    EXPECT_EQ(Zone().GetFogOfWar(2)->GetCircleTotal(), 0);
    // Ids 1 to 128 went to the first points, 129 to the point of team 9 and 130 to the one
    // removed, so the next is 131.
    EXPECT_EQ(Zone().GetNextFowPointId(), 131) << "ids are never reused";
}

TEST_F(CentralZoneTest, AUnitInTheZoneSeesTwelveHundredUnitsAround)
{
    CActorCharacter* imp = World().SpawnCharacter(1, 1, "Imp.character", 0, 0, 0);
    ASSERT_NE(imp, nullptr);
    // As a unit walking through a gateway is listed in the zone.
    World().GetDungeon(1)->RemoveKindId(imp->GetKind(), imp->GetId());
    // The id has left dungeon 1's list just before, so the unit is not listed in both dungeons
    // when the zone steps.
    Zone().AddKindId(imp->GetKind(), imp->GetId());
    Zone().Step(50.0f);
    const CPlayerFogOfWar& fog = *Zone().FindFogOfWar(imp->GetTeam());
    ASSERT_EQ(fog.GetCircleTotal(), 1);
    const Common::Vector3 at = imp->GetPosition().ToVector3();
    EXPECT_FLOAT_EQ(fog.GetCircles()[0].m_fX, at.x);
    EXPECT_FLOAT_EQ(fog.GetCircles()[0].m_fY, at.y);
    EXPECT_FLOAT_EQ(fog.GetCircles()[0].m_fRadius, 1200.0f);
}

TEST_F(CentralZoneTest, GatewayIndicesOutsideTheRegisteredOnesAreRefused)
{
    // Gateway cells are asked for from 1 up to this count, which makes 0 and count + 1 the nearest
    // refused values on either side.
    const int32_t count = Zone().GetGatewayRooms().Count();
    // The list of messages is compared as a whole below, so those from setting up the world must
    // go first.
    m_asserts.Clear();
    EXPECT_EQ(Zone().GetGatewayCell(0), 0);
    EXPECT_EQ(Zone().GetGatewayCell(count + 1), 0);
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"index out of range", "index out of range"}));
    // Index 0 answers true here although GetGatewayCell refuses it, so the two methods do not
    // share one range.
    EXPECT_TRUE(Zone().HasGatewayTo(0));
    EXPECT_FALSE(Zone().HasGatewayTo(count + 1));
    EXPECT_FALSE(Zone().HasGatewayTo(-1));
    EXPECT_TRUE(Zone().CharacterCanChangeDungeon(nullptr, 0));
}

class CentralZoneLevelTest : public DungeonTest::CDungeonLevelTest
{
protected:
    void SetUp() override
    {
        // The level has to be registered before InitWorld, as the world takes its dungeons from
        // the registered levels while it is built.
        m_level.RegisterAll();
        InitWorld();
    }
    // The session is emptied here, while the fixture's members still exist.
    void TearDown() override { m_pSession->Clear(); }
};

// The sample zone's two gateway rooms: the west one leads into dungeon 1 and wears player 0's
// colour, the east one dungeon 2's; each is entered on the hall cell before its door.
TEST_F(CentralZoneLevelTest, TheSampleGatewaysWearTheirPlayersColourAndOpenOnTheHall)
{
    const CActorCentralZone& zone = *World().GetCentralZone();
    const CNavMap& grid = *zone.GetGrid();
    ASSERT_EQ(zone.GetGatewayRooms().Count(), 2);
    struct SCase
    {
        int32_t player;
        int32_t entryX, entryY;
    };
    for (const SCase c : {SCase{0, 4, 32}, SCase{1, 59, 31}})
    {
        SCOPED_TRACE(c.player);
        // The room list counts from 0 but the gateway methods from 1: player 1 has entry 1 of the
        // list, room id 2 and gateway 2.
        const uint16_t id = zone.GetGatewayRooms()[c.player];
        EXPECT_EQ(id, c.player + 1) << "the zone of its cells";
        const CActorRoom* room = zone.GetRoom(id);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->GetRoomType(), CActorRoom::kTypeGateway);
        EXPECT_EQ(zone.GetGatewayCell(c.player + 1), grid.GetCellIndex(*grid.GetCellAt(c.entryX, c.entryY)));
        EXPECT_TRUE(zone.HasGatewayTo(c.player + 1));
        // The colour table is asked with the setup's team colour plus one.
        const int32_t team = m_host.GetPlayerSetup(c.player).m_uTeamColour;
        const Common::Vector3 colour = World().GetPlayerColor(team + 1);
        CLevelNodeGroup::NodeList tiles(CActorCentralZone::kGatewayPaintTiles);
        room->GetLevelNode()->CollectTilesUnder(tiles, "ColourGroup");
        // The exact count also keeps the loop below from passing on an empty list.
        ASSERT_EQ(tiles.Count(), 2);
        for (int32_t i = 0; i < tiles.Count(); ++i)
        {
            const auto* tile = dynamic_cast<const CLevelNodeTile*>(tiles.GetAt(i));
            ASSERT_NE(tile, nullptr);
            ASSERT_NE(tile->GetObject(), nullptr);
            const Gfx::CObject::SMaterialParameter* paint =
                tile->GetObject()->FindMaterialParameter("PAINTCOLOR10");
            ASSERT_NE(paint, nullptr);
            // The paint carries the player's colour in its first three components and zero in the
            // fourth.
            EXPECT_EQ(paint->m_value, Common::Vector4(colour.x, colour.y, colour.z, 0.0f));
        }
    }
    // With equal colours, two gateways painted for the wrong players would still pass the loop
    // above.
    EXPECT_NE(World().GetPlayerColor(1), World().GetPlayerColor(2)) << "two colours to tell apart";
    EXPECT_FALSE(zone.HasGatewayTo(3));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{}) << "no room without a zone";
}
} // namespace
