// Two peers over UDP on 127.0.0.1 play the sample scenario on the sample levels, each on its own
// script host over the compiled sample scripts: the scenario's start script gives each player
// dungeon two workers and orders its kitchen, paid from its Material, and the workers' build skill
// digs the kitchen's vestibules and builds it alike on both peers. The joining peer also orders a room for
// its own dungeon: the order commits on both in the same turn and is dug and built alike, and both peers keep
// equal sums, grids and rooms at every step. With a squad slot ordered beside the room, both
// peers pay alike, reach the same room and dig achievements and roll the same drop when a monster
// damaged to death runs its death script; only the ordering peer hears of it. The start's built
// kitchen runs its script, gives its reputation and calls a worker on its player's order, alike on
// both peers. A repair ordered by the joining player goes to the same worker under the same id on
// both, and a stockroom shows the same crates on both for the goods left after its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Game/RoomPlacement.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Achievement.h"
#include "Src/Database/Sheets/DataSheet_AchievementList.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Net/NetCommands.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Src/Request/Repair/RepairRequest.h"
#include "Support/AssertCapture.h"
#include "Support/EconomyStock.h"
#include "Support/LogCapture.h"
#include "lauxlib.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kRoomName = "kitchen.room";
constexpr const char* kHallName = "hall.room";
constexpr const char* kStockroomName = "stockroom.room";
// The room types of the two sheets.
constexpr int32_t kRoomType = 4;
constexpr int32_t kHallType = 14;
// What the scenario's script gives each player dungeon: its workers and its Material.
constexpr int kWorkersPerDungeon = 2;
constexpr int32_t kStartMaterial = 300;
constexpr int32_t kStartTechPoints = 10;
// The Material of the loot bag each player dungeon starts with, stored once a worker carries it
// to its drop-off.
constexpr int32_t kBagMaterial = 50;
// The orders each dungeon's start leaves, dungeons 1 and 2: its kitchen's vestibules, then the kitchen.
constexpr int32_t kStartOrders[] = {3, 3};

// Every cell's flags and zone of every dungeon of a world, and a sum of them.
struct SGrids
{
    std::vector<uint32_t> m_cells;
    uint32_t Sum() const { return Common::Crc32Bytes(m_cells.size() * sizeof(uint32_t), m_cells.data()); }
};

SGrids ReadGrids(const CActorSession& world)
{
    SGrids grids;
    for (int8_t index = 0; index <= world.GetPlayerCount(); ++index)
    {
        const CActorDungeon* dungeon = world.GetDungeon(index);
        const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
        for (int32_t i = 0; grid && i < grid->GetCellCount(); ++i)
        {
            const CNavCell& cell = grid->GetCells()[i];
            grids.m_cells.push_back(uint32_t(cell.m_uFlags) | uint32_t(uint16_t(cell.m_iZone)) << 16);
        }
        grids.m_cells.push_back(grid ? uint32_t(grid->GetZoneCount()) : 0u);
    }
    return grids;
}

// The rooms of a sheet in a dungeon, in id order.
std::vector<const CActorRoom*> RoomsNamed(const CActorSession& world, int8_t dungeon, const char* name)
{
    std::vector<const CActorRoom*> named;
    const CActorDungeon* owner = world.GetDungeon(dungeon);
    if (!owner)
        return named;
    for (const int32_t type : {kRoomType, kHallType, int32_t(RoomStorehouse)})
    {
        Common::TArray<CActorRoom*> rooms;
        owner->GetRoomsOfType(type, rooms);
        for (const CActorRoom* room : rooms)
            if (room->GetSheetName() == name)
                named.push_back(room);
    }
    return named;
}

// The ids of the built halls and kitchens of every player dungeon, each list after its count.
std::vector<uint16_t> BuiltRooms(const CActorSession& world)
{
    std::vector<uint16_t> ids;
    for (int8_t index = 1; index <= world.GetPlayerCount(); ++index)
        for (const char* name : {kHallName, kRoomName})
        {
            const std::vector<const CActorRoom*> rooms = RoomsNamed(world, index, name);
            ids.push_back(uint16_t(rooms.size()));
            for (const CActorRoom* room : rooms)
                ids.push_back(room->GetId());
        }
    return ids;
}

// One peer's side of the match: the step at which the room was ordered, and the grid sums and
// built rooms after every step.
struct SPeerRun
{
    int64_t m_iOrderedAtStep = -1;
    std::vector<uint32_t> m_kGridSums;
    std::vector<std::vector<uint16_t>> m_kRoomSteps;
};

// The two worlds of a match and the joining peer's dungeon.
struct SMatch
{
    CActorSession* m_pHost = nullptr;
    CActorSession* m_pClient = nullptr;
    int8_t m_iDungeon = 0;
};

class RoomBuildPeersTest : public GameTest::CSampleGameFixture
{
protected:
    RoomBuildPeersTest() : CSampleGameFixture(ELevels::Sample) {}

