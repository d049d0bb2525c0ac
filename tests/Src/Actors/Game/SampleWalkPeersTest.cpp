// Two peers over UDP on 127.0.0.1 play the sample scenario on the sample levels, each on its own
// script host over the compiled sample scripts, the scenario's watch turned on; the test only
// runs frames. The workers walk along found paths to the cell each round of their dig hands out
// and dig from there, each dungeon's warrior on watch patrols its hall, and the first dungeon's
// scout walks through its gateway into the central zone, at the same step on both peers. Both
// peers keep equal sums at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/PathFindRequest.h"
#include "lauxlib.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
constexpr int kDungeons = 2;
constexpr int kScoutDungeon = 1;

// One peer's run, step by step: where the scout stood, the cells each dungeon's watch stood on,
// and the workers seen walking a path their request found.
struct SPeerWalk
{
    std::vector<int> m_kScoutDungeon;
    std::vector<int32_t> m_kScoutCell;
    std::vector<std::set<int32_t>> m_kPatrolCells{size_t(kDungeons + 1)};
    std::set<uint16_t> m_kOnFoundPath;
};

class SampleWalkPeersTest : public CSampleGameFixture
{
protected:
    SampleWalkPeersTest() : CSampleGameFixture(ELevels::Sample)
    {
        // The kitchen's build time, shortened to keep the match short.
        if (auto* kitchen = GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room"))
            kitchen->BuildTime = 2.0f;
    }

    static std::string Value(CGamePeer& peer, const std::string& expression)
    {
        return LuaTest::Eval(peer.m_kLua.GetState(), expression);
    }
    // A unit the start posted, 0 when there is none ("patrol" or "scout").
    static uint16_t Watch(CGamePeer& peer, int dungeon, const char* role)
    {
        const std::string entry = "StartingWatch[" + std::to_string(dungeon) + "]";
        return uint16_t(std::stoi(Value(peer, entry + " and " + entry + "." + role + " or 0")));
    }

    void Prepare(CGameMesh& mesh)
    {
        m_runs.resize(mesh.Size());
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            CGamePeer& peer = mesh[i];
            peer.m_kHost.m_bOnGameLevel = true;
            peer.m_kHost.m_bGiveWalkers = false;
            peer.m_fnOnStep = [&peer, &run = m_runs[i]](CActorSession& world) { Note(peer, run, world); };
        }
    }

    static void Note(CGamePeer& peer, SPeerWalk& run, CActorSession& world)
    {
        if (world.GetPlayerCount() < kDungeons)
            return;
        const CActorCharacter* scout = world.GetCharacterById(Watch(peer, kScoutDungeon, "scout"));
        run.m_kScoutDungeon.push_back(scout ? scout->GetDungeon() : -1);
        run.m_kScoutCell.push_back(scout ? scout->GetCurrentCellIndex() : -1);
        for (int d = 1; d <= kDungeons; ++d)
            if (const CActorCharacter* patrol = world.GetCharacterById(Watch(peer, d, "patrol")))
                run.m_kPatrolCells[size_t(d)].insert(patrol->GetCurrentCellIndex());
        for (const CActorCharacter* character : world.GetCharacters())
        {
            const CPathFindRequest* request = character ? character->GetPathRequest() : nullptr;
            if (request && request->m_eState == EPathFindState::Success && !request->m_aPath.IsEmpty())
                run.m_kOnFoundPath.insert(character->GetId());
        }
    }

    // Every dig round of both dungeons done, both watches walked twice, the scout in the zone.
    bool Done(CGamePeer& peer)
    {
        const std::string patrols = "(PatrolWalks[" + std::to_string(Watch(peer, 1, "patrol")) +
                                    "] or 0) >= 2 and (PatrolWalks[" +
                                    std::to_string(Watch(peer, 2, "patrol")) + "] or 0) >= 2";
        const std::string scout = "ScoutsBack[" + std::to_string(Watch(peer, kScoutDungeon, "scout")) + "]";
        return Value(peer, "#BuiltRooms >= " + std::to_string(kDungeons)) == "true" &&
               Value(peer, patrols) == "true" && Value(peer, scout) == "0";
    }

    std::vector<SPeerWalk> m_runs;
};

