// The dungeon base: its level loaded with the player's style, the ground and grid it takes
// over, its own octree, its rooms by id and its props, and elements created in it by number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Dungeon/DungeonScripts.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Gfx/World.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Support/TempFolder.h"
#include "Support/TestRoom.h"
#include "ZorRenderer/OctreeRoot.h"

using namespace Gnar;

namespace
{
// Adds a room factory to the level fixture, whose host, session, log and assert recorder the tests
// read directly. The world does not exist until a test calls InitWorld or the session's Init, so
// anything that must shape it, such as the player setups, is written before that call.
class ActorDungeonTest : public DungeonTest::CDungeonLevelTest
{
protected:
    // The room comes back without being registered: the test hands it to AddRoom, which gives it
    // its id and puts it among the dungeon's rooms. The dungeon number passed here should match
    // the dungeon it is added to, hence the 2 in the tests on dungeon 2.
    CActorRoom* NewRoom(int32_t type, int8_t dungeon = 1)
    {
        return TestSupport::MakeTestRoom(World(), dungeon, "kitchen.room", type);
    }
};

TEST_F(ActorDungeonTest, PlayerDungeonsLoadTheirLevelWithTheirStyleAndTakeItsGroundOver)
{
    // Setup 0 belongs to dungeon 1 and setup 1 to dungeon 2. The styles run against the setup
    // indices, so a level dressed by its setup's index instead of its style would show. They have
    // to be set before Init, which loads the levels.
    m_host.m_kSetups[0].m_uStyle = 1;
    m_host.m_kSetups[1].m_uStyle = 0;
    m_pSession->Init(Scenario(), 1, false);
    struct Case
    {
        int32_t index;
        const char* file;
        int32_t style;
        float x;
        float degrees;
    };
    for (const Case& c : {Case{1, "levels/dungeon_west.xml", 1, -6000.0f, 90.0f},
                          Case{2, "levels/dungeon_east.xml", 0, 6000.0f, 270.0f}})
    {
        const CActorDungeon* dungeon = World().GetDungeon(c.index);
        ASSERT_NE(dungeon, nullptr);
        const CLevelNodeDungeon* node = dungeon->GetLevelNode();
        ASSERT_NE(node, nullptr) << c.file;
        EXPECT_STREQ(node->GetName(), c.file);
        EXPECT_STREQ(node->GetFileName(), c.file);
        EXPECT_EQ(node->GetType(), CLevelNodeDungeon::kType);
        EXPECT_GT(node->GetChildren().Count(), 0) << "the level's nodes hang under the dungeon's node";
        // The ground has one holder at a time: once the dungeon has it, the node's pointer is
        // null, while the node itself stays as the parent of the level's other nodes.
        EXPECT_EQ(node->GetGround(), nullptr) << "the dungeon took the ground over";
        const Gfx::CGround* ground = dungeon->GetGround();
        ASSERT_NE(ground, nullptr);
        // This has to stop the test on failure, because the cast on the next statement is
        // unchecked and relies on the ground being a textured one.
        ASSERT_TRUE(ground->IsTextured());
        EXPECT_EQ(static_cast<const Gfx::CTexturedGround*>(ground)->GetAppliedSet(), c.style)
            << "the style is the level's clan";
        ASSERT_NE(dungeon->GetGrid(), nullptr);
        EXPECT_GT(dungeon->GetGrid()->GetCellCount(), 0);
        EXPECT_EQ(ground->GetTranslation().x, c.x);
        EXPECT_EQ(dungeon->GetRotationDegrees(), static_cast<int32_t>(c.degrees));
        // Turning the x axis shows the sense of the rotation as well as its size: 90 degrees gives
        // about (0, 1) and 270 degrees about (0, -1). The tolerance takes up the float rounding of
        // sine and cosine.
        const Common::Vector3 turned = ground->GetRotation().RotateVector({1.0f, 0.0f, 0.0f});
        const float radians = c.degrees * 3.14159265f / 180.0f;
        EXPECT_NEAR(turned.x, std::cos(radians), 1e-5f);
        EXPECT_NEAR(turned.y, std::sin(radians), 1e-5f);

        // Its own octree, centred 6400 units along both axes of the dungeon and 7400 up.
        ASSERT_NE(dungeon->GetOctreeIndex(), 0);
        EXPECT_EQ(ground->GetOctreeIndex(), dungeon->GetOctreeIndex());
        const ZorRenderer::LOctreeRoot* octree = m_host.m_world.GetOctree(dungeon->GetOctreeIndex());
        ASSERT_NE(octree, nullptr);
        EXPECT_EQ(Common::FixedVector3::ToWorld(octree->GetSize()), 8192.0f);
        EXPECT_EQ(octree->GetDepth(), 4);
        // The offset is turned with the dungeon before its position is added. For the west level
        // (6400, 6400) becomes (-6400, 6400), which puts the centre at x = -6000 - 6400 = -12400
        // and y = 6400. The height is not affected by the turn.
        const Common::Vector3 centre = ground->GetRotation().RotateVector({6400.0f, 6400.0f, 0.0f});
        EXPECT_NEAR(Common::FixedVector3::ToWorld(octree->GetOrigin().x), c.x + centre.x, 0.01f);
        EXPECT_NEAR(Common::FixedVector3::ToWorld(octree->GetOrigin().y), centre.y, 0.01f);
        EXPECT_NEAR(Common::FixedVector3::ToWorld(octree->GetOrigin().z), 7400.0f, 0.01f);
    }
    EXPECT_EQ(World().GetDungeon(0)->GetOctreeIndex(), 0) << "the central zone keeps the shared octree";
    // ... which it re-centres: the central zone stands at (0, 0) unturned.
    const ZorRenderer::LOctreeRoot* shared = m_host.m_world.GetOctree(0);
    ASSERT_NE(shared, nullptr);
    // With no turn and no offset there is nothing to round, so the fixed point origin can be
    // compared exactly.
    EXPECT_EQ(shared->GetOrigin(), Common::FixedVector3::FromVector3({6400.0f, 6400.0f, 7400.0f}));
}

TEST_F(ActorDungeonTest, ADungeonTurnedBy270DegreesGetsItsOctreeAtItsTurnedCentre)
{
    InitWorld();
    CDataSheet_DungeonInfo info;
    const char file[] = "levels/dungeon_east.xml";
    // The length leaves out the terminating zero that sizeof counts for a character array.
    info.LevelFile.Assign(file, sizeof(file) - 1);
    info.PositionX = 6000;
    info.PositionY = 0;
    info.Rotation = 270;
    // The world's own dungeons have already logged their octrees, so the log is emptied to leave
    // just the lines of the dungeon made below.
    m_log.Clear();
    CActorPlayerDungeon dungeon(World());
    // The qualified name calls the base class's Init directly, even on a player dungeon, so the
    // set-up of the base is tested alone. The dungeon is a local one with index 3 and is not put
    // into the world.
    ASSERT_TRUE(dungeon.CActorDungeon::Init(3, &info, 0));
    const ZorRenderer::LOctreeRoot* octree = m_host.m_world.GetOctree(dungeon.GetOctreeIndex());
    ASSERT_NE(octree, nullptr);
    EXPECT_EQ(Common::FixedVector3::ToWorld(octree->GetSize()), 8192.0f);
    EXPECT_EQ(octree->GetDepth(), 4);
    // The origin is compared bit for bit below, so the angle is built from a float pi, divided by
    // 180 first and multiplied by 270 last. Another grouping can round differently in the last bit
    // and move the fixed point result.
    const Common::Quaternion turn =
        Common::Quaternion::FromAxisAngle(270.0f * (4.0f * std::atan(1.0f) / 180.0f), {0.0f, 0.0f, 1.0f});
    Common::Vector3 centre =
        turn.RotateVector({6400.0f, 6400.0f, 0.0f}) + Common::Vector3{6000.0f, 0.0f, 0.0f};
    centre.z += 7400.0f;
    EXPECT_EQ(octree->GetOrigin(), Common::FixedVector3::FromVector3(centre));
    // A quarter turn back: (6400, 6400) becomes (6400, -6400).
    EXPECT_NEAR(Common::FixedVector3::ToWorld(octree->GetOrigin().x), 12400.0f, 0.01f);
    EXPECT_NEAR(Common::FixedVector3::ToWorld(octree->GetOrigin().y), -6400.0f, 0.01f);
    EXPECT_TRUE(m_log.Contains("[World] CreateOctree " + std::to_string(dungeon.GetOctreeIndex())));
    ASSERT_NE(dungeon.GetRootCoroutine(), nullptr) << "Init makes the root coroutine";
    EXPECT_EQ(dungeon.GetRootCoroutine()->GetWaitTimer(), -1.0f);
    dungeon.DeleteRooms();
}

TEST_F(ActorDungeonTest, TheCentralZoneOfAWorldWithoutOctreesIsToldSo)
{
    InitWorld();
    // The renderer's world is emptied after the session is up, so the central dungeon below looks
    // for the shared octree 0 and does not find it. The result of its Init is left open: what
    // matters is the single assert and that its octree index stays 0.
    m_host.m_world.Release();
    CActorDungeon central(World());
    CDataSheet_DungeonInfo info;
    const char file[] = "levels/central.xml";
    info.LevelFile.Assign(file, sizeof(file) - 1);
    central.Init(0, &info, -1);
    // The released world's bag keeps its slots, all free: the base octree's slot is not valid.
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"Attempting to access a non valid element"}));
    EXPECT_EQ(central.GetOctreeIndex(), 0);
    central.DeleteRooms();
}

