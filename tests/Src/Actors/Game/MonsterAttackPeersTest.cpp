// Two peers over UDP on 127.0.0.1 play the sample scenario. Each player dungeon gets two warriors
// of its own facing two heroes of the central zone, one cell apart; when the dungeon starts every
// one of them runs the sample attack skill of the data folder at its neighbour: reach, hit,
// critical and the blow through the script functions, crippling on a critical. The nine sums
// agree at every step for 400 steps, every fighter struck, health is alike on both peers, and the
// critical rolls were logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Lua/LuaParams.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr size_t kSteps = 400;

// The units' health, in the world's order.
std::vector<int32_t> Healths(const CActorSession& world)
{
    std::vector<int32_t> healths;
    for (const CActorCharacter* unit : world.GetCharacters())
        if (unit)
            healths.push_back(unit->GetHealth());
    return healths;
}

void Attack(CActorCharacter& attacker, const CActorCharacter& target)
{
    TLuaParams<int32_t, int32_t> params(attacker.GetId(), target.GetId());
    attacker.AddThread("SkillMonsterAttack", params, false);
}

using MonsterAttackPeersTest = GameTest::CSampleGameFixture;

TEST_F(MonsterAttackPeersTest, MonstersAndHeroesFightWithTheSampleSkillAlikeOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    // The fighters each peer spawned (the start's own units stand apart).
    std::vector<std::vector<uint16_t>> spawned(mesh.Size());
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        mesh[i].m_kHost.m_fnOnDungeonStarted =
            [&fighters = spawned[i]](CActorSession& world, CActorDungeon& dungeon)
        {
            if (!dynamic_cast<CActorPlayerDungeon*>(&dungeon))
                return;
            const int8_t own = static_cast<int8_t>(dungeon.GetIndex());
            for (const int32_t cell : {60, 62})
            {
                CActorCharacter* warrior = world.SpawnCharacter(own, cell, "Warrior.character", own, 0, 1);
                CActorCharacter* hero = world.SpawnCharacter(0, cell + 1, "Archer.character", own, 0, 1);
                ASSERT_NE(warrior, nullptr);
                ASSERT_NE(hero, nullptr);
                fighters.insert(fighters.end(), {warrior->GetId(), hero->GetId()});
                Attack(*warrior, *hero);
                Attack(*hero, *warrior);
            }
        };
    }
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario", 400));
    const size_t playFrom = host.m_kStepSums.size();
    ASSERT_TRUE(mesh.RunUntil([&] { return client.m_kStepSums.size() >= playFrom + kSteps; }, 4000));

    const size_t count = mesh.StepsBothRan();
    ASSERT_GE(count, playFrom + kSteps);
    for (size_t step = 0; step < count; ++step)
        ASSERT_EQ(host.m_kStepSums[step], client.m_kStepSums[step]) << "step " << step + 1;
    EXPECT_EQ(Healths(*host.m_kActor.GetSession()), Healths(*client.m_kActor.GetSession()));
    // Every fighter struck its neighbour (the heal auras of their bodies mend much of it).
    ASSERT_EQ(spawned[0], spawned[1]) << "the same ids on both peers";
    ASSERT_EQ(spawned[0].size(), 8u);
    const std::vector<std::string> lines = m_log.Lines();
    for (const uint16_t id : spawned[0])
    {
        const CActorCharacter* unit = host.m_kActor.GetSession()->GetCharacterById(id);
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(unit->GetKind() == ECharacterType::Monster || unit->GetKind() == ECharacterType::Hero);
        const std::string blow = std::to_string(id) + " Attacks ";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.rfind(blow, 0) == 0; }))
            << blow;
    }
    EXPECT_GT(m_log.CountContaining("Crit Chance = "), 8u);
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_FALSE(m_log.Contains("attempt to call a nil value"));
    EXPECT_TRUE(m_asserts.Messages().empty()) << m_asserts.Messages().front();
}
} // namespace