    // Every peer's world stands on its level; the scenario's script gives each player dungeon its
    // workers (no walkers come beside them), and the workers' skills are the sample scripts. The
    // dungeons have no lord, so a room's call for a worker never sends it by the lord's teleport.
    void Prepare(CGameMesh& mesh)
    {
        ShortenBuildTimes();
        m_runs.resize(mesh.Size());
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            SPeerRun& run = m_runs[i];
            ASSERT_EQ(luaL_dostring(peer.m_kLua.GetState(), "StartWithAvatar = false"), 0);
            peer.m_kHost.m_bOnGameLevel = true;
            peer.m_kHost.m_bGiveWalkers = false;
            peer.m_kHost.m_fnOnScript = [&peer, &run](const char* function, CLuaParams*)
            {
                if (std::string(function) == "DeliverNoticeRoomOrdered")
                    run.m_iOrderedAtStep = int64_t(peer.m_kStepSums.size());
            };
            peer.m_fnOnStep = [&run](CActorSession& world)
            {
                run.m_kGridSums.push_back(ReadGrids(world).Sum());
                run.m_kRoomSteps.push_back(BuiltRooms(world));
            };
        }
    }

    // The sample rooms' build times, shortened to keep the match short.
    void ShortenBuildTimes()
    {
        for (const char* name : {kHallName, kRoomName, kStockroomName})
        {
            auto* sheet = GetSheet<CDataSheet_Room>(&m_manager, name);
            EXPECT_NE(sheet, nullptr) << name;
            if (sheet)
                sheet->BuildTime = 2.0f;
        }
    }

    // The host starts the sample scenario, both peers play: the host plays dungeon 1, the
    // joining peer dungeon 2.
    void Play(CGameMesh& mesh, SMatch& match)
    {
        ASSERT_TRUE(mesh.Connect());
        ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario"));
        match.m_pHost = mesh.Host().m_kActor.GetSession();
        match.m_pClient = mesh[1].m_kActor.GetSession();
        ASSERT_NE(match.m_pHost, nullptr);
        ASSERT_NE(match.m_pClient, nullptr);
        match.m_iDungeon = int8_t(match.m_pClient->GetLocalDungeonIndex());
        ASSERT_EQ(match.m_iDungeon, 2);
        ASSERT_EQ(int(match.m_pHost->GetLocalDungeonIndex()), 1);
    }

    // The first navigable cell of the dungeon's grid (in index order), -1 for none.
    static int32_t OpenCell(const CActorDungeon& dungeon)
    {
        const CNavMap* grid = dungeon.GetGrid();
        for (int32_t cell = 0; grid && cell < grid->GetCellCount(); ++cell)
            if (grid->GetCells()[cell].IsNavigable())
                return cell;
        return -1;
    }

    // The room built at the placement, none before it stands.
    // The gateways standing in the world's player dungeons.
    static size_t Gateways(const CActorSession& world)
    {
        size_t count = 0;
        for (int32_t d = 1; d <= world.GetPlayerCount(); ++d)
        {
            Common::TArray<CActorRoom*> rooms;
            world.GetPlayerDungeon(d)->GetRoomsOfType(RoomGateway, rooms);
            count += size_t(rooms.Count());
        }
        return count;
    }
    static const CActorRoom* RoomAt(const CActorSession& world, int8_t dungeon, const SPlacement& placement)
    {
        const CActorDungeon& owner = *world.GetDungeon(dungeon);
        return owner.GetRoom(uint16_t(owner.GetGrid()->GetCell(placement.m_iCell)->m_iZone));
    }

    // The joining peer orders the kitchen at the first placement its world admits with a closed
    // gateway; the placement (cell -1 and no order when there is none).
    static SPlacement OrderKitchen(CGamePeer& client, const SMatch& match)
    {
        return OrderRoom(client, match, kRoomName);
    }
    static SPlacement OrderRoom(CGamePeer& client, const SMatch& match, const char* name, int32_t minHall = 2)
    {
        return OrderRoomFor(client, *match.m_pClient, match.m_iDungeon, name, minHall);
    }
    // On every peer the dungeon has the count of rooms of the sheet, no order left, and its
    // workers are idle again.
    static bool AllBuilt(CGameMesh& mesh, int8_t dungeon, const char* name, size_t count = 1)
    {
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            const CActorSession& world = *mesh[i].m_kActor.GetSession();
            const CActorPlayerDungeon* own = world.GetPlayerDungeon(dungeon);
            if (RoomsNamed(world, dungeon, name).size() != count || own->GetBuildRequests().Count() != 0 ||
                own->GetAvailableWorkers().Count() != kWorkersPerDungeon)
                return false;
        }
        return true;
    }

    // Both peers had equal sums, grids and built rooms at every step, and equal grids at the end.
    void ExpectEqualSteps(CGameMesh& mesh)
    {
        const size_t steps = std::min(mesh[0].m_kStepSums.size(), mesh[1].m_kStepSums.size());
        ASSERT_GT(steps, 0u);
        for (size_t step = 0; step < steps; ++step)
            ASSERT_EQ(mesh[0].m_kStepSums[step], mesh[1].m_kStepSums[step]) << "step " << step + 1;
        const size_t playSteps = std::min(m_runs[0].m_kGridSums.size(), m_runs[1].m_kGridSums.size());
        ASSERT_GT(playSteps, 0u);
        EXPECT_NE(m_runs[0].m_kGridSums.front(), m_runs[0].m_kGridSums.back())
            << "the digging changed the grids";
        for (size_t step = 0; step < playSteps; ++step)
        {
            ASSERT_EQ(m_runs[0].m_kGridSums[step], m_runs[1].m_kGridSums[step]) << "play step " << step + 1;
            ASSERT_EQ(m_runs[0].m_kRoomSteps[step], m_runs[1].m_kRoomSteps[step]) << "play step " << step + 1;
        }
        EXPECT_EQ(ReadGrids(*mesh[0].m_kActor.GetSession()).m_cells,
                  ReadGrids(*mesh[1].m_kActor.GetSession()).m_cells);
        EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    }

    std::vector<SPeerRun> m_runs;
};

