// Two peers over UDP on 127.0.0.1 play the sample scenario on the sample levels; the joining
// peer orders a room for its own dungeon. The order commits on both in the same turn, the
// workers (their build script stood in for by the test, inside the simulation step) dig its
// vestibule hall and build the room, and both peers keep equal sums and equal grids at every
// step. With a squad slot ordered beside the room, both peers pay alike, reach the same room and
// dig achievements, and a monster damaged to death rolls the same drop in its death script;
// only the ordering peer hears of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Game/GamePeers.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Achievement.h"
#include "Src/Database/Sheets/DataSheet_AchievementList.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommands.h"
#include "Src/Request/Build/BuildOrderCalls.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Support/AssertCapture.h"
#include "Support/EconomyStock.h"
#include "Support/LogCapture.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kRoomName = "kitchen.room";
constexpr int kWorkersPerDungeon = 2;
// What the scenario's script gives each player dungeon to build with.
constexpr int32_t kStartMaterial = 400;
constexpr int32_t kAngles[] = {0, 90, 180, 270};

// What the workers' build script does with the order it was given, one round each step:
// registered at once, then the next cells, the dig, the build time of a room, the room built
// once its cells are dug and its time is up; at the end the worker is released and idle again.
class CBuildScripts
{
public:
    struct SJob
    {
        uint16_t m_uWorker = 0;
        int32_t m_iRequest = 0;
        int8_t m_iDungeon = 0;
    };

    // "SkillBuild" (worker id, request id).
    void Take(CActorSession& world, CLuaParams* params)
    {
        auto* ids = dynamic_cast<TLuaParams<int32_t, int32_t>*>(params);
        ASSERT_NE(ids, nullptr);
        const SJob job{uint16_t(ids->Get<0>()), ids->Get<1>(), WorkerDungeon(world, uint16_t(ids->Get<0>()))};
        CBuildOrderCalls calls(world);
        if (!calls.RegisterWorker(job.m_uWorker, job.m_iRequest))
            return;
        // The skill runs: the worker is not idle any more.
        if (CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(job.m_iDungeon))
            dungeon->RemoveAvailableWorker(job.m_uWorker);
        m_jobs.push_back(job);
        ++m_iTaken;
    }

    void Step(CActorSession& world)
    {
        CBuildOrderCalls calls(world);
        for (size_t i = 0; i < m_jobs.size();)
        {
            if (Work(world, calls, m_jobs[i]))
                ++i;
            else
            {
                End(world, calls, m_jobs[i]);
                m_jobs.erase(m_jobs.begin() + std::ptrdiff_t(i));
            }
        }
    }

    std::vector<SJob> m_jobs;
    // The room ids BuildRoom answered, in order.
    std::vector<uint16_t> m_kBuilt;
    int m_iTaken = 0;

private:
    static int8_t WorkerDungeon(CActorSession& world, uint16_t worker)
    {
        const CActorCharacter* character = world.GetCharacterById(worker);
        return character ? int8_t(world.GetCharacterDungeon(character)) : int8_t(0);
    }

    // One round; false once the job is over.
    bool Work(CActorSession& world, CBuildOrderCalls& calls, const SJob& job)
    {
        if (!calls.IsValidRequest(job.m_uWorker, job.m_iRequest))
            return false;
        const bool room = calls.GetRoomTypeByRequestId(job.m_iDungeon, job.m_iRequest) != 0;
        const CBuildRequest::IndexList cells = calls.GetNextCellToDig(job.m_uWorker, job.m_iRequest);
        calls.Dig(job.m_uWorker, job.m_iRequest);
        if (!room)
            return !IsDone(world, job);
        const float remaining = calls.UpdateBuildTime(job.m_iDungeon, job.m_iRequest);
        // Every cell dug: the order answers its end cell alone.
        const bool dug =
            cells.Count() == 1 && cells[0] == calls.GetRequestEndCell(job.m_uWorker, job.m_iRequest);
        if (!dug || remaining > 0.0f)
            return true;
        m_kBuilt.push_back(calls.BuildRoom(job.m_iDungeon, job.m_iRequest));
        return false;
    }

    static bool IsDone(CActorSession& world, const SJob& job)
    {
        const CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(job.m_iDungeon);
        const CBuildRequest* request = dungeon ? dungeon->GetBuildRequest(job.m_iRequest) : nullptr;
        return !request || request->IsDone();
    }

    static void End(CActorSession& world, CBuildOrderCalls& calls, const SJob& job)
    {
        calls.UnregisterWorker(job.m_uWorker);
        if (CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(job.m_iDungeon))
            dungeon->AddAvailableWorker(world.GetCharacterById(job.m_uWorker));
    }
};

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