TEST_F(ActorDungeonTest, EverySavedDungeonClassHasItsClassIdAndTheBaseNone)
{
    InitWorld();
    EXPECT_EQ(World().GetDungeon(0)->GetClassId(), 0x3198E732u);
    EXPECT_EQ(World().GetDungeon(1)->GetClassId(), 0x589F0B5Bu);
    // Read before the base class is asked, since the recorder gathers messages over the whole
    // test: at this point an empty list proves that both saved classes answered without an assert.
    EXPECT_TRUE(m_asserts.Messages().empty());
    CActorDungeon base(World());
    EXPECT_EQ(base.GetClassId(), 0u);
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"You forgot to specify CLASS_ID for your virtual class"});
}

TEST_F(ActorDungeonTest, ADungeonWithoutSheetOrGroundFailsItsSetUp)
{
    InitWorld();
    CActorPlayerDungeon dungeon(World());
    // The same object goes through two failing set-ups: without a sheet it is refused, and the
    // refusal does not keep it from being tried again with a sheet whose level file does not
    // exist.
    EXPECT_FALSE(dungeon.CActorDungeon::Init(3, nullptr, 0));
    CDataSheet_DungeonInfo info;
    const char missing[] = "levels/missing.xml";
    info.LevelFile.Assign(missing, sizeof(missing) - 1);
    EXPECT_FALSE(dungeon.CActorDungeon::Init(3, &info, 0));
    EXPECT_TRUE(m_log.Contains("Dungeon 3: the level levels/missing.xml gave no ground"));
    // It stands on a plain ground all the same, so that a world holding it can still be saved.
    ASSERT_NE(dungeon.GetGround(), nullptr);
    EXPECT_FALSE(dungeon.GetGround()->IsTextured());
    EXPECT_EQ(dungeon.GetGrid()->GetWidth(), 20);
}