TEST_F(RoomBuildPeersTest, TheSampleWorkersDigOutAndBuildTheKitchensAlikeOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    SMatch match;
    ASSERT_NO_FATAL_FAILURE(Play(mesh, match));

    // Each player dungeon's start script ordered its kitchen at its site, alike on both peers: the
    // room's order last, after a vestibule hall for each of its gateways, which open on rock: a
    // vestibule has the cells of its band and an id of its own.
    std::vector<std::vector<int32_t>> roomCells(3);
    std::vector<std::vector<int32_t>> vestibuleCells(3);
    std::vector<std::vector<int32_t>> vestibuleIds(3);
    for (int8_t dungeon = 1; dungeon <= 2; ++dungeon)
    {
        SCOPED_TRACE("dungeon " + std::to_string(dungeon));
        const auto& hostOrders = match.m_pHost->GetPlayerDungeon(dungeon)->GetBuildRequests();
        const auto& clientOrders = match.m_pClient->GetPlayerDungeon(dungeon)->GetBuildRequests();
        ASSERT_EQ(clientOrders.Count(), kStartOrders[dungeon - 1]);
        ASSERT_EQ(hostOrders.Count(), clientOrders.Count());
        for (int32_t i = 0; i < clientOrders.Count(); ++i)
        {
            EXPECT_EQ(hostOrders[i]->GetRequestId(), clientOrders[i]->GetRequestId());
            EXPECT_EQ(hostOrders[i]->GetClassId(), clientOrders[i]->GetClassId());
        }
        const auto* room = dynamic_cast<const CRoomBuildRequest*>(clientOrders[clientOrders.Count() - 1]);
        ASSERT_NE(room, nullptr);
        const CNavMap& grid = *match.m_pClient->GetDungeon(dungeon)->GetGrid();
        const std::string site =
            LuaTest::Eval(mesh[1].m_kLua.GetState(), "DungeonSites[" + std::to_string(dungeon) + "].kitchen");
        EXPECT_EQ(room->GetOriginCell(), grid.GetCell(std::stoi(site)));
        EXPECT_NE(room->GetRequestId(), 0);
        for (int32_t i = 0; i + 1 < clientOrders.Count(); ++i)
        {
            const auto* vestibule = dynamic_cast<const CHallBuildRequest*>(clientOrders[i]);
            ASSERT_NE(vestibule, nullptr);
            EXPECT_TRUE(vestibule->IsVestibule());
            EXPECT_EQ(vestibule->GetParentRequestId(), room->GetRequestId());
            EXPECT_NE(vestibule->GetRequestId(), 0);
            EXPECT_NE(vestibule->GetRequestId(), room->GetRequestId());
            vestibuleIds[size_t(dungeon)].push_back(vestibule->GetRequestId());
            // Three cells wide, at least one row long, through rock.
            ASSERT_GE(vestibule->GetMarkedCells().Count(), 3);
            EXPECT_EQ(vestibule->GetMarkedCells().Count() % 3, 0);
            for (const CNavCell* cell : vestibule->GetMarkedCells())
            {
                EXPECT_FALSE(cell->IsNavigable());
                EXPECT_TRUE(cell->HasFlags(BuildHallValidated));
                EXPECT_TRUE(cell->HasFlags(Vestibule));
                vestibuleCells[size_t(dungeon)].push_back(grid.GetCellIndex(*cell));
            }
        }
        // The room stands in rock: its workers dig it out.
        for (const CNavCell* cell : room->GetRoomCells())
        {
            EXPECT_FALSE(cell->IsNavigable());
            roomCells[size_t(dungeon)].push_back(grid.GetCellIndex(*cell));
        }
        EXPECT_FALSE(roomCells[size_t(dungeon)].empty());
        for (size_t i = 0; i < mesh.Size(); ++i)
            EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(),
                                    "#StartingWorkerIds[" + std::to_string(dungeon) + "]"),
                      std::to_string(kWorkersPerDungeon));
    }

    // Their workers dig the kitchens out and build them on both peers through the build skill.
    ASSERT_TRUE(
        mesh.RunUntil([&] { return AllBuilt(mesh, 1, kRoomName) && AllBuilt(mesh, 2, kRoomName); }, 3000));
    for (int8_t dungeon = 1; dungeon <= 2; ++dungeon)
    {
        const uint16_t hostRoom = RoomsNamed(*match.m_pHost, dungeon, kRoomName)[0]->GetId();
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            SCOPED_TRACE("peer " + std::to_string(i) + ", dungeon " + std::to_string(dungeon));
            const CActorSession& world = *mesh[i].m_kActor.GetSession();
            const CActorRoom& kitchen = *RoomsNamed(world, dungeon, kRoomName)[0];
            EXPECT_EQ(kitchen.GetId(), hostRoom);
            const CNavMap& grid = *world.GetDungeon(dungeon)->GetGrid();
            const std::string site = LuaTest::Eval(mesh[i].m_kLua.GetState(),
                                                   "DungeonSites[" + std::to_string(dungeon) + "].kitchen");
            EXPECT_EQ(grid.GetCell(std::stoi(site))->m_iZone, int16_t(kitchen.GetId()));
            for (const int32_t cell : roomCells[size_t(dungeon)])
                EXPECT_EQ(grid.GetCell(cell)->m_iZone, int16_t(kitchen.GetId())) << "room cell " << cell;
            for (const int32_t cell : vestibuleCells[size_t(dungeon)])
                EXPECT_TRUE(grid.GetCell(cell)->IsNavigable()) << "vestibule cell " << cell;
            // The workers of the script did it, each idle again.
            const std::string workers =
                LuaTest::Eval(mesh[i].m_kLua.GetState(),
                              "table.concat(StartingWorkerIds[" + std::to_string(dungeon) + "], ',')");
            // Each vestibule was given to one of them through the build skill.
            const std::vector<std::string>& scripts = mesh[i].m_kHost.m_kScripts;
            for (const int32_t vestibuleId : vestibuleIds[size_t(dungeon)])
                EXPECT_TRUE(std::any_of(
                    scripts.begin(), scripts.end(),
                    [&](const std::string& call)
                    {
                        const std::string ending = "," + std::to_string(vestibuleId) + ")";
                        const std::string prefix = "Script:SkillBuild(";
                        if (call.rfind(prefix, 0) != 0 || call.size() < prefix.size() + ending.size() ||
                            call.compare(call.size() - ending.size(), ending.size(), ending) != 0)
                            return false;
                        const std::string worker =
                            call.substr(prefix.size(), call.size() - prefix.size() - ending.size());
                        return ("," + workers + ",").find("," + worker + ",") != std::string::npos;
                    }))
                    << "vestibule " << vestibuleId;
            // An idle worker does nothing, or walks back to its post by its sheet's behaviour.
            const Common::TArray<uint16_t>& idle = world.GetPlayerDungeon(dungeon)->GetAvailableWorkers();
            for (const uint16_t worker : idle)
            {
                EXPECT_NE(("," + workers + ",").find("," + std::to_string(worker) + ","), std::string::npos);
                const std::string action = world.GetCharacterById(worker)->GetCurrentSkill();
                EXPECT_TRUE(action.empty() || action == "BehaviourWork") << action;
            }
        }
    }
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        const std::vector<std::string>& scripts = mesh[i].m_kHost.m_kScripts;
        EXPECT_GE(std::count_if(scripts.begin(), scripts.end(),
                                [](const std::string& call)
                                { return call.rfind("Script:SkillBuild(", 0) == 0; }),
                  2)
            << "peer " << i;
    }
    EXPECT_EQ(Lines("Build room done"), 4u) << "a kitchen in each dungeon on each peer";
    ASSERT_NO_FATAL_FAILURE(ExpectEqualSteps(mesh));
    EXPECT_FALSE(m_log.Contains("not available yet"));
    EXPECT_FALSE(m_log.Contains("resume error"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

TEST_F(RoomBuildPeersTest, ARoomOrderedOnTheJoiningPeerIsDugAndBuiltAlikeOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    SMatch match;
    ASSERT_NO_FATAL_FAILURE(Play(mesh, match));
    CActorSession& clientWorld = *match.m_pClient;
    const int8_t dungeon = match.m_iDungeon;
    CGamePeer& client = mesh[1];

    const CNavMap& clientGrid = *clientWorld.GetDungeon(dungeon)->GetGrid();
    const int32_t material = clientWorld.GetPlayerDungeon(dungeon)->GetEconomy().GetMaterial();
    EXPECT_EQ(material, kStartMaterial - GetSheet<CDataSheet_Room>(&m_manager, kRoomName)->Price)
        << "the start's kitchen was paid";
    const int32_t ordersBefore = clientWorld.GetPlayerDungeon(dungeon)->GetBuildRequests().Count();
    // The order goes out with the next frame.
    const SPlacement placement = OrderKitchen(client, match);
    ASSERT_GE(placement.m_iCell, 0);
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return m_runs[0].m_iOrderedAtStep >= 0 && m_runs[1].m_iOrderedAtStep >= 0; }, 400));
    // The same turn on both: the same step, the same orders with the same ids.
    EXPECT_EQ(m_runs[0].m_iOrderedAtStep, m_runs[1].m_iOrderedAtStep);
    std::vector<int32_t> hallCells;
    {
        const auto& hostOrders = match.m_pHost->GetPlayerDungeon(dungeon)->GetBuildRequests();
        const auto& clientOrders = clientWorld.GetPlayerDungeon(dungeon)->GetBuildRequests();
        ASSERT_EQ(hostOrders.Count(), clientOrders.Count());
        for (int32_t i = 0; i < clientOrders.Count(); ++i)
        {
            EXPECT_EQ(hostOrders[i]->GetRequestId(), clientOrders[i]->GetRequestId());
            EXPECT_EQ(hostOrders[i]->GetClassId(), clientOrders[i]->GetClassId());
        }
        // Beside what is left of the start kitchen's orders: a vestibule hall for each gateway whose
        // middle door is closed, then the room.
        ASSERT_GE(clientOrders.Count(), 2);
        const auto* room = dynamic_cast<const CRoomBuildRequest*>(clientOrders[clientOrders.Count() - 1]);
        ASSERT_NE(room, nullptr);
        const int32_t roomRequest = room->GetRequestId();
        EXPECT_NE(roomRequest, 0);
        EXPECT_EQ(room->GetOriginCell(), clientGrid.GetCell(placement.m_iCell));
        size_t longest = 0;
        int32_t vestibules = 0;
        for (int32_t i = 0; i + 1 < clientOrders.Count(); ++i)
        {
            const auto* hall = dynamic_cast<const CHallBuildRequest*>(clientOrders[i]);
            if (!hall || hall->GetParentRequestId() != roomRequest)
                continue;
            ++vestibules;
            EXPECT_TRUE(hall->IsVestibule());
            for (const CNavCell* cell : hall->GetMarkedCells())
                hallCells.push_back(clientGrid.GetCellIndex(*cell));
            longest = std::max(longest, size_t(hall->GetMarkedCells().Count()));
        }
        EXPECT_GE(vestibules, 1);
        EXPECT_LE(clientOrders.Count() - 1 - vestibules, ordersBefore) << "no other order came";
        // The closed gateway's hall is three cells wide.
        EXPECT_GE(longest, size_t(3 * placement.m_iHallCells));
    }
    EXPECT_EQ(clientWorld.GetPlayerDungeon(dungeon)->GetEconomy().GetMaterial(),
              material - GetSheet<CDataSheet_Room>(&m_manager, kRoomName)->Price);

    // The workers dig the hall and build the room on both peers, beside the start's kitchens.
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return AllBuilt(mesh, dungeon, kRoomName, 2) && AllBuilt(mesh, 1, kRoomName); }, 4000));
    const uint16_t hostRoom = RoomAt(*match.m_pHost, dungeon, placement)->GetId();
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        CActorPlayerDungeon& own = *world.GetPlayerDungeon(dungeon);
        const CNavMap& grid = *own.GetGrid();
        const CActorRoom* room = RoomAt(world, dungeon, placement);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->GetSheetName(), kRoomName);
        const uint16_t roomId = room->GetId();
        EXPECT_EQ(roomId, hostRoom);
        EXPECT_NE(roomId, 0);
        EXPECT_NE(roomId, CRoomBuildRequest::kNoRoomId);
        EXPECT_EQ(own.GetRoom(roomId), room);
        ASSERT_LT(int32_t(roomId), grid.GetZoneCount());
        EXPECT_NE(grid.GetZone(roomId), nullptr);
        EXPECT_EQ(grid.GetCell(placement.m_iCell)->m_iZone, int16_t(roomId));
        for (const int32_t cell : hallCells)
            EXPECT_TRUE(grid.GetCell(cell)->IsNavigable()) << "hall cell " << cell;
        EXPECT_EQ(own.GetAvailableWorkers().Count(), kWorkersPerDungeon);
    }
    // The ordered kitchen and the start's kitchen in each dungeon, on each peer; the gateway the
    // start's watch opens stands at once, with no build.
    EXPECT_EQ(Lines("Build room done"), 6u);
    EXPECT_EQ(Lines("PostBuildRoom ok"), 6u + mesh.Size() * Gateways(*match.m_pHost));
    ASSERT_GT(std::min(mesh[0].m_kStepSums.size(), mesh[1].m_kStepSums.size()),
              size_t(m_runs[0].m_iOrderedAtStep));
    ASSERT_NO_FATAL_FAILURE(ExpectEqualSteps(mesh));
    EXPECT_EQ(mesh[0].m_kActor.GetSession()->GetDungeon(dungeon)->GetGrid()->GetCellCount(),
              clientGrid.GetCellCount());
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