TEST_F(SampleWalkPeersTest, WorkersWalkToTheirDigsWarriorsPatrolAndTheScoutCrossesAlikeOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    Prepare(mesh);
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    ASSERT_TRUE(mesh.RunUntil([&] { return Done(mesh[0]) && Done(mesh[1]); }, 6000));
    mesh.RunUntil([] { return false; }, 20);

    // The same units on both peers, each start posting a patrol and the first one a scout.
    for (int d = 1; d <= kDungeons; ++d)
    {
        EXPECT_NE(Watch(mesh[0], d, "patrol"), 0) << d;
        EXPECT_EQ(Watch(mesh[0], d, "patrol"), Watch(mesh[1], d, "patrol")) << d;
    }
    EXPECT_EQ(Watch(mesh[0], 2, "scout"), 0) << "one scout only";
    const uint16_t scout = Watch(mesh[0], kScoutDungeon, "scout");
    ASSERT_NE(scout, 0);
    EXPECT_EQ(Watch(mesh[1], kScoutDungeon, "scout"), scout);

    const std::string stands = "(function() local t = {} for _, s in ipairs(DigStands) do "
                               "t[#t + 1] = s[1] .. ':' .. s[2] .. ':' .. tostring(s[3]) end "
                               "return table.concat(t, ',') end)()";
    EXPECT_EQ(Value(mesh[0], stands), Value(mesh[1], stands)) << "the same rounds, in the same order";
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CGamePeer& peer = mesh[i];
        const SPeerWalk& run = m_runs[i];
        const CActorSession& world = *peer.m_kActor.GetSession();

        // Every dig round was dug from its standing cell, reached along a found path; both
        // dungeons' workers dug.
        const int rounds = std::stoi(Value(peer, "#DigStands"));
        EXPECT_GE(rounds, 2 * kDungeons);
        std::set<int> digging;
        for (int r = 1; r <= rounds; ++r)
        {
            const std::string round = "DigStands[" + std::to_string(r) + "]";
            EXPECT_EQ(Value(peer, "tostring(" + round + "[3])"), "true") << round;
            const uint16_t worker = uint16_t(std::stoi(Value(peer, round + "[1]")));
            EXPECT_TRUE(run.m_kOnFoundPath.count(worker)) << "worker " << worker;
            const CActorCharacter* unit = world.GetCharacterById(worker);
            ASSERT_NE(unit, nullptr);
            digging.insert(unit->GetParentDungeon());
        }
        EXPECT_EQ(digging, (std::set<int>{1, 2}));

        // Each watch patrolled: it walked twice, over more than one cell, along found paths.
        for (int d = 1; d <= kDungeons; ++d)
        {
            const uint16_t patrol = Watch(peer, d, "patrol");
            EXPECT_GE(run.m_kPatrolCells[size_t(d)].size(), 2u) << d;
            EXPECT_TRUE(run.m_kOnFoundPath.count(patrol)) << d;
            EXPECT_EQ(Value(peer, "table.concat(WalksHandedBack[" + std::to_string(patrol) + "], ',')")
                          .substr(0, 3),
                      "1,1")
                << "the patrol's walks handed back that they arrived";
        }

        // The scout stepped from its dungeon's gateway cell into the central zone once, and
        // walked on to its cell there.
        const auto crossed = std::find(run.m_kScoutDungeon.begin(), run.m_kScoutDungeon.end(), 0);
        ASSERT_NE(crossed, run.m_kScoutDungeon.end());
        const size_t at = size_t(crossed - run.m_kScoutDungeon.begin());
        ASSERT_GT(at, 0u);
        EXPECT_EQ(run.m_kScoutDungeon[at - 1], kScoutDungeon);
        const int32_t gateway = world.GetDungeon(kScoutDungeon)->GetGatewayCell(0);
        EXPECT_NE(gateway, 0);
        EXPECT_EQ(run.m_kScoutCell[at - 1], gateway) << "it crossed on the gateway's cell";
        EXPECT_EQ(run.m_kScoutCell[at], world.GetDungeon(0)->GetGatewayCell(kScoutDungeon))
            << "and came out of the central zone's gateway into its dungeon";
        EXPECT_TRUE(std::all_of(crossed, run.m_kScoutDungeon.end(), [](int d) { return d == 0; }));
        EXPECT_EQ(Value(peer, "tostring(dkIsOnCell(" + std::to_string(scout) + ", 0, ScoutCell))"), "true");
        EXPECT_EQ(Value(peer, "DungeonCrossings[" + std::to_string(scout) + "]"), "1");
        // The gateway the start made is the dungeon's.
        const std::string made = Value(peer, "StartingWatch[" + std::to_string(kScoutDungeon) + "].gateway");
        const CActorRoom* room = world.GetDungeon(kScoutDungeon)->GetRoom(uint16_t(std::stoi(made)));
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->GetRoomType(), CActorRoom::kTypeGateway);
        EXPECT_EQ(room->GetInterestCell(InterestActivation, 0), gateway);
    }
    // The scout crossed at the same step on both peers.
    const size_t steps = std::min(m_runs[0].m_kScoutDungeon.size(), m_runs[1].m_kScoutDungeon.size());
    std::vector<int> first = m_runs[0].m_kScoutDungeon;
    std::vector<int> second = m_runs[1].m_kScoutDungeon;
    first.resize(steps);
    second.resize(steps);
    EXPECT_EQ(first, second);
    ASSERT_NO_FATAL_FAILURE(ExpectInSync(mesh));
    EXPECT_EQ(Lines("not available yet"), 0u);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

// The watch is the start's by default; a host that turns it off before the scenario loads gets
// no patrol, no scout and no gateway.
TEST_F(SampleWalkPeersTest, AHostThatTurnsTheWatchOffStartsWithoutIt)
{
    CGameMesh mesh(m_manager, 2, ESession::Loopback);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        mesh[i].m_kHost.m_bOnGameLevel = true;
        mesh[i].m_kHost.m_bGiveWalkers = false;
        ASSERT_EQ(luaL_dostring(mesh[i].m_kLua.GetState(), "WatchWarriors = false"), 0);
    }
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    const auto started = [&](CGamePeer& peer) { return Value(peer, "#ResumedDungeons") == "2"; };
    ASSERT_TRUE(mesh.RunUntil([&] { return started(mesh[0]) && started(mesh[1]); }, 2000));
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        EXPECT_EQ(Value(mesh[i], "WatchWarriors"), "false");
        EXPECT_EQ(Value(mesh[i], "next(StartingWatch)"), "nil");
        Common::TArray<CActorRoom*> gateways;
        mesh[i].m_kActor.GetSession()->GetPlayerDungeon(kScoutDungeon)->GetRoomsOfType(RoomGateway, gateways);
        EXPECT_EQ(gateways.Count(), 0);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectInSync(mesh));
}
} // namespace