// One peer's side of the match: its build scripts, the step at which the room was ordered
// and the grid sums after every step.
struct SPeerRun
{
    CBuildScripts m_scripts;
    int64_t m_iOrderedAtStep = -1;
    std::vector<uint32_t> m_kGridSums;
};

// A room placement of the order.
struct SPlacement
{
    int32_t m_iCell = -1;
    int32_t m_iAngle = 0;
    int32_t m_iHallCells = 0;
};

class RoomBuildPeersTest : public ::testing::Test
{
protected:
    RoomBuildPeersTest()
    {
        SheetTest::WriteSampleDatabases(m_folder);
        GameTest::CopySampleScripts(m_folder);
        DungeonTest::CopySampleLevels(m_folder);
        m_manager.Init(&m_language);
    }

    // Every peer's world stands on its level; its scenario script gives each player dungeon
    // idle workers on its first open cell and Material; the build scripts run inside its steps.
    void Prepare(CGameMesh& mesh)
    {
        m_runs.resize(mesh.Size());
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            SPeerRun& run = m_runs[i];
            peer.m_kHost.m_bOnGameLevel = true;
            // The build script needs the game's script functions for orders, which the script
            // host does not have yet: the test does its work.
            peer.m_kHost.m_kStoodIn.insert("SkillBuild");
            peer.m_kHost.m_fnOnScript = [&peer, &run](const char* function, CLuaParams* params)
            {
                CActorSession* world = peer.m_kActor.GetSession();
                const std::string name = function;
                if (!world)
                    return;
                if (name == "SkillBuild")
                    run.m_scripts.Take(*world, params);
                else if (name == "DeliverNoticeRoomOrdered")
                    run.m_iOrderedAtStep = int64_t(peer.m_kStepSums.size());
            };
            peer.m_kHost.m_fnOnDungeonStarted = [](CActorSession& world, CActorDungeon& dungeon)
            {
                if (dynamic_cast<CActorPlayerDungeon*>(&dungeon))
                    SpawnWorkers(world, dungeon.GetIndex());
            };
            peer.m_fnOnStep = [&run](CActorSession& world)
            {
                run.m_scripts.Step(world);
                run.m_kGridSums.push_back(ReadGrids(world).Sum());
            };
        }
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

    static void SpawnWorkers(CActorSession& world, int8_t index)
    {
        CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(index);
        ASSERT_NE(dungeon, nullptr);
        const int32_t open = OpenCell(*dungeon);
        ASSERT_GE(open, 0) << "dungeon " << int(index) << " has no open cell";
        for (int i = 0; i < kWorkersPerDungeon; ++i)
            dungeon->AddAvailableWorker(world.SpawnCharacter(index, open, "Imp.character", index, 0, 0));
        TestSupport::SetStock(dungeon->GetEconomy(), ItemMaterial, kStartMaterial);
    }

    // The first cell (in index order) and angle at which the order's own placement check holds
    // and a gateway left closed gets a vestibule hall of at least two cells; none: cell -1.
    static SPlacement FindPlacement(CActorSession& world, int8_t dungeon, int32_t roomIndex)
    {
        CNavMap& grid = *world.GetDungeon(dungeon)->GetGrid();
        for (int32_t cell = 0; cell < grid.GetCellCount(); ++cell)
            for (const int32_t angle : kAngles)
            {
                CRoomBuildRequest order(&world, dungeon, angle, roomIndex);
                if (!order.CheckPlacement(dungeon, grid.GetCell(cell)))
                    continue;
                const int32_t hall = VestibuleCells(grid, order, grid.GetCells()[cell]);
                if (hall >= 2)
                    return {cell, angle, hall};
            }
        return {};
    }

    // The cells of the longest vestibule hall the order would make at origin, found on a copy
    // of the grid's flags with the order's cells marked as the commit marks them.
    static int32_t VestibuleCells(const CNavMap& grid, const CRoomBuildRequest& order, const CNavCell& origin)
    {
        CNavMap copy;
        copy.Create(uint16_t(grid.GetWidth()), uint16_t(grid.GetHeight()));
        for (int32_t i = 0; i < grid.GetCellCount(); ++i)
            copy.GetCells()[i].m_uFlags = grid.GetCells()[i].m_uFlags;
        order.GetFootprint().MarkCells(copy, origin.m_iX, origin.m_iY, order.GetAngle(), nullptr, nullptr);
        int32_t longest = 0;
        for (int g = 0; g < order.GetPrefab()->GetGateways().Count(); ++g)
        {
            CNavCell* start = nullptr;
            CNavCell* end = nullptr;
            int32_t dx = 0;
            int32_t dy = 0;
            if (!CRoomFootprint::FindVestibule(copy, *order.GetPrefab(), g, origin.m_iX, origin.m_iY,
                                               order.GetAngle(), start, end, dx, dy))
                continue;
            longest =
                std::max(longest, std::abs(end->m_iX - start->m_iX) + std::abs(end->m_iY - start->m_iY) + 1);
        }
        return longest;
    }