TEST_F(ActorDungeonTest, RoomsAreKeptByIdAndFoundByType)
{
    InitWorld();
    CActorDungeon& dungeon = *World().GetDungeon(1);
    // The ids go in as 9, 3, 5, out of order, so that the list read below can tell sorting by id
    // from order of insertion.
    dungeon.AddRoom(NewRoom(CActorRoom::kTypeSacrifice), 9);
    dungeon.AddRoom(NewRoom(4), 3);
    dungeon.AddRoom(NewRoom(CActorRoom::kTypeSacrifice), 5);
    CActorRoom* replaced = NewRoom(CActorRoom::kTypeSacrifice);
    // The new room has another type than the one it replaces. The count stays at 3, and all three
    // remaining rooms are now sacrifice rooms.
    dungeon.AddRoom(replaced, 3); // the room held under 3 is deleted
    EXPECT_EQ(dungeon.GetRoomCount(), 3);
    EXPECT_EQ(dungeon.GetRoom(3), replaced);
    EXPECT_EQ(replaced->GetId(), 3);
    EXPECT_EQ(dungeon.GetRoom(4), nullptr);

    Common::TArray<CActorRoom*> sacrifice;
    sacrifice.Add(nullptr); // appended after what the list holds
    dungeon.GetRoomsOfType(CActorRoom::kTypeSacrifice, sacrifice);
    // One null entry that was there before plus three rooms make 4. The rooms follow in rising id,
    // 3, 5, 9, not in the order they were added.
    ASSERT_EQ(sacrifice.Count(), 4);
    EXPECT_EQ(sacrifice[1]->GetId(), 3);
    EXPECT_EQ(sacrifice[2]->GetId(), 5);
    EXPECT_EQ(sacrifice[3]->GetId(), 9);
    Common::TArray<CActorRoom*> none;
    dungeon.GetRoomsOfType(7, none);
    EXPECT_TRUE(none.IsEmpty());

    // AddSyncValues adds to what the sums already hold, so they are cleared first to read this
    // dungeon's share alone: index 1 plus 3 rooms gives 4, in its own sum and in the overall one.
    m_host.m_sums.Clear();
    dungeon.AddSyncValues(m_host.m_sums);
    EXPECT_EQ(m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_DUNGEON], 1 + 3) << "index and room count";
    EXPECT_EQ(m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_CRC], 1 + 3);
    // The lists hold bare ids, so 40 and 41 need no characters behind them. The dump's character
    // count adds up the lists: one id in list 2 and one in list 3 give 2.
    dungeon.AddKindId(2, 40);
    dungeon.AddKindId(3, 41);
    dungeon.DebugDump();
    EXPECT_TRUE(m_log.Contains("m_iDungeonId = 1, m_kRooms    = 3, iCharCount = 2, m_iOctreeIndex = " +
                               std::to_string(dungeon.GetOctreeIndex()) + ", "));
    dungeon.DeleteRooms();
    EXPECT_EQ(dungeon.GetRoomCount(), 0);
}