TEST_F(RoomBuildPeersTest, TheJoiningPeersRoomAndSquadSlotArePaidAndCountedAlikeOnBothPeers)
{
    const auto* sheet = GetSheet<CDataSheet_Room>(&m_manager, kStockroomName);
    const int32_t kitchenPrice = GetSheet<CDataSheet_Room>(&m_manager, kRoomName)->Price;
    // The clans' achievement list gains rooms of two kinds (the start's kitchen and the ordered
    // stockroom) and a dig of three cells (both peers read these sheets).
    auto* list = GetSheet<CDataSheet_AchievementList>(&m_manager, "Default.achievements");
    ASSERT_NE(list, nullptr);
    const int32_t roomRow = list->RoomAchievements.Count();
    for (const auto& [type, target] : {std::pair{13, 2}, std::pair{12, 3}})
    {
        auto* achievement = new CDataSheet_Achievement();
        achievement->Type = type;
        achievement->Count = target;
        achievement->Distinct = type == 13;
        ASSERT_TRUE(list->RoomAchievements.Append(achievement));
    }

    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    constexpr int32_t kStartGold = 50;
    constexpr size_t kDropStep = 30;
    std::vector<uint16_t> monsters(mesh.Size(), 0);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        // Each player dungeon also starts with gold for a squad slot; a monster of dungeon 2
        // stands in the central zone.
        uint16_t& monster = monsters[i];
        peer.m_kHost.m_fnOnDungeonStarted = [&monster](CActorSession& world, CActorDungeon& dungeon)
        {
            if (auto* player = dynamic_cast<CActorPlayerDungeon*>(&dungeon))
                TestSupport::SetStock(player->GetEconomy(), ItemArtifact, kStartGold);
            if (dungeon.GetIndex() == 0)
            {
                const CActorCharacter* made =
                    world.SpawnCharacter(2, OpenCell(dungeon), "Warrior.character", 0, 0, 0);
                ASSERT_NE(made, nullptr);
                monster = made->GetId();
            }
        };
        // The monster is damaged to death at one play step: its death script rolls its drop in
        // the next.
        auto stepped = peer.m_fnOnStep;
        SPeerRun& run = m_runs[i];
        peer.m_fnOnStep = [stepped, &run, &monster](CActorSession& world)
        {
            stepped(world);
            if (run.m_kGridSums.size() != kDropStep)
                return;
            CActorCharacter* victim = world.GetCharacterById(monster);
            ASSERT_NE(victim, nullptr);
            victim->AdjustHealth(-victim->GetMaxHealth(), false);
        };
    }
    SMatch match;
    ASSERT_NO_FATAL_FAILURE(Play(mesh, match));
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    CActorSession& hostWorld = *match.m_pHost;
    CActorSession& clientWorld = *match.m_pClient;
    const int8_t dungeon = match.m_iDungeon;
    for (CGamePeer* peer : {&host, &client})
    {
        peer->m_kHost.m_kNotices.clear();
        peer->m_kHost.m_kStats.clear();
        peer->m_kHost.m_kScripts.clear();
        peer->m_kHost.m_hud = CScenarioHud();
    }

    ASSERT_GE(OrderRoom(client, match, kStockroomName, 1).m_iCell, 0);
    client.m_kDriver.AddPendingCommand(new CNetCommandUnlockSquad({uint8_t(dungeon), 1}));
    auto slots = [&](CActorSession& world)
    { return world.GetPlayerDungeon(dungeon)->GetEconomy().GetSquadSlots(); };
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            return AllBuilt(mesh, dungeon, kStockroomName) && AllBuilt(mesh, dungeon, kRoomName) &&
                   AllBuilt(mesh, 1, kRoomName) && slots(hostWorld) == 2 && slots(clientWorld) == 2;
        },
        4000));
    auto drop = [&](size_t peer)
    {
        return LuaTest::Eval(mesh[peer].m_kLua.GetState(), "DeathDrops[" + std::to_string(monsters[peer]) +
                                                               "] and table.concat(DeathDrops[" +
                                                               std::to_string(monsters[peer]) + "], ',')");
    };
    ASSERT_TRUE(mesh.RunUntil([&] { return drop(0) != "nil" && drop(1) != "nil"; }, 400));

    const uint32_t kitchen = Common::Crc32String(kRoomName, 0xFFFFFFFFu);
    const uint32_t stockroom = Common::Crc32String(kStockroomName, 0xFFFFFFFFu);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        const CActorPlayerDungeon& own = *world.GetPlayerDungeon(dungeon);
        const CDungeonEconomy& economy = own.GetEconomy();
        EXPECT_EQ(economy.GetMaterial(), kStartMaterial - kitchenPrice - sheet->Price + kBagMaterial)
            << "the rooms paid, the loot bag stored";
        EXPECT_EQ(economy.GetGold(), kStartGold - 1) << "the first squad slot's price";
        EXPECT_EQ(economy.GetStoredTreasure(), kStartGold - 1);
        const auto& row = own.GetAchievementRows().GetRow(2);
        ASSERT_EQ(row.Count(), roomRow + 2);
        const CAchievementProgress& built = *row[roomRow];
        const CAchievementProgress& dug = *row[roomRow + 1];
        EXPECT_TRUE(built.m_bDone);
        ASSERT_EQ(built.m_aKeys.Count(), 2);
        EXPECT_TRUE(built.m_aKeys.Find(kitchen) >= 0);
        EXPECT_TRUE(built.m_aKeys.Find(stockroom) >= 0);
        EXPECT_TRUE(dug.m_bDone);
        EXPECT_GE(dug.m_iValue, 3);
        EXPECT_EQ(economy.GetTechPoints(), kStartTechPoints + 2) << "a point for each completion";
        const std::vector<std::string>& scripts = mesh[i].m_kHost.m_kScripts;
        EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "Script:DeliverNoticeNewAvailableSquad(2,2)"),
                  1);
    }
    const CActorPlayerDungeon& hostOwn = *hostWorld.GetPlayerDungeon(dungeon);
    const CActorPlayerDungeon& clientOwn = *clientWorld.GetPlayerDungeon(dungeon);
    EXPECT_EQ(hostOwn.GetAchievementRows().GetRow(2)[roomRow + 1]->m_iValue,
              clientOwn.GetAchievementRows().GetRow(2)[roomRow + 1]->m_iValue);
    EXPECT_EQ(hostOwn.GetEconomy().GetSyncSum(), clientOwn.GetEconomy().GetSyncSum());
    EXPECT_NE(monsters[0], 0);
    EXPECT_EQ(monsters[0], monsters[1]);
    EXPECT_EQ(drop(0), drop(1)) << "the same roll on the shared generator";
    EXPECT_TRUE(drop(0) == "" || drop(0) == "1,5")
        << drop(0) << ": the sample scenario's monster drop or none";

    // Only the ordering peer hears of it: notice 33, the squad label, the statistics.
    auto notices33 = [](const CGamePeer& peer)
    {
        std::vector<std::pair<int32_t, int16_t>> found;
        for (const SessionTest::SNotice& notice : peer.m_kHost.m_kNotices)
            if (notice.m_iNotice == 33)
                found.push_back({notice.m_iValue, notice.m_iId});
        return found;
    };
    EXPECT_EQ(notices33(client), (std::vector<std::pair<int32_t, int16_t>>{{2, 2}}));
    EXPECT_TRUE(notices33(host).empty());
    auto squadLabels = [](const CGamePeer& peer)
    {
        return std::count(peer.m_kHost.m_hud.GetEvents().begin(), peer.m_kHost.m_hud.GetEvents().end(),
                          std::string("voiceactedmess:newsquad.description"));
    };
    EXPECT_EQ(squadLabels(client), 1);
    EXPECT_EQ(squadLabels(host), 0);
    const std::string builtStat = "13,1," + std::to_string(int32_t(stockroom)) + ",0";
    const std::string kitchenStat = "13,1," + std::to_string(int32_t(kitchen)) + ",0";
    const auto& clientStats = client.m_kHost.m_kStats;
    EXPECT_EQ(std::count(clientStats.begin(), clientStats.end(), builtStat), 1);
    EXPECT_EQ(std::count(clientStats.begin(), clientStats.end(), kitchenStat), 1);
    EXPECT_TRUE(std::any_of(clientStats.begin(), clientStats.end(),
                            [](const std::string& stat) { return stat.rfind("12,", 0) == 0; }));
    // The host hears only of its own dungeon's kitchen.
    const auto& hostStats = host.m_kHost.m_kStats;
    EXPECT_EQ(std::count(hostStats.begin(), hostStats.end(), kitchenStat), 1);
    for (const std::string& stat : hostStats)
        EXPECT_TRUE(stat.rfind("13,", 0) != 0 || stat == kitchenStat) << stat;

    // DungeonStats, Crc and every other sum agree at every step.
    const size_t steps = mesh.StepsBothRan();
    ASSERT_GT(steps, kDropStep);
    for (size_t step = 0; step < steps; ++step)
    {
        ASSERT_EQ(host.m_kStepSums[step].m_aiValues[NetSyncCrcs::SYNC_DUNGEON_STATS],
                  client.m_kStepSums[step].m_aiValues[NetSyncCrcs::SYNC_DUNGEON_STATS])
            << "step " << step + 1;
        ASSERT_EQ(host.m_kStepSums[step], client.m_kStepSums[step]) << "step " << step + 1;
    }
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