    // How many lines of the log hold the text.
    size_t Lines(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : m_log.Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // Every peer built the room, its workers are idle and its dungeon's orders are gone.
    bool AllBuilt(CGameMesh& mesh, int8_t dungeon) const
    {
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            const CActorPlayerDungeon* own = mesh[i].m_kActor.GetSession()->GetPlayerDungeon(dungeon);
            if (m_runs[i].m_scripts.m_kBuilt.empty() || !m_runs[i].m_scripts.m_jobs.empty() ||
                own->GetBuildRequests().Count() != 0)
                return false;
        }
        return true;
    }

    SheetTest::CWorkFolder m_folder;
    LanguageContext m_language;
    DataSheetManager m_manager;
    Common::CLogCapture m_log;
    Common::CAssertCapture m_asserts;
    std::vector<SPeerRun> m_runs;
};

TEST_F(RoomBuildPeersTest, ARoomOrderedOnTheJoiningPeerIsDugAndBuiltAlikeOnBothPeers)
{
    // The sample room's build time, shortened to keep the match short.
    auto* sheet = GetSheet<CDataSheet_Room>(&m_manager, kRoomName);
    ASSERT_NE(sheet, nullptr);
    sheet->BuildTime = 2.0f;

    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    StartScenario(mesh, m_manager, "SmallDungeon.scenario");
    ASSERT_TRUE(mesh.RunUntil([&] { return mesh.AllIn<CStateGamePlay>(); }, 600));
    CActorSession& hostWorld = *host.m_kActor.GetSession();
    CActorSession& clientWorld = *client.m_kActor.GetSession();
    const int8_t dungeon = int8_t(clientWorld.GetLocalDungeonIndex());
    ASSERT_EQ(dungeon, 2);
    ASSERT_EQ(int(hostWorld.GetLocalDungeonIndex()), 1);

    // A placement the joining peer's world admits for the room, with a closed gateway.
    const int32_t roomIndex = client.m_kActor.GetLevel()->FindRoomIndex(kRoomName);
    ASSERT_GE(roomIndex, 0);
    const SPlacement placement = FindPlacement(clientWorld, dungeon, roomIndex);
    ASSERT_GE(placement.m_iCell, 0) << "no placement on the sample level";
    CNavMap& hostGrid = *hostWorld.GetDungeon(dungeon)->GetGrid();
    CNavMap& clientGrid = *clientWorld.GetDungeon(dungeon)->GetGrid();
    const int32_t material = clientWorld.GetPlayerDungeon(dungeon)->GetEconomy().GetMaterial();

    client.m_kDriver.AddPendingCommand(new CNetCommandRoomBuildRequest(
        {uint8_t(dungeon), placement.m_iCell, placement.m_iAngle, roomIndex}));
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return m_runs[0].m_iOrderedAtStep >= 0 && m_runs[1].m_iOrderedAtStep >= 0; }, 400));
    // The same turn on both: the same step, the same orders with the same ids.
    EXPECT_EQ(m_runs[0].m_iOrderedAtStep, m_runs[1].m_iOrderedAtStep);
    std::vector<int32_t> hallCells;
    int32_t roomRequest = 0;
    {
        const auto& hostOrders = hostWorld.GetPlayerDungeon(dungeon)->GetBuildRequests();
        const auto& clientOrders = clientWorld.GetPlayerDungeon(dungeon)->GetBuildRequests();
        // A vestibule hall for each gateway whose middle door is closed, then the room.
        ASSERT_GE(clientOrders.Count(), 2);
        ASSERT_EQ(hostOrders.Count(), clientOrders.Count());
        for (int32_t i = 0; i < clientOrders.Count(); ++i)
        {
            EXPECT_EQ(hostOrders[i]->GetRequestId(), clientOrders[i]->GetRequestId());
            EXPECT_EQ(hostOrders[i]->GetClassId(), clientOrders[i]->GetClassId());
        }
        const auto* room = dynamic_cast<const CRoomBuildRequest*>(clientOrders[clientOrders.Count() - 1]);
        ASSERT_NE(room, nullptr);
        roomRequest = room->GetRequestId();
        EXPECT_NE(roomRequest, 0);
        EXPECT_EQ(room->GetOriginCell(), clientGrid.GetCell(placement.m_iCell));
        size_t longest = 0;
        for (int32_t i = 0; i + 1 < clientOrders.Count(); ++i)
        {
            const auto* hall = dynamic_cast<const CHallBuildRequest*>(clientOrders[i]);
            ASSERT_NE(hall, nullptr);
            EXPECT_TRUE(hall->IsVestibule());
            EXPECT_EQ(hall->GetParentRequestId(), roomRequest);
            for (const CNavCell* cell : hall->GetMarkedCells())
                hallCells.push_back(clientGrid.GetCellIndex(*cell));
            longest = std::max(longest, size_t(hall->GetMarkedCells().Count()));
        }
        // The closed gateway's hall is three cells wide.
        EXPECT_GE(longest, size_t(3 * placement.m_iHallCells));
    }
    EXPECT_EQ(clientWorld.GetPlayerDungeon(dungeon)->GetEconomy().GetMaterial(),
              material - GetSheet<CDataSheet_Room>(&m_manager, kRoomName)->Price);

    // The workers dig the hall and build the room on both peers.
    ASSERT_TRUE(mesh.RunUntil([&] { return AllBuilt(mesh, dungeon); }, 4000))
        << "taken " << m_runs[0].m_scripts.m_iTaken << ", built " << m_runs[0].m_scripts.m_kBuilt.size();
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        CActorPlayerDungeon& own = *world.GetPlayerDungeon(dungeon);
        const CNavMap& grid = *own.GetGrid();
        ASSERT_EQ(m_runs[i].m_scripts.m_kBuilt.size(), 1u);
        const uint16_t roomId = m_runs[i].m_scripts.m_kBuilt[0];
        EXPECT_NE(roomId, 0);
        EXPECT_NE(roomId, CRoomBuildRequest::kNoRoomId);
        const CActorRoom* room = own.GetRoom(roomId);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->GetId(), roomId);
        EXPECT_EQ(room->GetSheetName(), kRoomName);
        ASSERT_LT(int32_t(roomId), grid.GetZoneCount());
        EXPECT_NE(grid.GetZone(roomId), nullptr);
        EXPECT_EQ(grid.GetCell(placement.m_iCell)->m_iZone, int16_t(roomId));
        for (const int32_t cell : hallCells)
            EXPECT_TRUE(grid.GetCell(cell)->IsNavigable()) << "hall cell " << cell;
        EXPECT_EQ(own.GetAvailableWorkers().Count(), kWorkersPerDungeon);
    }
    EXPECT_EQ(m_runs[0].m_scripts.m_kBuilt, m_runs[1].m_scripts.m_kBuilt);
    EXPECT_EQ(Lines("Build room done"), 2u);
    EXPECT_EQ(Lines("PostBuildRoom ok"), 2u);

    // Equal sums and equal grids at every step, and every cell alike at the end.
    const size_t steps = std::min(host.m_kStepSums.size(), client.m_kStepSums.size());
    ASSERT_GT(steps, size_t(m_runs[0].m_iOrderedAtStep));
    for (size_t step = 0; step < steps; ++step)
        ASSERT_EQ(host.m_kStepSums[step], client.m_kStepSums[step]) << "step " << step + 1;
    const size_t gridSteps = std::min(m_runs[0].m_kGridSums.size(), m_runs[1].m_kGridSums.size());
    ASSERT_GT(gridSteps, 0u);
    EXPECT_NE(m_runs[0].m_kGridSums.front(), m_runs[0].m_kGridSums.back()) << "the digging changed the grids";
    for (size_t step = 0; step < gridSteps; ++step)
        ASSERT_EQ(m_runs[0].m_kGridSums[step], m_runs[1].m_kGridSums[step]) << "play step " << step + 1;
    EXPECT_EQ(ReadGrids(hostWorld).m_cells, ReadGrids(clientWorld).m_cells);
    EXPECT_EQ(hostGrid.GetCellCount(), clientGrid.GetCellCount());
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

