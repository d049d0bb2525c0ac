// Two peers over UDP on 127.0.0.1 play the sample scenario on its levels, one at 16 ms frames
// and one at 40 ms, for 400 steps of play: both headless, and with the second drawing on OpenGL.
// Player dungeon 1 gets an archer and a target imp; the step hook runs the sample scripts on
// each peer: the archer's "ShootArrow" (a flight fx and a projectile) every 25 steps, fog points
// for every player and a scenario pet held by the imp at the start, and a teleport of the pet
// every 50 steps; the player dungeons' start scripts give each dungeon's first worker a pet and
// hand each other their words through the scripts' notices. Both peers agree on the nine sums,
// the fx ids and the hits at every step, and name the players alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "lauxlib.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
constexpr int8_t kDungeon = 1;
constexpr int32_t kRow = 10;
constexpr int32_t kArcherX = 4;
constexpr int32_t kImpX = 9;
constexpr size_t kSteps = 400;
constexpr size_t kShotEvery = 25;
constexpr size_t kTeleportEvery = 50;

// What one peer saw at each step of play.
struct SSeen
{
    std::vector<int32_t> m_kNextFxId;
    std::vector<int32_t> m_kArrows;
    std::vector<int32_t> m_kImpHealth;
    std::vector<int32_t> m_kPetCell;
    std::string m_kStart;
};

class ScriptWorldPeersTest : public CSampleGameFixture
{
protected:
    ScriptWorldPeersTest() : CSampleGameFixture(ELevels::Sample) {}

    static std::string Lua(CGamePeer& peer, const std::string& expression)
    {
        return LuaTest::Eval(peer.m_kLua.GetState(), expression);
    }
    static void Run(CGamePeer& peer, const std::string& code)
    {
        ASSERT_EQ(luaL_dostring(peer.m_kLua.GetState(), code.c_str()), 0)
            << lua_tostring(peer.m_kLua.GetState(), -1);
    }
    static int32_t CellOf(const CActorSession& world, int32_t x, int32_t y = kRow)
    {
        return y * world.GetDungeon(kDungeon)->GetGrid()->GetWidth() + x;
    }
    // The match of the two peers, the second drawing with the device.
    void PlayMatch(CGameMesh& mesh);
};

TEST_F(ScriptWorldPeersTest, ShotsNoticesFogPointsAndPetsRunAlikeOnBothPeersForFourHundredSteps)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    PlayMatch(mesh);
}

// The second peer draws its game on OpenGL in a real window while the first runs headless.
TEST_F(ScriptWorldPeersTest, APeerDrawingOnOpenGlRunsAlikeWithAHeadlessOne)
{
    if (!CPeerRenderer::IsAvailable())
        GTEST_SKIP() << GlTest::kNoDisplay;
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    ASSERT_TRUE(mesh[1].UseDevice(EDevice::OpenGL));
    ASSERT_EQ(mesh[1].m_pRenderer->GetBackend(), "opengl");
    PlayMatch(mesh);
    if (HasFatalFailure())
        return;
    const Gfx::CWorld* drawn = mesh[1].m_kHost.GetGraphicsWorld();
    EXPECT_EQ(drawn, CGame::GetInstance().GetWorld()) << "the application's world is the one drawn";
    EXPECT_NE(drawn->GetBucket(), nullptr) << "its scene loads through the render thread";
    EXPECT_EQ(mesh[0].m_kHost.GetGraphicsWorld()->GetBucket(), nullptr) << "the headless peer has none";
    EXPECT_GE(mesh[1].m_pRenderer->GetFrameCount(), int(kSteps / 2))
        << "a frame rendered for each of its frames";
}

