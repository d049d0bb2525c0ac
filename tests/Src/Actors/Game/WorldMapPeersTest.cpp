// Two peers over UDP on 127.0.0.1 play the sample scenario on the compiled sample scripts: both
// lay out the same world map when play starts, the scenario times the crypt raid's point and
// hides a filler from the second player, a squad sent to the crypt travels there step by step
// under the sample raid action and enters the raid alike on both peers, the nine sums agree at
// every step, and a saved game read by a fresh world saves the same map bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Net/NetCommands.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/Session/WorldBytes.h"
#include "Src/WorldMap/WorldMap.h"
#include "Src/WorldMap/WorldMapFixture.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
constexpr const char* kSquadUnits[] = {"Warrior.character", "Imp.character"};

class WorldMapPeersTest : public CSampleGameFixture
{
protected:
    static std::string Script(CGamePeer& peer, const std::string& expression)
    {
        return LuaTest::Eval(peer.m_kLua.GetState(), expression);
    }
    static CWorldMap& Map(CGamePeer& peer) { return *peer.m_kActor.GetSession()->GetWorldMap(); }

    // The updates a marker needs from start to destination, stepped as the map steps it.
    static int ExpectedUpdates(Common::Vector3 at, const Common::Vector3& to)
    {
        for (int updates = 1;; ++updates)
        {
            Common::Vector3 v{to.x - at.x, to.y - at.y, to.z - at.z};
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (length == 0.0f)
                return updates;
            at = {at.x + v.x / length * 2.0f, at.y + v.y / length * 2.0f, at.z + v.z / length * 2.0f};
            v = {to.x - at.x, to.y - at.y, to.z - at.z};
            if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) <= CWorldMap::kArrivalDistance)
                return updates;
        }
    }
};
} // namespace

TEST_F(WorldMapPeersTest, BothPeersLayOutTheSameMapAndASquadTravelsToTheCryptAlike)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    std::vector<std::vector<uint16_t>> units(2);
    for (size_t i = 0; i < mesh.Size(); ++i)
        SpawnStartUnits(mesh[i], kSquadUnits,
                        [&units, i](CActorCharacter& unit, int8_t dungeon)
                        {
                            if (dungeon == 1)
                                units[i].push_back(unit.GetId());
                        });
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    ASSERT_EQ(units[0], units[1]);
    ASSERT_EQ(units[0].size(), 2u);

    // The same layout on both peers, as the scenario's script set it.
    ASSERT_EQ(Map(host).GetPointCount(), 20);
    EXPECT_EQ(WorldMapTest::WriteMap(Map(host)), WorldMapTest::WriteMap(Map(client)));
    const int32_t crypt = std::stoi(Script(host, "WorldMapSetUp.cryptPoint"));
    const int32_t hidden = std::stoi(Script(host, "WorldMapSetUp.hiddenPoint"));
    ASSERT_EQ(crypt, 2) << "after the players' own points";
    ASSERT_EQ(hidden, 3);
    for (CGamePeer* peer : {&host, &client})
    {
        const WorldMapPoint point = Map(*peer).GetPoint(uint32_t(crypt));
        EXPECT_EQ(point.state, 3);
        EXPECT_EQ(point.timer, 120.0f);
        EXPECT_EQ(point.raidSheetId, m_manager.SheetNameToId("Crypt.raid"));
        const WorldMapPoint filler = Map(*peer).GetPoint(uint32_t(hidden));
        EXPECT_EQ(filler.hidden[2], 1);
        EXPECT_EQ(filler.hidden[1], 0);
    }

    // The host's player makes a squad of its two units and sends it to the crypt.
    host.m_kDriver.AddPendingCommand(new CNetCommandAddSquad({units[0][0], -1, 0}));
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return host.m_kActor.GetSession()->GetCharacterById(units[0][0])->GetSquadId() >= 0; }, 600));
    const int16_t squad = host.m_kActor.GetSession()->GetCharacterById(units[0][0])->GetSquadId();
    host.m_kDriver.AddPendingCommand(new CNetCommandAddSquad({units[0][1], squad, 0}));
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return client.m_kActor.GetSession()->GetCharacterById(units[0][1])->GetSquadId() == squad; },
        600));
    const int32_t zones = host.m_kActor.GetSession()->GetDungeons().Count();
    host.m_kDriver.AddPendingCommand(new CNetCommandSendRaidSquad({squad, crypt}));
    const std::string arrived = "RaidTravelSteps[" + std::to_string(squad) + "]";
    size_t travelling = 0;
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            travelling += Map(host).GetTravelCount() > 0 ? 1 : 0;
            return Script(host, "tostring(" + arrived + ")") != "nil" &&
                   Script(client, "tostring(" + arrived + ")") != "nil";
        },
        2000));
    EXPECT_GT(travelling, 2u) << "the marker was on the map for a while";

    const Common::Vector3 from = Map(host).GetPoint(uint32_t(Map(host).GetDungeonPoint(1))).position;
    const Common::Vector3 to = Map(host).GetPoint(uint32_t(crypt)).position;
    const int expected = ExpectedUpdates(from, to);
    EXPECT_GT(expected, 3);
    for (CGamePeer* peer : {&host, &client})
    {
        CActorSession& world = *peer->m_kActor.GetSession();
        EXPECT_EQ(Script(*peer, arrived), std::to_string(expected));
        ASSERT_EQ(world.GetDungeons().Count(), zones + 1) << "the crypt's raid zone";
        EXPECT_EQ(Map(*peer).GetPoint(uint32_t(crypt)).raidDungeonId, zones);
        EXPECT_EQ(world.GetSquad(squad)->GetRaidId(), crypt);
        EXPECT_EQ(Map(*peer).GetTravelCount(), 0);
        // The raid action noted its entry into the raid zone last.
        EXPECT_EQ(Script(*peer, "table.concat(SquadEvents[#SquadEvents], ',')"),
                  "EnteredRaid," + std::to_string(squad) + "," + std::to_string(zones));
    }
    EXPECT_EQ(WorldMapTest::WriteMap(Map(host)), WorldMapTest::WriteMap(Map(client)));
    const size_t steps = mesh.StepsBothRan();
    ASSERT_GT(steps, size_t(expected));
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));

    // A saved game read by a fresh world holds the same map.
    const std::string saved = SessionTest::SavedWorldBytes(*client.m_kActor.GetSession());
    ASSERT_FALSE(saved.empty());
    SessionTest::CTestHost freshHost;
    freshHost.m_pSheets = &m_manager;
    freshHost.m_bLoadingSave = true;
    bool read = false;
    freshHost.m_fnReadSave = [&](CActorSession& world)
    {
        std::string bytes = saved;
        ZorRenderer::IOSTreamExistingMemory in(bytes.data(), uint32_t(bytes.size()), false, true);
        read = CSaveManager::SaveSession(world, &in);
    };
    CActorSession fresh(freshHost);
    fresh.Init(GetSheet<CDataSheet_Scenario>(&m_manager, kScenario), 1, false);
    ASSERT_TRUE(read);
    ASSERT_NE(fresh.GetWorldMap(), nullptr);
    EXPECT_NE(fresh.GetWorldMap()->GetSheet(), nullptr) << "the scene is built again";
    EXPECT_EQ(WorldMapTest::WriteMap(*fresh.GetWorldMap()), WorldMapTest::WriteMap(Map(client)));
}