TEST_F(ActorDungeonTest, ARoomWithoutIdTakesANewZoneAndAGatewayRoomBecomesTheGateway)
{
    InitWorld();
    CActorPlayerDungeon& dungeon = *World().GetPlayerDungeon(1);
    CNavMap& grid = *dungeon.GetGrid();
    // Taken before the room is added, because ids follow the zones: with n zones in the grid the
    // new zone gets index n, which becomes the room's id, and the count rises to n + 1.
    const int32_t zones = grid.GetZoneCount();
    const int32_t rooms = dungeon.GetRoomCount();
    CActorRoom* fresh = NewRoom(4);
    dungeon.AddRoom(fresh, CActorDungeon::kNewRoomId);
    EXPECT_EQ(grid.GetZoneCount(), zones + 1);
    EXPECT_EQ(fresh->GetId(), zones) << "the new zone's index is the room's id";
    EXPECT_EQ(dungeon.GetRoom(static_cast<uint16_t>(zones)), fresh);
    EXPECT_EQ(dungeon.GetRoomCount(), rooms + 1);

    CActorRoom* first = NewRoom(CActorRoom::kTypeGateway);
    dungeon.AddRoom(first, CActorDungeon::kNewRoomId);
    EXPECT_EQ(dungeon.GetGateway(), first->GetId());
    EXPECT_TRUE(m_asserts.Messages().empty());
    // A second gateway is reported by an assert but not refused: the room is added all the same
    // and the dungeon's gateway moves to it, so the last one added wins.
    CActorRoom* second = NewRoom(CActorRoom::kTypeGateway);
    dungeon.AddRoom(second, CActorDungeon::kNewRoomId);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Gateway already defined"});
    EXPECT_EQ(dungeon.GetGateway(), second->GetId());
}