TEST_F(RoomBuildPeersTest, TheBuiltKitchenRunsItsScriptTakesAWorkerCallAndGivesItsReputationOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    SMatch match;
    ASSERT_NO_FATAL_FAILURE(Play(mesh, match));
    const int8_t dungeon = match.m_iDungeon;
    CGamePeer& client = mesh[1];
    std::vector<int32_t> reputations;
    for (size_t i = 0; i < mesh.Size(); ++i)
        reputations.push_back(
            mesh[i].m_kActor.GetSession()->GetPlayerDungeon(dungeon)->GetEconomy().GetReputationSum());
    // The start's kitchen is built in each dungeon.
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return AllBuilt(mesh, dungeon, kRoomName) && AllBuilt(mesh, 1, kRoomName); }, 4000));
    const uint16_t roomId = RoomsNamed(*match.m_pHost, dungeon, kRoomName)[0]->GetId();
    const std::string roomScript = "Script:KitchenRoom(2," + std::to_string(roomId) + ")";
    EXPECT_TRUE(m_log.Contains("Room coroutine correctly executed"));
    const int32_t reputation = GetSheet<CDataSheet_Room>(&m_manager, kRoomName)->Reputation;
    ASSERT_GT(reputation, 0);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        const CActorPlayerDungeon& own = *mesh[i].m_kActor.GetSession()->GetPlayerDungeon(dungeon);
        const CActorRoom* room = own.GetRoom(roomId);
        ASSERT_NE(room, nullptr);
        // Built, started on its own script and active: the script heard of it.
        const std::vector<std::string>& scripts = mesh[i].m_kHost.m_kScripts;
        EXPECT_EQ(std::count(scripts.begin(), scripts.end(), roomScript), 1);
        EXPECT_STREQ(room->GetCoroutine()->GetName(), "KitchenRoom");
        EXPECT_NE(room->GetCoroutine()->GetThread(), nullptr) << "waiting for its next message";
        EXPECT_TRUE(room->IsActive());
        const std::string state = "RoomStates[2 * 65536 + " + std::to_string(roomId) + "]";
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), state + ".active"), "true");
        // It read its meal of the general configuration when it started.
        const CDataSheet_Config& config = *mesh[i].m_kActor.GetSession()->GetConfig();
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), state + ".tuning.mushPerMeal"),
                  std::to_string(config.MushPerMeal));
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), state + ".tuning.hpPerMeal"),
                  std::to_string(config.HPPerMeal));
        EXPECT_GT(config.MushPerMeal, 0);
        // Its zone is entered at its first Activation point, a cell of the room.
        const int32_t entry = room->GetInterestCell(InterestActivation, 0);
        ASSERT_NE(entry, 0);
        EXPECT_EQ(own.GetGrid()->GetZone(roomId)->m_iActivationCell, entry);
        EXPECT_EQ(own.GetGrid()->GetCells()[entry].m_iZone, int16_t(roomId));
        EXPECT_EQ(own.GetEconomy().GetReputationSum(), reputations[i] + reputation) << "given once";
    }

    // The joining peer calls a worker to its kitchen (command 14): on both peers the same idle
    // worker goes to register there.
    auto workerCall = [&](size_t peer)
    {
        const std::string prefix = "Script:RoomWorkRegister(";
        const std::string suffix = "," + std::to_string(roomId) + ")";
        for (const std::string& line : mesh[peer].m_kHost.m_kScripts)
            if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + suffix.size() &&
                line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                return line;
        return std::string();
    };
    client.m_kDriver.AddPendingCommand(new CNetCommandWorkRoom({uint8_t(dungeon), int16_t(roomId), 1}));
    ASSERT_TRUE(mesh.RunUntil([&] { return !workerCall(0).empty() && !workerCall(1).empty(); }, 400));
    EXPECT_EQ(workerCall(0), workerCall(1));
    // The called worker registers: the room has it and asks for none any more.
    const std::string called = workerCall(0).substr(std::string("Script:RoomWorkRegister(").size());
    const uint16_t worker = uint16_t(std::stoi(called.substr(0, called.find(','))));
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        const CActorRoom& room = *mesh[i].m_kActor.GetSession()->GetPlayerDungeon(dungeon)->GetRoom(roomId);
        EXPECT_EQ(room.GetWorker(), worker) << "peer " << i;
        EXPECT_FALSE(room.IsWorkerWanted()) << "peer " << i;
    }
    mesh.RunUntil([] { return false; }, 30);
    ASSERT_NO_FATAL_FAILURE(ExpectEqualSteps(mesh));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
} // namespace