TEST_F(RoomBuildPeersTest, TheJoiningPeersRoomAndSquadSlotArePaidAndCountedAlikeOnBothPeers)
{
    auto* sheet = GetSheet<CDataSheet_Room>(&m_manager, kRoomName);
    ASSERT_NE(sheet, nullptr);
    sheet->BuildTime = 2.0f;
    // The clans' achievement list gains a first room and a dig of three cells (both peers read
    // these sheets).
    auto* list = GetSheet<CDataSheet_AchievementList>(&m_manager, "Default.achievements");
    ASSERT_NE(list, nullptr);
    const int32_t roomRow = list->RoomAchievements.Count();
    for (const auto& [type, target] : {std::pair{13, 1}, std::pair{12, 3}})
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
        auto started = peer.m_kHost.m_fnOnDungeonStarted;
        uint16_t& monster = monsters[i];
        peer.m_kHost.m_fnOnDungeonStarted = [started, &monster](CActorSession& world, CActorDungeon& dungeon)
        {
            started(world, dungeon);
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
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    StartScenario(mesh, m_manager, "SmallDungeon.scenario");
    ASSERT_TRUE(mesh.RunUntil([&] { return mesh.AllIn<CStateGamePlay>(); }, 600));
    CActorSession& hostWorld = *host.m_kActor.GetSession();
    CActorSession& clientWorld = *client.m_kActor.GetSession();
    const int8_t dungeon = int8_t(clientWorld.GetLocalDungeonIndex());
    ASSERT_EQ(dungeon, 2);
    const int32_t roomIndex = client.m_kActor.GetLevel()->FindRoomIndex(kRoomName);
    const SPlacement placement = FindPlacement(clientWorld, dungeon, roomIndex);
    ASSERT_GE(placement.m_iCell, 0);
    for (CGamePeer* peer : {&host, &client})
    {
        peer->m_kHost.m_kNotices.clear();
        peer->m_kHost.m_kStats.clear();
        peer->m_kHost.m_kScripts.clear();
        peer->m_kHost.m_hud = CScenarioHud();
    }

    client.m_kDriver.AddPendingCommand(new CNetCommandRoomBuildRequest(
        {uint8_t(dungeon), placement.m_iCell, placement.m_iAngle, roomIndex}));
    client.m_kDriver.AddPendingCommand(new CNetCommandUnlockSquad({uint8_t(dungeon), 1}));
    auto slots = [&](CActorSession& world)
    { return world.GetPlayerDungeon(dungeon)->GetEconomy().GetSquadSlots(); };
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return AllBuilt(mesh, dungeon) && slots(hostWorld) == 2 && slots(clientWorld) == 2; }, 4000));
    auto drop = [&](size_t peer)
    {
        return LuaTest::Eval(mesh[peer].m_kLua.GetState(), "DeathDrops[" + std::to_string(monsters[peer]) +
                                                               "] and table.concat(DeathDrops[" +
                                                               std::to_string(monsters[peer]) + "], ',')");
    };
    ASSERT_TRUE(mesh.RunUntil([&] { return drop(0) != "nil" && drop(1) != "nil"; }, 400));

    const uint32_t kitchen = Common::Crc32String(kRoomName, 0xFFFFFFFFu);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        const CActorPlayerDungeon& own = *world.GetPlayerDungeon(dungeon);
        const CDungeonEconomy& economy = own.GetEconomy();
        EXPECT_EQ(economy.GetMaterial(), kStartMaterial - sheet->Price);
        EXPECT_EQ(economy.GetGold(), kStartGold - 1) << "the first squad slot's price";
        EXPECT_EQ(economy.GetStoredTreasure(), kStartGold - 1);
        const auto& row = own.GetAchievementRows().GetRow(2);
        ASSERT_EQ(row.Count(), roomRow + 2);
        const CAchievementProgress& built = *row[roomRow];
        const CAchievementProgress& dug = *row[roomRow + 1];
        EXPECT_TRUE(built.m_bDone);
        ASSERT_EQ(built.m_aKeys.Count(), 1);
        EXPECT_EQ(built.m_aKeys[0], kitchen);
        EXPECT_TRUE(dug.m_bDone);
        EXPECT_GE(dug.m_iValue, 3);
        EXPECT_EQ(economy.GetTechPoints(), 2) << "a point for each completion";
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
    const std::string builtStat = "13,1," + std::to_string(int32_t(kitchen)) + ",0";
    const auto& clientStats = client.m_kHost.m_kStats;
    EXPECT_EQ(std::count(clientStats.begin(), clientStats.end(), builtStat), 1);
    EXPECT_TRUE(std::any_of(clientStats.begin(), clientStats.end(),
                            [](const std::string& stat) { return stat.rfind("12,", 0) == 0; }));
    for (const std::string& stat : host.m_kHost.m_kStats)
        EXPECT_TRUE(stat.rfind("13,", 0) != 0 && stat.rfind("12,", 0) != 0) << stat;

    // DungeonStats, Crc and every other sum agree at every step.
    const size_t steps = std::min(host.m_kStepSums.size(), client.m_kStepSums.size());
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
} // namespace