TEST_F(ActorDungeonTest, TheClosestActiveRoomOfTheTypeWinsAndTheSmallerIdOnATie)
{
    InitWorld();
    CActorDungeon& dungeon = *World().GetDungeon(1);
    const CNavMap& grid = *dungeon.GetGrid();
    CActorCharacter* imp =
        World().SpawnCharacter(1, grid.GetCellIndex(*grid.GetCellAt(5, 5)), "Imp.character", 1, 0, 0);
    ASSERT_NE(imp, nullptr);
    // The distances below are counted from cell (5, 5), so the test stops if the imp was placed
    // elsewhere.
    ASSERT_EQ(imp->GetCurrentCell(), grid.GetCellAt(5, 5));
    // Makes a room at the middle of a cell and sets its active flag before the dungeon gets it.
    // The id is given by hand so that the order of ids can differ from the order of adding.
    auto roomAt = [&](uint16_t id, int32_t type, int32_t x, int32_t y, bool active)
    {
        CActorRoom* room =
            TestSupport::MakeTestRoomAt(World(), 1, "kitchen.room", type, grid.CellToPosition(x, y));
        room->SetActive(active);
        dungeon.AddRoom(room, id);
        return room;
    };
    EXPECT_EQ(dungeon.GetClosestRoom(4, imp), nullptr) << "no room of the type";
    roomAt(30, 4, 5, 6, false);                      // nearest, but not active
    CActorRoom* tieLate = roomAt(21, 4, 5, 8, true); // three cells away
    // Also three cells away, at (8, 5) against (5, 8). It is added after room 21 but has the
    // smaller id 20, so picking the first one added would give the wrong room.
    CActorRoom* tieEarly = roomAt(20, 4, 8, 5, true);
    roomAt(22, 5, 5, 5, true); // on the cell, of another type
    roomAt(23, 4, 12, 12, true);
    EXPECT_EQ(dungeon.GetClosestRoom(4, imp), tieEarly);
    // With room 20 inactive the tie is gone and room 21 wins at three cells, ahead of room 23,
    // which is seven cells off along both axes.
    tieEarly->SetActive(false);
    EXPECT_EQ(dungeon.GetClosestRoom(4, imp), tieLate);
    EXPECT_EQ(dungeon.GetClosestRoom(7, imp), nullptr);
    EXPECT_EQ(dungeon.GetClosestRoom(4, nullptr), nullptr);
}