namespace
{
// Which crates of a dungeon's one stockroom show, group by group.
std::vector<std::vector<bool>> StockShown(const CActorSession& world, int8_t dungeon)
{
    std::vector<std::vector<bool>> shown;
    Common::TArray<CActorRoom*> rooms;
    world.GetDungeon(dungeon)->GetRoomsOfType(RoomStorehouse, rooms);
    for (const CActorRoom* room : rooms)
        for (int g = 0; g < 3; ++g)
        {
            shown.emplace_back();
            for (int k = 0; k < room->GetGameplayProps(g).Count(); ++k)
                shown.back().push_back(room->GetGameplayProps(g).GetAt(k)->IsVisible());
        }
    return shown;
}

// The repair skill's calls a peer made.
std::vector<std::string> RepairCalls(const CGamePeer& peer)
{
    std::vector<std::string> calls;
    for (const std::string& call : peer.m_kHost.m_kScripts)
        if (call.rfind("Script:SkillRepairRoom(", 0) == 0)
            calls.push_back(call);
    return calls;
}

TEST_F(RoomBuildPeersTest, ARepairOrderAndTheStockroomsCratesGoAlikeOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    // Once its kitchen is paid, the joining player's dungeon gets back its starting Material, for
    // a stockroom and a second kitchen.
    for (size_t i = 0; i < mesh.Size(); ++i)
        mesh[i].m_kHost.m_fnOnDungeonStarted = [](CActorSession&, CActorDungeon& started)
        {
            if (auto* player = dynamic_cast<CActorPlayerDungeon*>(&started);
                player && player->GetIndex() == 2)
                TestSupport::SetStock(player->GetEconomy(), ItemMaterial, kStartMaterial);
        };
    SMatch match;
    ASSERT_NO_FATAL_FAILURE(Play(mesh, match));
    const int8_t dungeon = match.m_iDungeon;
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return AllBuilt(mesh, 1, kRoomName) && AllBuilt(mesh, dungeon, kRoomName); }, 3000));

    // The joining player orders the repair of its built kitchen: the order goes to the same worker
    // under the same id on both peers.
    const uint16_t kitchen = RoomsNamed(*match.m_pClient, dungeon, kRoomName)[0]->GetId();
    client.m_kDriver.AddPendingCommand(new CNetCommandRepairRoom({uint8_t(dungeon), int16_t(kitchen)}));
    ASSERT_TRUE(
        mesh.RunUntil([&] { return !RepairCalls(mesh[0]).empty() && !RepairCalls(mesh[1]).empty(); }, 400));
    EXPECT_EQ(RepairCalls(mesh[0]), RepairCalls(mesh[1]));
    ASSERT_EQ(RepairCalls(mesh[1]).size(), 1u);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        const CActorPlayerDungeon& own = *mesh[i].m_kActor.GetSession()->GetPlayerDungeon(dungeon);
        ASSERT_EQ(own.GetRepairRequests().Count(), 1) << "peer " << i;
        const CRepairRequest& order = *own.GetRepairRequests()[0];
        EXPECT_EQ(order.GetRoomId(), int16_t(kitchen));
        const std::string call = "Script:SkillRepairRoom(" + std::to_string(order.GetWorker()) + "," +
                                 std::to_string(order.GetId()) + ")";
        EXPECT_EQ(RepairCalls(mesh[i])[0], call) << "the worker took it through its skill";
    }
    // The repair runs its time and the order leaves on both.
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            return match.m_pHost->GetPlayerDungeon(dungeon)->GetRepairRequests().Count() == 0 &&
                   match.m_pClient->GetPlayerDungeon(dungeon)->GetRepairRequests().Count() == 0;
        },
        1000));

    // A stockroom, built; then a kitchen order takes Material, and both peers show the same crates
    // of the stockroom for the goods that are left.
    const SPlacement stockroom = OrderRoom(client, match, kStockroomName, 1);
    ASSERT_GE(stockroom.m_iCell, 0);
    ASSERT_TRUE(mesh.RunUntil([&] { return AllBuilt(mesh, dungeon, kStockroomName); }, 4000))
        << "at " << stockroom.m_iCell << " turned " << stockroom.m_iAngle << ", "
        << match.m_pClient->GetPlayerDungeon(dungeon)->GetBuildRequests().Count() << " orders, "
        << RoomsNamed(*match.m_pClient, dungeon, kStockroomName).size() << " built";
    CActorPlayerDungeon& clientDungeon = *match.m_pClient->GetPlayerDungeon(dungeon);
    const int32_t material = clientDungeon.GetEconomy().GetMaterial();
    m_runs[0].m_iOrderedAtStep = m_runs[1].m_iOrderedAtStep = -1;
    ASSERT_GE(OrderKitchen(client, match).m_iCell, 0);
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return m_runs[0].m_iOrderedAtStep >= 0 && m_runs[1].m_iOrderedAtStep >= 0; }, 400));
    mesh.RunUntil([] { return false; }, 3);
    EXPECT_EQ(clientDungeon.GetEconomy().GetMaterial(),
              material - GetSheet<CDataSheet_Room>(&m_manager, kRoomName)->Price);
    const auto shown = StockShown(*match.m_pClient, dungeon);
    EXPECT_EQ(StockShown(*match.m_pHost, dungeon), shown);
    ASSERT_EQ(shown.size(), 3u);
    const uint32_t crates = uint32_t(shown[0].size() + shown[1].size() + shown[2].size());
    EXPECT_EQ(crates, 10u);
    const uint32_t goods = uint32_t(clientDungeon.GetEconomy().GetStoredGoods());
    const uint32_t space = uint32_t(match.m_pClient->GetConfig()->StorehouseSpace);
    uint32_t expected = crates * goods / space;
    EXPECT_GT(expected, 0u) << "the sample's goods show";
    for (const auto& group : shown)
        for (const bool crate : group)
        {
            EXPECT_EQ(crate, expected > 0);
            expected -= expected > 0 ? 1 : 0;
        }
    ASSERT_NO_FATAL_FAILURE(ExpectEqualSteps(mesh));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
} // namespace

