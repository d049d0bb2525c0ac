// The game world's set-up from a scenario: dungeons from the players' slots, the dungeon each
// member plays handed to the driver, the copied configuration, the link object between the
// local dungeon and the central zone, the local dungeon's octree shown by the controller, the
// animation preload, the camera bounds and clearing.
#include <gtest/gtest.h>

#include <cmath>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/WorldRules.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Gfx/Ground.h"
#include "Src/Gfx/Object.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/PathFinder.h"
#include "Src/Session/SessionFixture.h"
#include "Src/WorldMap/WorldMap.h"
#include "ZorRenderer/OctreeRoot.h"

using namespace Gnar;
using SessionTest::CSessionTest;

namespace
{
// Each test sets the host's public fields first (player slots, local member, member count, replay
// flag) and then initialises the world, because the set-up takes its input from them. Results are
// read back through the getters of the world and from what the host recorded: script calls, member
// dungeons, displayed octrees and camera bounds. Raised assertions are collected in m_asserts, so
// a test can check for a message or for silence. Tests that loop over cases reuse one world and
// therefore call Clear before each Init.
class SessionSetUpTest : public CSessionTest
{
};

TEST_F(SessionSetUpTest, DungeonsFollowThePlayerSlots)
{
    // Slots count from 0 but player dungeons from 1, so slot 1 becomes dungeon 2. Its style is
    // taken over as it is, while team colour 2 comes out as colour index 3.
    m_host.m_kSetups[1].m_uStyle = 1;
    m_host.m_kSetups[1].m_uTeamColour = 2;
    // Member 22 plays dungeon 2, as the pairs checked further down show, so the local dungeon
    // index and the local team both have to be 2.
    m_host.m_iLocalMember = 22;
    InitWorld();

    // Two players plus the central zone at index 0. The check is fatal because the lines below
    // index into the dungeons.
    ASSERT_EQ(World().GetDungeons().Count(), 3);
    EXPECT_NE(World().GetCentralZone(), nullptr);
    EXPECT_EQ(World().GetLocalDungeonIndex(), 2);
    EXPECT_EQ(World().GetPlayerCount(), 2);
    EXPECT_EQ(World().GetController()->GetLocalDungeon(), 2);
    const struct
    {
        int index;
        int style;
        int colour;
        uint8_t team;
    } cases[] = {{1, 0, 1, 1}, {2, 1, 3, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        const CActorPlayerDungeon* dungeon = World().GetPlayerDungeon(c.index);
        ASSERT_NE(dungeon, nullptr);
        EXPECT_EQ(dungeon->GetIndex(), c.index);
        EXPECT_EQ(dungeon->GetStyle(), c.style);
        EXPECT_EQ(dungeon->GetColourIndex(), c.colour);
        EXPECT_EQ(dungeon->GetTeam(), c.team);
        EXPECT_EQ(World().GetTeams()[c.index], c.team);
    }
    // Colour 3 of the sample configuration.
    const Common::Vector3 colour = World().GetPlayerDungeon(2)->GetColour();
    EXPECT_EQ(colour, World().GetPlayerColor(3));
    EXPECT_EQ(World().GetTeams()[0], 0);
    EXPECT_EQ(World().GetLocalTeam(), 2);
    // Each pair is a member and the index of the dungeon handed to it.
    EXPECT_EQ(m_host.m_kMemberDungeons, (std::vector<std::pair<int32_t, uint8_t>>{{11, 1}, {22, 2}}));
    // The west dungeon of the sheet: at x -6000, turned by 90 degrees.
    EXPECT_EQ(World().GetDungeon(1)->GetGround()->GetTranslation(), (Common::Vector3{-6000.0f, 0.0f, 0.0f}));
    EXPECT_EQ(World().GetDungeon(1)->GetRotationDegrees(), 90);
    EXPECT_TRUE(World().GetCentralZone()->IsFogOfWarCreated());
    EXPECT_NE(World().GetFogOfWar(2), nullptr);
    // A regular set-up has to stay silent; a local member without a dungeon does raise assertions.
    EXPECT_TRUE(m_asserts.Messages().empty());
    EXPECT_EQ(m_host.m_kScriptFiles, std::vector<std::string>{"lua/scenarios/smalldungeon.lua"});
    EXPECT_EQ(m_host.m_ambient, (Common::Vector3{0.0f, 0.0f, 0.0f}));
    EXPECT_NE(World().GetPathFinder(), nullptr);
    EXPECT_NE(World().GetWorldMap(), nullptr);
}

TEST_F(SessionSetUpTest, TheControllerShowsTheLocalDungeonsOctree)
{
    m_host.m_iLocalMember = 22;
    InitWorld();
    const int32_t local = World().GetDungeon(2)->GetOctreeIndex();
    const int32_t other = World().GetDungeon(1)->GetOctreeIndex();
    ASSERT_GT(local, 0);
    // Were both dungeons in one octree, the two display checks below would contradict each other,
    // so the test stops here.
    ASSERT_NE(local, other);
    EXPECT_TRUE(m_host.m_world.IsOctreeDisplayed(local));
    EXPECT_FALSE(m_host.m_world.IsOctreeDisplayed(other));
    EXPECT_EQ(m_host.m_world.GetDisplayedSetCount(), 1);
}

TEST_F(SessionSetUpTest, PlayerCountComesFromTheReplayOrTheDriver)
{
    // Without a replay the member count decides; with one, the replay's own count wins. Two
    // members and a replay of one player give 1 + 1 = 2 dungeons, the extra one being the central
    // zone. In the last case four members still give 3, so the players stop at two.
    const struct
    {
        bool replay;
        int32_t replayPlayers;
        int32_t members;
        int32_t dungeons;
    } cases[] = {{false, 0, 1, 2}, {false, 0, 2, 3}, {true, 1, 2, 2}, {true, 2, 1, 3}, {false, 0, 4, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.members) + (c.replay ? " replay" : ""));
        CSessionTest::m_host.m_bReplay = c.replay;
        m_host.m_iReplayPlayers = c.replayPlayers;
        m_host.m_iMembers = c.members;
        // The first pass clears before this test has initialised anything, so Clear must also cope
        // with an empty world.
        World().Clear();
        World().Init(Scenario(), 0, false);
        EXPECT_EQ(World().GetDungeons().Count(), c.dungeons);
    }
}

TEST_F(SessionSetUpTest, MissingLocalMemberAndLeftCoroutinesAreReported)
{
    // 33 matches neither member 11 nor 22, so no dungeon becomes local: the index stays 0 and no
    // link object is made.
    m_host.m_iLocalMember = 33;
    m_host.m_bCoroutines = true;
    InitWorld();
    EXPECT_TRUE(m_asserts.Contains("Map should be empty"));
    EXPECT_TRUE(m_asserts.Contains("Didn't Find a Dungeon for Displaying?"));
    EXPECT_EQ(World().GetLocalDungeonIndex(), 0);
    EXPECT_EQ(World().GetLinkObject(), nullptr);
    // Emptied so that the next message can only come from the lookup of index 0, which is the
    // central zone and not a player dungeon.
    m_asserts.Clear();
    EXPECT_EQ(World().GetPlayerDungeon(0), nullptr);
    EXPECT_TRUE(m_asserts.Contains("Specified ID does not correpond to a player dungeon! Imminent crash!"));
    EXPECT_EQ(World().GetPlayerDungeon(7), nullptr);
}

TEST_F(SessionSetUpTest, CampaignStyleRuleTurnsEveryDungeonToStyleOne)
{
    // The style changes only when the game is a campaign and the value is 1. Either one alone
    // leaves the slot's style 0.
    const struct
    {
        bool campaign;
        int32_t value;
        int style;
    } cases[] = {{true, 1, 1}, {true, 0, 0}, {false, 1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.campaign) + " " + std::to_string(c.value));
        m_host.m_iCampaignStyleValue = c.value;
        World().Clear();
        World().Init(Scenario(), 0, c.campaign);
        EXPECT_EQ(World().GetPlayerDungeon(1)->GetStyle(), c.style);
        EXPECT_EQ(World().IsCampaign(), c.campaign);
    }
}