TEST_F(ActorDungeonTest, WayPointsAreNoTrapsOfTheCountAndTheAdjustmentMayMakeItNegative)
{
    InitWorld();
    CActorDungeon& dungeon = *World().GetDungeon(1);
    World().CreateTrap(1, 1, "waypoint", 0, 0);
    World().CreateTrap(1, 1, "waypoint", 0, 0);
    // Way points are listed among the trap ids like other traps, yet the count leaves them out:
    // two ids, count 0.
    EXPECT_EQ(dungeon.GetTrapIds().Count(), 2);
    EXPECT_EQ(dungeon.GetTrapCount(), 0);
    // The adjustment is added to the number of real traps and not clamped at zero: 0 - 2 = -2,
    // then the spikes make it 1 - 2 = -1, and a further 3 brings it to 2.
    dungeon.AlterTrapCount(-2);
    EXPECT_EQ(dungeon.GetTrapCount(), -2);
    const uint16_t spike = World().CreateTrap(1, 1, "spikes", 0, 0)->GetId();
    EXPECT_EQ(dungeon.GetTrapCount(), -1);
    dungeon.AlterTrapCount(3);
    EXPECT_EQ(dungeon.GetTrapCount(), 2);
    // Removal moves the last id into the gap.
    const uint16_t first = dungeon.GetTrapIds()[0];
    // The list goes from (way point, way point, spikes) to (spikes, way point), so its order is
    // not kept and an index into it does not outlast a removal. An id that is not listed, such as
    // 999, changes nothing.
    dungeon.RemoveTrapId(first);
    ASSERT_EQ(dungeon.GetTrapIds().Count(), 2);
    EXPECT_EQ(dungeon.GetTrapIds()[0], spike);
    dungeon.RemoveTrapId(999);
    EXPECT_EQ(dungeon.GetTrapIds().Count(), 2);
}

TEST_F(ActorDungeonTest, RemovingACharacterIdKeepsTheOrderOfTheOthers)
{
    InitWorld();
    CActorDungeon& dungeon = *World().GetDungeon(2);
    for (uint16_t id : {5, 6, 7, 8})
        dungeon.AddKindId(3, id);
    // The later ids move up by one, from 5, 6, 7, 8 to 5, 7, 8, unlike the trap ids, where the
    // last one fills the gap. Id 42 is not in the list, and removing 5 from list 2 leaves list 3
    // alone.
    dungeon.RemoveKindId(3, 6);
    dungeon.RemoveKindId(3, 42);
    dungeon.RemoveKindId(2, 5); // another list
    const Common::TArray<uint16_t>& monsters = dungeon.GetKindIds(3);
    ASSERT_EQ(monsters.Count(), 3);
    EXPECT_EQ(monsters[0], 5);
    EXPECT_EQ(monsters[1], 7);
    EXPECT_EQ(monsters[2], 8);
    // Valid lists run from 0 to 7, so 8 and -1 are the first values past either end. Adding and
    // removing both refuse them, with one assert apiece.
    dungeon.AddKindId(8, 1);
    dungeon.RemoveKindId(-1, 1);
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"index out of range", "index out of range"}));
}

TEST_F(ActorDungeonTest, TheSumsAreTheSignedIndexTheRoomsAndEveryList)
{
    InitWorld();
    CActorDungeon& dungeon = *World().GetDungeon(2);
    // The expected sum below is absolute, 2 + 3 = 5, so the dungeon has to start without rooms.
    ASSERT_EQ(dungeon.GetRoomCount(), 0);
    for (int i = 0; i < 3; ++i)
        dungeon.AddRoom(NewRoom(4, 2), CActorDungeon::kNewRoomId);
    m_host.m_sums.Clear();
    dungeon.AddSyncValues(m_host.m_sums);
    EXPECT_EQ(m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_DUNGEON], 5) << "dungeon 2 with 3 rooms and no one";
    EXPECT_EQ(m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_CRC], 5);
    // One id goes into each of the eight lists. The sum takes the lengths of the lists and not the
    // ids, which is why it rises by 8, from 5 to 13, and not by the hundreds.
    for (int32_t kind = 0; kind < CActorDungeon::kKindCount; ++kind)
        dungeon.AddKindId(kind, static_cast<uint16_t>(100 + kind));
    m_host.m_sums.Clear();
    dungeon.AddSyncValues(m_host.m_sums);
    EXPECT_EQ(m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_DUNGEON], 5 + 8) << "list 0 counts too";

    // A zone index past 127 is negative as a signed byte, and so is its term.
    CActorDungeon zone(World());
    CDataSheet_DungeonInfo info;
    // This zone has no rooms and no ids, so its sum is the index alone. Read as an unsigned byte,
    // -128 would come out as 128.
    zone.Init(-128, &info, -1);
    m_host.m_sums.Clear();
    zone.AddSyncValues(m_host.m_sums);
    EXPECT_EQ(m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_DUNGEON], -128);

    m_log.Clear();
    dungeon.DebugDump();
    EXPECT_TRUE(m_log.Contains("m_iDungeonId = 2, m_kRooms    = 3, iCharCount = 8, m_iOctreeIndex = " +
                               std::to_string(dungeon.GetOctreeIndex()) + ", "));
}