// The scenario's start gives each player dungeon its storehouse, Material, mana, tech points,
// starting rooms, its workers' recipe and a healing potion alike on both peers, and orders its
// kitchen, which pays 150 Material on the order. The workers build it, and each dungeon's first
// active kitchen unlocks the scenario's flag craft, whose function runs on both peers alike; a
// second kitchen, ordered by each player, unlocks nothing more.
TEST_F(RoomBuildPeersTest, TheStartsPaidKitchenLeavesTheSameEconomyAndUnlocksTheFlagOncePerDungeon)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    SMatch match;
    ASSERT_NO_FATAL_FAILURE(Play(mesh, match));
    const auto* potion = GetSheet<CDataSheet_Potion>(&m_manager, "heal.potion");
    const auto* imp = GetSheet<CDataSheet_RecipeCharacter>(&m_manager, "Imp.recipecharacter");
    ASSERT_NE(potion, nullptr);
    const int32_t price = GetSheet<CDataSheet_Room>(&m_manager, kRoomName)->Price;
    EXPECT_EQ(price, 150);
    for (int8_t dungeon = 1; dungeon <= 2; ++dungeon)
    {
        SCOPED_TRACE("dungeon " + std::to_string(dungeon));
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            const CActorPlayerDungeon& own = *mesh[i].m_kActor.GetSession()->GetPlayerDungeon(dungeon);
            const CDungeonEconomy& economy = own.GetEconomy();
            EXPECT_EQ(economy.GetStorehouses(), 1);
            EXPECT_EQ(economy.GetMaterial(), kStartMaterial - price) << "the kitchen's order paid";
            EXPECT_EQ(economy.GetMana(), 200);
            EXPECT_EQ(economy.GetTechPoints(), 10);
            EXPECT_EQ(own.GetPotion(potion->PotionType), potion);
            EXPECT_TRUE(own.GetCrafter()->IsRoomAllowed(kRoomType));
            EXPECT_TRUE(own.GetCrafter()->IsRoomAllowed(RoomTraining));
            EXPECT_EQ(own.GetCrafter()
                          ->GetRecipes(kRoomType, RecipeType_Character)
                          ->Find(static_cast<const CDataSheet*>(imp)),
                      0);
            ASSERT_GE(own.GetBuildRequests().Count(), 1);
            EXPECT_NE(dynamic_cast<const CRoomBuildRequest*>(
                          own.GetBuildRequests()[own.GetBuildRequests().Count() - 1]),
                      nullptr);
        }
        EXPECT_EQ(SerialTest::WriteBytes(match.m_pHost->GetPlayerDungeon(dungeon)->GetEconomy()),
                  SerialTest::WriteBytes(match.m_pClient->GetPlayerDungeon(dungeon)->GetEconomy()));
    }
    EXPECT_EQ(LuaTest::Eval(mesh[0].m_kLua.GetState(), "#FlagUnlocks"), "0");

    // The workers build each dungeon's kitchen: the flag unlocks once for each dungeon, on both
    // peers in the same order.
    ASSERT_TRUE(
        mesh.RunUntil([&] { return AllBuilt(mesh, 1, kRoomName) && AllBuilt(mesh, 2, kRoomName); }, 5000));
    const auto* flag = GetSheet<CDataSheet_RecipeScenarioCraft>(&m_manager, "flag.recipescenariocraft");
    auto expectFlagOnce = [&](const char* built)
    {
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            SCOPED_TRACE("peer " + std::to_string(i));
            const CActorSession& world = *mesh[i].m_kActor.GetSession();
            for (int8_t dungeon = 1; dungeon <= 2; ++dungeon)
            {
                const CActorPlayerDungeon& own = *world.GetPlayerDungeon(dungeon);
                EXPECT_EQ(own.GetCrafter()->GetRecipes(RoomWorkshop, RecipeType_ScenarioCraft)->Count(), 1);
                EXPECT_EQ(own.GetCrafter()
                              ->GetRecipes(RoomWorkshop, RecipeType_ScenarioCraft)
                              ->Find(static_cast<const CDataSheet*>(flag)),
                          0);
            }
            lua_State* L = mesh[i].m_kLua.GetState();
            EXPECT_EQ(LuaTest::Eval(L, "#FlagUnlocks"), "2");
            EXPECT_EQ(LuaTest::Eval(L, "FlagUnlocks[1] + FlagUnlocks[2]"), "3");
            EXPECT_EQ(LuaTest::Eval(L, "table.concat(FlagUnlocks, ',')"),
                      LuaTest::Eval(mesh[0].m_kLua.GetState(), "table.concat(FlagUnlocks, ',')"));
            EXPECT_EQ(LuaTest::Eval(L, "#BuiltRooms"), built);
        }
    };
    expectFlagOnce("2");

    // Each player orders a second kitchen for its own dungeon, with the Material left.
    ASSERT_GE(OrderRoomFor(mesh[0], *match.m_pHost, 1, kRoomName).m_iCell, 0);
    ASSERT_GE(OrderRoomFor(mesh[1], *match.m_pClient, 2, kRoomName).m_iCell, 0);
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return AllBuilt(mesh, 1, kRoomName, 2) && AllBuilt(mesh, 2, kRoomName, 2); }, 5000));
    expectFlagOnce("4");
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        // The loot bags were carried meanwhile.
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), "#LootBagsStored"), "2");
        for (int8_t dungeon = 1; dungeon <= 2; ++dungeon)
            EXPECT_EQ(mesh[i].m_kActor.GetSession()->GetPlayerDungeon(dungeon)->GetEconomy().GetMaterial(),
                      kStartMaterial - 2 * price + kBagMaterial);
    }

    // The economies' own sum, and every other, agree at every step.
    const size_t steps = mesh.StepsBothRan();
    for (size_t step = 0; step < steps; ++step)
        ASSERT_EQ(mesh[0].m_kStepSums[step].m_aiValues[NetSyncCrcs::SYNC_DUNGEON_STATS],
                  mesh[1].m_kStepSums[step].m_aiValues[NetSyncCrcs::SYNC_DUNGEON_STATS])
            << "step " << step + 1;
    ASSERT_NO_FATAL_FAILURE(ExpectEqualSteps(mesh));
    EXPECT_EQ(Lines("not available yet"), 0u);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