TEST_F(SessionSetUpTest, AnimPreloadTellsWhichStylesPlay)
{
    // The first argument tells whether some slot has style 0, the second whether some slot has
    // style 1. Slots 0 and 1 give true,true, while two slots of style 1 give false,true.
    const struct
    {
        uint8_t first;
        uint8_t second;
        const char* call;
    } cases[] = {{1, 1, "Script:AnimPreload(false,true)"},
                 {0, 0, "Script:AnimPreload(true,false)"},
                 {0, 1, "Script:AnimPreload(true,true)"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_host.m_kSetups[0].m_uStyle = c.first;
        m_host.m_kSetups[1].m_uStyle = c.second;
        // The whole list is compared below, so calls left from the previous case would make it
        // fail.
        m_host.m_kScripts.clear();
        World().Clear();
        World().Init(Scenario(), 0, false);
        EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{c.call});
    }
}

TEST_F(SessionSetUpTest, ConfigurationGivesThresholdsAndUnlockPrices)
{
    InitWorld();
    const Common::TArray<int32_t>& thresholds = World().GetExperienceThresholds();
    ASSERT_EQ(thresholds.Count(), 10);
    int64_t power = 1;
    // Each threshold is three times the one before: 100, 300, 900, up to 100 * 19683 = 1968300 for
    // the tenth.
    for (int i = 0; i < thresholds.Count(); ++i, power *= 3)
        EXPECT_EQ(thresholds[i], 100 * power) << i;
    const int32_t prices[] = {0, 100, 250, 500};
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(World().GetUnlockPrice(kind), prices[kind]);
    // Addresses are compared here: the rules point into the world's own configuration, so the
    // pointer is good only as long as that configuration lives.
    EXPECT_EQ(GetWorldRules().m_pDungeonLevels, &World().GetConfig()->DungeonLevels);
    EXPECT_EQ(GetWorldRules().m_iSquadRepsPerMember, World().GetConfig()->SquadRepsPerMember);
    // Colour channels are scaled from 0..255 to 0..1, so 200 becomes about 0.784.
    const Common::Vector3 first = World().GetPlayerColor(1);
    EXPECT_FLOAT_EQ(first.x, 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(first.y, 30.0f / 255.0f);
}

TEST_F(SessionSetUpTest, LinkObjectStandsHalfWayInItsOwnOctree)
{
    InitWorld();
    const Gfx::CObject* link = World().GetLinkObject();
    ASSERT_NE(link, nullptr);
    const ZorRenderer::LOctreeRoot* octree = m_host.m_world.GetOctree(World().GetLinkOctree());
    ASSERT_NE(octree, nullptr);
    EXPECT_EQ(Common::FixedVector3::ToWorld(octree->GetSize()), 32768.0f);
    EXPECT_EQ(octree->GetDepth(), 1);
    EXPECT_EQ(octree->GetOrigin().z, Common::FixedVector3::FromWorld(7700.0f));
    EXPECT_TRUE(m_host.m_world.IsOctreeDisplayed(World().GetLinkOctree()));
    EXPECT_EQ(link->GetDesc().m_iOctree, World().GetLinkOctree());
    EXPECT_STREQ(link->GetDesc().m_szName, "undefined");
    EXPECT_STREQ(link->GetDesc().m_szModelFile, World().GetConfig()->GameModelFile.Get());

    const Common::FixedVector3 position = link->GetLink().GetPosition();
    // The object shares x and y with its octree's origin but not the height: 300 against 7700.
    EXPECT_EQ(position.z, Common::FixedVector3::FromWorld(300.0f));
    EXPECT_EQ(position.x, octree->GetOrigin().x);
    EXPECT_EQ(position.y, octree->GetOrigin().y);
    const Common::Vector3 local = World().GetDungeon(1)->GetGroundCentre();
    const Common::Vector3 central = World().GetCentralZone()->GetGroundCentre();
    // The tolerance absorbs the rounding of the fixed-point position against a midpoint worked out
    // in floats.
    EXPECT_NEAR(Common::FixedVector3::ToWorld(position.x), (local.x + central.x) / 2.0f, 0.01f);
    EXPECT_NEAR(Common::FixedVector3::ToWorld(position.y), (local.y + central.y) / 2.0f, 0.01f);

    // Turned about the vertical axis by the angle between the way to the centre and (0, 1, 0).
    Common::Vector3 way = central - local;
    // With unit length, the dot product with (0, 1, 0) is just way.y, which is why acos(way.y)
    // serves as the independent check below.
    way.Normalize();
    const float angle = CActorSession::GetAngleBetweenVectors(way, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(link->GetLink().GetRotation(), Common::Quaternion::FromAxisAngle(angle, {0.0f, 0.0f, 1.0f}));
    EXPECT_NEAR(angle, std::acos(way.y), 1e-6f);
}

TEST_F(SessionSetUpTest, AngleBetweenVectors)
{
    // The inputs are not unit vectors, so the lengths must be divided out: (1, 1, 0) and (0, 5, 0)
    // give 5 / (1.4142 * 5) = 0.7071, which is 45 degrees. Opposite vectors give pi.
    const struct
    {
        Common::Vector3 a;
        Common::Vector3 b;
        float radians;
    } cases[] = {{{1, 0, 0}, {0, 1, 0}, 1.5707964f},
                 {{0, 2, 0}, {0, 1, 0}, 0.0f},
                 {{-3, 0, 0}, {1, 0, 0}, 3.1415927f},
                 {{1, 1, 0}, {0, 5, 0}, 0.7853982f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CActorSession::GetAngleBetweenVectors(c.a, c.b), c.radians, 1e-6f);
}

TEST_F(SessionSetUpTest, CameraBoundsHoldEveryGridLessHalfACell)
{
    InitWorld();
    // Starting from 0 keeps the world's origin inside the expected bounds.
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    for (const CActorDungeon* dungeon : World().GetDungeons())
    {
        const CNavMap* grid = dungeon->GetGrid();
        // The first and the last cell are enough to span a grid; the last index is the size less
        // one.
        for (const Common::FixedVector3& corner :
             {grid->CellToPosition(0, 0), grid->CellToPosition(grid->GetWidth() - 1, grid->GetHeight() - 1)})
        {
            // Half a cell is taken off on both sides, so the minimum moves outwards and the
            // maximum inwards: corners at -6400 and 6400 would give -6450 and 6350.
            const float x = Common::FixedVector3::ToWorld(corner.x) - 50.0f;
            const float y = Common::FixedVector3::ToWorld(corner.y) - 50.0f;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    const CActorCamera::SBounds& bounds = m_host.m_camera.GetBounds();
    EXPECT_EQ(bounds.m_fMinX, minX);
    EXPECT_EQ(bounds.m_fMaxX, maxX);
    EXPECT_EQ(bounds.m_fMinY, minY);
    EXPECT_EQ(bounds.m_fMaxY, maxY);
    // These fixed limits do not depend on the loop above, so bounds left at zero could not pass.
    EXPECT_LT(bounds.m_fMinX, -6000.0f);
    EXPECT_GT(bounds.m_fMaxX, 6000.0f);
}

TEST_F(SessionSetUpTest, ClearEmptiesTheWorldForANewGame)
{
    InitWorld();
    // Something of each kind is created first, since the empty results after Clear would otherwise
    // prove nothing.
    World().SpawnCharacter(1, 0, "Imp.character", 1, 0, 0);
    World().CreateSquad(1, 0);
    World().CreateTrap(1, 1, "spikes", 0, 0);
    World().RegisterNotice(1, 2);
    World().StartCutSceneZone("Crypt.dungeon", "CryptScene");
    EXPECT_EQ(GetNavigationWorld(), &World());

    World().Clear();

    EXPECT_EQ(World().GetDungeons().Count(), 0);
    EXPECT_EQ(World().GetCharacters().Count(), 0);
    EXPECT_EQ(World().GetTraps().Count(), 0);
    EXPECT_EQ(World().GetSquad(0), nullptr);
    EXPECT_EQ(World().GetController(), nullptr);
    EXPECT_EQ(World().GetLinkObject(), nullptr);
    EXPECT_EQ(World().GetActiveCutSceneZone(), nullptr);
    // The navigation world is reached through a global function, so Clear has to withdraw the
    // pointer as well as empty the containers.
    EXPECT_EQ(GetNavigationWorld(), nullptr);
    Common::TArray<int32_t> subscribers;
    World().GetNoticeSubscribers(1, subscribers);
    EXPECT_EQ(subscribers.Count(), 0);

    InitWorld();
    // Ids start from 1 again in the second game; leftovers from the first would shift the id or
    // the count.
    EXPECT_EQ(World().SpawnCharacter(1, 0, "Imp.character", 1, 0, 0)->GetId(), 1);
    EXPECT_EQ(World().GetCharacters().Count(), 2);
}
} // namespace