TEST_F(ActorDungeonTest, StartDungeonRunsUnderTheRootAndResumesAtTheNextStepAfterItsYield)
{
    InitWorld();
    // The scripts must be in place before Start: without them it returns false, as the next test
    // shows.
    DungeonTest::CDungeonScripts scripts(m_folder.DataPath(""), &m_host);
    CActorPlayerDungeon& dungeon = *World().GetPlayerDungeon(1);
    // Start runs the script at once up to its first yield, so the first record is there before any
    // step. The coroutine then waits as a child of the root, which is what Step resumes.
    EXPECT_TRUE(dungeon.Start());
    EXPECT_EQ(scripts.Recorded(), "StartDungeon 1");
    const CLuaCoroutine& root = *dungeon.GetRootCoroutine();
    ASSERT_EQ(root.GetChildren().Count(), 1);
    EXPECT_STREQ(root.GetChildren()[0]->GetName(), "StartDungeon");
    dungeon.Step(50.0f);
    EXPECT_EQ(scripts.Recorded(), "StartDungeon 1; StartDungeon 1 resumed");
    EXPECT_EQ(root.GetChildren().Count(), 0) << "the script has ended";
    // The finished script has been taken from under the root, so a further step has nothing to
    // resume and the number of records stays at 2.
    dungeon.Step(50.0f);
    EXPECT_EQ(scripts.Count("StartDungeon"), 2);

    // The base has no script of its own; without a script host nothing starts.
    CActorDungeon base(World());
    EXPECT_FALSE(base.Start());
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"pure virtual"});
}

TEST_F(ActorDungeonTest, WithoutAScriptHostADungeonStartsNothing)
{
    InitWorld();
    CActorPlayerDungeon& dungeon = *World().GetPlayerDungeon(2);
    // Failing leaves no coroutine under the root, so later steps have nothing half started to run.
    EXPECT_FALSE(dungeon.Start());
    EXPECT_TRUE(m_log.Contains("Dungeon 2: no script host to run StartDungeon"));
    EXPECT_EQ(dungeon.GetRootCoroutine()->GetChildren().Count(), 0);
}