namespace
{
// The room's users a peer's script keeps, as "<unit>:<place>" in unit order, and the worker.
std::string KeptUsers(CGamePeer& peer, int8_t dungeon, uint16_t roomId)
{
    const std::string state =
        "RoomStates[" + std::to_string(dungeon) + " * 65536 + " + std::to_string(roomId) + "]";
    return LuaTest::Eval(
        peer.m_kLua.GetState(),
        "(function() local s = " + state +
            " local t = {} for unit, place in pairs(s.users) do t[#t + 1] = unit .. ':' .. place end "
            "table.sort(t) return table.concat(t, ',') .. ' worker ' .. s.worker end)()");
}

TEST_F(RoomBuildPeersTest, AWorkedKitchenTakesItsWorkerAsAUserAndLetsBothGoAlikeOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    SMatch match;
    ASSERT_NO_FATAL_FAILURE(Play(mesh, match));
    const int8_t dungeon = match.m_iDungeon;
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return AllBuilt(mesh, dungeon, kRoomName) && AllBuilt(mesh, 1, kRoomName); }, 4000));
    const uint16_t roomId = RoomsNamed(*match.m_pHost, dungeon, kRoomName)[0]->GetId();
    const size_t start = mesh.StepsBothRan();

    // Called by its player, the kitchen gets a worker: its script takes it among its users, and
    // the worker works the Work place shift by shift, filling the gauge, then goes.
    client.m_kDriver.AddPendingCommand(new CNetCommandWorkRoom({uint8_t(dungeon), int16_t(roomId), 1}));
    auto worked = [&](size_t peer)
    {
        const CActorRoom* room = mesh[peer].m_kActor.GetSession()->GetPlayerDungeon(dungeon)->GetRoom(roomId);
        return room->GetWorker() != 0 && room->GetUserCount() == 1;
    };
    ASSERT_TRUE(mesh.RunUntil([&] { return worked(0) && worked(1); }, 400));
    std::vector<uint16_t> workers;
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        const CActorRoom& room = *mesh[i].m_kActor.GetSession()->GetPlayerDungeon(dungeon)->GetRoom(roomId);
        workers.push_back(room.GetWorker());
        EXPECT_EQ(room.GetUser(0), room.GetWorker()) << "its first user place";
        EXPECT_FALSE(room.IsWorkerWanted()) << "the room works";
        EXPECT_EQ(KeptUsers(mesh[i], dungeon, roomId),
                  std::to_string(room.GetWorker()) + ":0 worker " + std::to_string(room.GetWorker()));
    }
    EXPECT_EQ(workers[0], workers[1]);
    auto done = [&](size_t peer)
    {
        const CActorRoom* room = mesh[peer].m_kActor.GetSession()->GetPlayerDungeon(dungeon)->GetRoom(roomId);
        return room->GetWorker() == 0 && room->GetUserCount() == 0 &&
               KeptUsers(mesh[peer], dungeon, roomId) == " worker 0";
    };
    ASSERT_TRUE(mesh.RunUntil([&] { return done(0) && done(1); }, 1200));
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        const CActorSession& world = *mesh[i].m_kActor.GetSession();
        const CActorRoom& room = *world.GetPlayerDungeon(dungeon)->GetRoom(roomId);
        const std::string log = "WorkLog[" + std::to_string(workers[0]) + "]";
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), log + ".room"), std::to_string(roomId));
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), log + ".cell"),
                  std::to_string(room.GetInterestCell(InterestWork, 0)));
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), "table.concat(" + log + ".gauge, ',')"),
                  "0.33333333333333,0.66666666666667,1");
        EXPECT_FLOAT_EQ(room.GetGaugeValue(), 1.0f);
        EXPECT_EQ(world.GetCharacterById(workers[0])->GetCombatTarget(), CActorCharacter::STarget{})
            << "let go of its room";
        EXPECT_NE(room.GetCoroutine()->GetThread(), nullptr) << "the room's script lives on";
    }
    // Both peers ran alike all along, 400 steps at least since the call.
    mesh.RunBothTo(start + 400, 2000);
    ASSERT_GE(mesh.StepsBothRan(), start + 400);
    ASSERT_NO_FATAL_FAILURE(ExpectEqualSteps(mesh));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
} // namespace
