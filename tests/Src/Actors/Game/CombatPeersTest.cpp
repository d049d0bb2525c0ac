// Two peers over UDP on 127.0.0.1 play the sample scenario with warriors and imps of each player
// and heroes of the central zone standing in each player dungeon, given at its start, on the effect scripts
// of the data folder. Every fifth step the step hook lets each living unit attack the first living unit of
// another team in its dungeon, with a critical test on the shared generator, alike on both peers; auras,
// permanent and triggered skills run their effects. The nine sums agree at every step, and the combat sum
// moves.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr int kAttackEvery = 5;
constexpr size_t kSteps = 300;

// Each living unit attacks the first living unit of another team in its dungeon.
void Fight(CActorSession& world)
{
    const Common::TArray<CActorCharacter*>& units = world.GetCharacters();
    for (int32_t a = 0; a < units.Count(); ++a)
    {
        CActorCharacter* attacker = units[a];
        if (!attacker || attacker->IsGone() || attacker->GetHealth() == 0)
            continue;
        for (int32_t t = 0; t < units.Count(); ++t)
        {
            CActorCharacter* target = units[t];
            if (!target || target->IsGone() || target->GetHealth() == 0 ||
                target->GetTeam() == attacker->GetTeam() || target->GetDungeon() != attacker->GetDungeon())
                continue;
            CCombatStats& stats = *attacker->GetCombatStats();
            target->GetCombatStats()->ReceiveAttack(
                EDamageType::Physical, stats.GetDamage(EDamageType::Physical), stats.TestCritic(), attacker);
            break;
        }
    }
}

int32_t CountEffects(const CActorSession& world, const char* name)
{
    int32_t count = 0;
    for (const CActorCharacter* unit : world.GetCharacters())
        if (unit)
            for (const CActorCharacter::SEffect& effect : unit->GetEffects())
                count += std::string(effect.m_pCoroutine->GetName()) == name ? 1 : 0;
    return count;
}

using CombatPeersTest = GameTest::CSampleGameFixture;

TEST_F(CombatPeersTest, TwoPeersFightAlikeWithEqualSumsAtEveryStep)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    std::vector<int> steps(mesh.Size(), 0);
    std::vector<int32_t> hurt(mesh.Size(), 0);
    std::vector<std::set<int32_t>> heals(mesh.Size());
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        peer.m_kHost.m_fnOnDungeonStarted = [](CActorSession& world, CActorDungeon& dungeon)
        {
            if (!dynamic_cast<CActorPlayerDungeon*>(&dungeon))
                return;
            const int8_t own = static_cast<int8_t>(dungeon.GetIndex());
            for (int32_t cell = 60; cell < 62; ++cell)
            {
                ASSERT_NE(world.SpawnCharacter(own, cell, "Warrior.character", own, 0, 1), nullptr);
                ASSERT_NE(world.SpawnCharacter(own, cell + 2, "Imp.character", own, 0, 1), nullptr);
                // Heroes of the central zone come into the dungeon.
                ASSERT_NE(world.SpawnCharacter(0, cell + 4, "Archer.character", own, 0, 1), nullptr);
            }
        };
        peer.m_fnOnStep = [&, i](CActorSession& world)
        {
            if (++steps[i] % kAttackEvery == 0)
                Fight(world);
            heals[i].insert(CountEffects(world, "EffectHeal"));
        };
    }
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario", 400));
    const size_t playFrom = host.m_kStepSums.size();
    ASSERT_TRUE(mesh.RunUntil([&] { return client.m_kStepSums.size() >= playFrom + kSteps; }, 4000));

    const size_t count = mesh.StepsBothRan();
    std::set<int32_t> combatSums;
    for (size_t step = 0; step < count; ++step)
    {
        ASSERT_EQ(host.m_kStepSums[step], client.m_kStepSums[step]) << "step " << step + 1;
        combatSums.insert(host.m_kStepSums[step].m_aiValues[NetSyncCrcs::SYNC_COMBAT_STATS]);
    }
    EXPECT_GT(combatSums.size(), 5u);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        const CActorSession& world = *mesh[i].m_kActor.GetSession();
        for (const CActorCharacter* unit : world.GetCharacters())
            if (unit && unit->GetHealth() < unit->GetMaxHealth())
                ++hurt[i];
        // Every warrior holds its permanent stoneskin, fallen or not; the heal aura reached units.
        int32_t warriors = 0;
        for (const CActorCharacter* unit : world.GetCharacters())
            warriors += unit && unit->GetKind() == ECharacterType::Monster ? 1 : 0;
        EXPECT_EQ(CountEffects(world, "EffectStoneskin"), warriors);
        EXPECT_GT(*heals[i].rbegin(), 0);
    }
    EXPECT_GT(hurt[0], 0);
    EXPECT_EQ(hurt[0], hurt[1]);
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_FALSE(m_log.Contains("attempt to call a nil value"));
    EXPECT_TRUE(m_asserts.Messages().empty()) << m_asserts.Messages().front();
}
} // namespace