TEST_F(ActorDungeonTest, PropsTakeTheNextGenericIdAndTheDungeonsTurn)
{
    InitWorld();
    CActorDungeon& dungeon = *World().GetDungeon(2); // turned by 270 degrees
    CDungeonProps* ladder = dungeon.CreateProp("HeroLadder", 40, 90);
    CDungeonProps* crate = dungeon.CreateProp("Crate", 41, 0);
    CDungeonProps* barrel = dungeon.CreateProp("KOTHFlag", 42, 10);
    ASSERT_TRUE(ladder && crate && barrel);
    EXPECT_EQ(ladder->GetId(), 1) << "the counter is raised first: the first id is 1";
    EXPECT_EQ(crate->GetId(), 2);
    // The dungeon's turn is added to the prop's own and the sum is not brought back into one
    // circle: 90 + 270 stays 360 instead of becoming 0.
    EXPECT_EQ(ladder->GetAngle(), 90 + 270);
    EXPECT_EQ(crate->GetAngle(), 270);
    EXPECT_EQ(ladder->GetDungeon(), 2);
    EXPECT_EQ(dungeon.GetProp(2), crate);
    EXPECT_STREQ(dungeon.GetProp(2)->GetName(), "Crate.dungeonprop");
    EXPECT_EQ(dungeon.GetProp(1)->GetCell(), 40);
    EXPECT_EQ(dungeon.GetProp(9), nullptr);

    // The last prop takes the place of the one destroyed; an unknown id changes nothing.
    dungeon.DestroyProp(1);
    dungeon.DestroyProp(77);
    ASSERT_EQ(dungeon.GetProps().Count(), 2);
    // The array goes from (ladder, crate, barrel) to (barrel, crate). Positions in it change on
    // removal, so a prop is to be found again by its id and not by its index.
    EXPECT_EQ(dungeon.GetProps()[0], barrel);
    EXPECT_EQ(dungeon.GetProps()[1], crate);
    EXPECT_EQ(dungeon.GetProp(1), nullptr);

    // At the counter's last value no prop is made.
    World().SetGenericIdCounter(CActorSession::kMaxGenericId);
    // The refusal comes before anything is added: the result is null, one assert is raised and the
    // two props stay as they were.
    EXPECT_EQ(dungeon.CreateProp("Crate", 41, 0), nullptr);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"GenericId Overflow"});
    EXPECT_EQ(dungeon.GetProps().Count(), 2);
    dungeon.DeleteProps();
    EXPECT_EQ(dungeon.GetProp(2), nullptr);
}

TEST_F(ActorDungeonTest, AnElementCreatedInADungeonByNumberLinksToThatDungeonsGrid)
{
    InitWorld();
    const CActorDungeon& dungeon = *World().GetDungeon(1);
    const CNavMap& grid = *dungeon.GetGrid();
    const int32_t children = dungeon.GetLevelNode()->GetChildren().Count();
    // A point at the middle of cell (3, 4) of the dungeon's grid.
    const Common::FixedVector3 centre = grid.CellToPosition(3, 4);
    const Common::Vector3 at{Common::FixedVector3::ToWorld(centre.x), Common::FixedVector3::ToWorld(centre.y),
                             0.0f};
    // The element's one node sits at its origin without a turn of its own, so the cell it links to
    // depends entirely on where the element is placed.
    TestSupport::WriteFile(m_folder.DataPath("traps/point.xml"),
                           "<Element><Props><Objects><LevelNode Type=\"30\"><Name>p</Name>"
                           "<Position X=\"0\" Y=\"0\" Z=\"0\"/><Orientation X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/>"
                           "<Interest>5</Interest></LevelNode></Objects></Props></Element>");
    CLevelNodeElement* element =
        CreateElementInDungeon(World(), 1, "traps/point.xml", dungeon.GetGround()->GetRotation(), at);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetParent(), dungeon.GetLevelNode());
    EXPECT_EQ(dungeon.GetLevelNode()->GetChildren().Count(), children + 1);
    ASSERT_EQ(element->GetInterestLinks().Count(), 1);
    EXPECT_EQ(element->GetInterestLinks()[0].m_iInterest, 5);
    // The link stores the index of the cell in the dungeon's grid. Getting (3, 4) back shows that
    // the world position was mapped through the grid of dungeon 1, with its offset of -6000 and
    // its quarter turn.
    EXPECT_EQ(element->GetInterestLinks()[0].m_iCell, grid.GetCellIndex(*grid.GetCellAt(3, 4)));

    // An unknown dungeon number gives null and a line in the log, so a caller has to test the
    // result before using it.
    EXPECT_EQ(CreateElementInDungeon(World(), 9, "traps/point.xml", {0.0f, 0.0f, 0.0f, 1.0f}, at), nullptr);
    EXPECT_TRUE(m_log.Contains("No dungeon 9 to place the element in"));
}
} // namespace