void ScriptWorldPeersTest::PlayMatch(CGameMesh& mesh)
{
    mesh.SetFrameFactors({0.8f, 2.0f});
    std::vector<uint16_t> archers(mesh.Size()), imps(mesh.Size());
    std::vector<size_t> playFrom(mesh.Size(), size_t(-1));
    std::vector<SSeen> seen(mesh.Size());
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        peer.m_kHost.m_bOnGameLevel = true;
        peer.m_kHost.m_fnOnDungeonStarted = [&, i](CActorSession& world, CActorDungeon& dungeon)
        {
            if (dungeon.GetIndex() != kDungeon)
                return;
            CActorCharacter* archer =
                world.SpawnCharacter(kDungeon, CellOf(world, kArcherX), "Archer.character", kDungeon, 0, 0);
            CActorCharacter* imp =
                world.SpawnCharacter(kDungeon, CellOf(world, kImpX), "Imp.character", kDungeon, 0, 0);
            ASSERT_TRUE(archer && imp);
            archers[i] = archer->GetId();
            imps[i] = imp->GetId();
        };
        peer.m_fnOnStep = [&, i](CActorSession& world)
        {
            if (!archers[i])
                return;
            CGamePeer& self = mesh[i];
            const size_t step = self.m_kStepSums.size();
            if (playFrom[i] == size_t(-1))
            {
                playFrom[i] = step;
                const std::string imp = std::to_string(imps[i]);
                Run(self, "SeenFog = dkAddFowPoint(-1, 0, ScenarioFogCell, 800)");
                Run(self, "SeenPet = dkCreateScenarioPet('Bat.squadpet', 1, " +
                              std::to_string(CellOf(world, kImpX, kRow + 1)) + ")");
                Run(self, "dkAttachPet(SeenPet, " + imp + ")");
            }
            const size_t played = step - playFrom[i];
            if (played % kShotEvery == 0)
                seen[i].m_kArrows.push_back(std::stoi(Lua(self, "ShootArrow(" + std::to_string(archers[i]) +
                                                                    ", " + std::to_string(imps[i]) + ")")));
            if (played % kTeleportEvery == kTeleportEvery - 1)
                Run(self,
                    "dkTeleportPet(SeenPet, 1, " +
                        std::to_string(CellOf(world, 3 + int32_t(played / kTeleportEvery) % 6, kRow + 2)) +
                        ")");
            const Gfx::CFxManager* fx = self.m_kHost.GetGraphicsWorld()->GetFxManager();
            seen[i].m_kNextFxId.push_back(fx ? fx->GetNextFxId() : -1);
            const CActorCharacter* target = world.GetCharacterById(imps[i]);
            seen[i].m_kImpHealth.push_back(target ? target->GetHealth() : -1);
            seen[i].m_kPetCell.push_back(std::stoi(Lua(self, "dkGetPetCurrentCell(SeenPet)")));
        };
    }
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    ASSERT_TRUE(mesh.RunUntil([&] { return playFrom[0] != size_t(-1) && playFrom[1] != size_t(-1); }, 600));
    ASSERT_EQ(playFrom[0], playFrom[1]);
    ASSERT_TRUE(mesh.RunUntil(
        [&] { return seen[0].m_kNextFxId.size() >= kSteps && seen[1].m_kNextFxId.size() >= kSteps; }, 8000));

    ExpectEqualStepSums(mesh);
    for (SSeen& peer : seen)
    {
        peer.m_kNextFxId.resize(kSteps);
        peer.m_kImpHealth.resize(kSteps);
        peer.m_kPetCell.resize(kSteps);
        peer.m_kArrows.resize(kSteps / kShotEvery);
    }
    EXPECT_EQ(seen[0].m_kNextFxId, seen[1].m_kNextFxId) << "the same fx ids at every step";
    EXPECT_EQ(seen[0].m_kArrows, seen[1].m_kArrows);
    EXPECT_EQ(seen[0].m_kImpHealth, seen[1].m_kImpHealth) << "the same hits in the same steps";
    EXPECT_EQ(seen[0].m_kPetCell, seen[1].m_kPetCell);
    for (size_t k = 0; k < seen[0].m_kArrows.size(); ++k)
        EXPECT_GT(seen[0].m_kArrows[k], 0) << "shot " << k;
    EXPECT_LT(seen[0].m_kImpHealth.back(), seen[0].m_kImpHealth.front()) << "the arrows hit";
    EXPECT_NE(seen[0].m_kPetCell.front(), seen[0].m_kPetCell.back()) << "the pet was teleported";
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE(i);
        // The second player dungeon's start handed the first its index and its workers.
        EXPECT_EQ(Lua(mesh[i], "#StartWords"), "1");
        EXPECT_EQ(Lua(mesh[i], "StartWords[1][1] .. ',' .. StartWords[1][2]"),
                  "2," + Lua(mesh[i], "#StartingWorkerIds[2]"));
        // Each player dungeon's first worker holds the scenario's pet of its dungeon.
        for (const char* dungeon : {"1", "2"})
        {
            const CSquadPet* given = mesh[i].m_kActor.GetSession()->GetPet(
                uint16_t(std::stoi(Lua(mesh[i], std::string("ScenarioPets[") + dungeon + "]"))));
            ASSERT_NE(given, nullptr) << dungeon;
            EXPECT_EQ(given->GetHolder(),
                      std::stoi(Lua(mesh[i], std::string("StartingWorkerIds[") + dungeon + "][1]")));
        }
        EXPECT_EQ(Lua(mesh[i], "type(SeenFog)"), "table");
        EXPECT_NE(Lua(mesh[i], "SeenFog[1]"), Lua(mesh[i], "SeenFog[2]"));
        const CSquadPet* pet =
            mesh[i].m_kActor.GetSession()->GetPet(uint16_t(std::stoi(Lua(mesh[i], "SeenPet"))));
        ASSERT_NE(pet, nullptr);
    }
    EXPECT_EQ(Lua(mesh[0], "SeenFog[1] .. SeenFog[2] .. SeenPet"),
              Lua(mesh[1], "SeenFog[1] .. SeenFog[2] .. SeenPet"));
    // Both peers name the players of the match alike.
    const std::string names = "dkGetPlayerName(1) .. '|' .. dkGetPlayerName(2)";
    EXPECT_EQ(Lua(mesh[0], names), Lua(mesh[1], names));
    EXPECT_NE(Lua(mesh[0], "dkGetPlayerName(1)"), "");
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
} // namespace
