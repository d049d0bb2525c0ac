// Twin worlds: the sample scenario played twice alone, each game on its own script host, with 200
// imps, warriors and archers added on its player dungeons at their start. One world pushes its
// units by every pair of each dungeon, updates every effect and stamps every vision circle at every
// step, as the step did before it looked only at near pairs, left waiting effects asleep and
// stamped only new circles; the other steps as the game does. Both give equal sums and equal
// digests of every unit, effect and fog plane at every step of 600, byte-equal saves of the world
// and its scripts at step 300, and the units' effects are found by source and name as a walk of
// the unit's effects finds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/AllOverlapPairs.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/PlayerFogOfWar.h"
#include "Src/Session/WorldBytes.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
// Sized for the sanitizer build's time limit: three rounds of the warriors' ten-second auras.
constexpr int kUnits = 200;
constexpr size_t kSteps = 600;
constexpr size_t kSaveAtStep = 300;
// Every this many steps the effects' lookup is checked against the walk of the list.
constexpr size_t kLookupCheckEvery = 100;
const char* const kSheets[] = {"Imp.character", "Warrior.character", "Archer.character"};

// Adds bytes to a running CRC.
template <typename T> void Add(uint32_t& crc, const T& value)
{
    crc = Common::Crc32Bytes(sizeof(T), &value) ^ (crc * 16777619u);
}

// Every unit's id, position, status, health and effects (source, name, and the timer when asked:
// reading it wakes a sleeping effect), and every team's explored plane of the central zone.
uint32_t WorldDigest(const CActorSession& world, bool timers)
{
    uint32_t crc = 0;
    for (const CActorCharacter* unit : world.GetCharacters())
    {
        if (!unit)
            continue;
        Add(crc, unit->GetId());
        Add(crc, unit->GetPosition().x);
        Add(crc, unit->GetPosition().y);
        Add(crc, unit->GetPosition().z);
        Add(crc, unit->GetStatus());
        Add(crc, unit->GetHealth());
        for (const CActorCharacter::SEffect& effect : unit->GetEffects())
        {
            Add(crc, effect.m_uSource);
            if (!effect.m_pCoroutine)
                continue;
            crc ^= Common::Crc32String(effect.m_pCoroutine->GetName(), crc);
            if (timers)
                Add(crc, effect.m_pCoroutine->GetWaitTimer());
        }
    }
    if (const CActorCentralZone* central = world.GetCentralZone())
        for (const auto& entry : central->GetFogRecords())
        {
            const CPlayerFogOfWar& fog = *entry.value;
            crc ^= Common::Crc32Bytes(CPlayerFogOfWar::kPlaneSide * CPlayerFogOfWar::kPlaneSide,
                                      fog.GetExploredPlane());
        }
    return crc;
}

// The first effect of the unit's list that source started under the name, as a walk finds it.
CLuaCoroutine* WalkEffects(const CActorCharacter& unit, uint16_t source, const char* name, bool running)
{
    for (const CActorCharacter::SEffect& effect : unit.GetEffects())
        if (effect.m_uSource == source && effect.m_pCoroutine &&
            std::strcmp(effect.m_pCoroutine->GetName(), name) == 0 &&
            (!running || effect.m_pCoroutine->GetThread()))
            return effect.m_pCoroutine;
    return nullptr;
}

// Looks every effect of every unit up by its source and name; the lookups that disagree.
int LookupsAgainstTheWalk(const CActorSession& world, int& looked)
{
    int wrong = 0;
    for (const CActorCharacter* unit : world.GetCharacters())
    {
        if (!unit)
            continue;
        for (const CActorCharacter::SEffect& effect : unit->GetEffects())
        {
            if (!effect.m_pCoroutine)
                continue;
            const char* name = effect.m_pCoroutine->GetName();
            for (const bool running : {false, true})
            {
                ++looked;
                if (unit->FindEffect(effect.m_uSource, name, running) !=
                    WalkEffects(*unit, effect.m_uSource, name, running))
                    ++wrong;
            }
        }
    }
    return wrong;
}

// One world of the twins: a game alone on its own hub, whose player dungeons get the units when
// they start; its digest after every step, its timers' digest and its saved world and scripts
// at step 300. The reference pushes by every pair, wakes every effect after every step, so that
// every effect is updated at every step, and stamps every vision circle at every rebuild.
struct STwin
{
    STwin(DataSheetManager& sheets, bool reference) : mesh(sheets, 1, ESession::Loopback)
    {
        CGamePeer& peer = mesh.Host();
        peer.m_kHost.m_bOnGameLevel = true;
        peer.m_kHost.m_fnOnDungeonStarted = [reference](CActorSession& world, CActorDungeon& dungeon)
        {
            if (!dynamic_cast<CActorPlayerDungeon*>(&dungeon))
                return;
            if (reference)
                world.SetOverlapPairBuilder(&DungeonTest::BuildAllOverlapPairs);
            const CNavMap* grid = dungeon.GetGrid();
            ASSERT_NE(grid, nullptr);
            std::vector<int32_t> open;
            for (int32_t cell = 0; cell < grid->GetCellCount(); ++cell)
                if (grid->GetCells()[cell].IsNavigable())
                    open.push_back(cell);
            ASSERT_GT(open.size(), 20u) << "the sample level's open ground";
            const int8_t index = dungeon.GetIndex();
            const int units = kUnits / std::max(1, int(world.GetPlayerCount()));
            for (int unit = 0; unit < units; ++unit)
                ASSERT_NE(world.SpawnCharacter(index, open[size_t(unit) * 7 % open.size()], kSheets[unit % 3],
                                               index, 0, 0),
                          nullptr);
        };
        peer.m_fnOnStep = [this, reference, &peer](CActorSession& world)
        {
            if (world.GetCharacters().Count() < kUnits)
                return;
            digests.push_back(WorldDigest(world, false));
            if (digests.size() % kLookupCheckEvery == 0)
            {
                wrongLookups += LookupsAgainstTheWalk(world, lookups);
                timerDigests.push_back(WorldDigest(world, true));
            }
            if (digests.size() == kSaveAtStep)
            {
                save = SessionTest::SavedWorldBytes(world);
                peer.m_kLua.SaveToBytes(scripts);
            }
            if (!reference)
                return;
            for (CActorCharacter* unit : world.GetCharacters())
                if (unit)
                    unit->WakeEffects();
            // A writable plane makes the next rebuild stamp every circle.
            if (CActorCentralZone* central = world.GetCentralZone())
                for (const auto& entry : central->GetFogRecords())
                    entry.value->GetExploredPlane();
        };
    }
    // Plays the scenario for so many steps after the units came.
    void Play()
    {
        ASSERT_TRUE(mesh.Connect());
        ASSERT_TRUE(PlayScenario(mesh, *mesh.Host().m_kHost.m_pSheets, "SmallDungeon.scenario", 400));
        ASSERT_TRUE(mesh.RunUntil([&] { return digests.size() >= kSteps; }, int(kSteps) * 4));
    }

    CGameMesh mesh;
    std::vector<uint32_t> digests;
    std::vector<uint32_t> timerDigests;
    std::string save;
    std::string scripts;
    int lookups = 0;
    int wrongLookups = 0;
};

class TwinGamesTest : public CSampleGameFixture
{
protected:
    TwinGamesTest() : CSampleGameFixture(ELevels::Sample) {}
};

TEST_F(TwinGamesTest, NearPairsAndSleepingEffectsStepAsEveryPairAndEveryEffectDid)
{
    STwin reference(m_manager, true);
    STwin world(m_manager, false);
    ASSERT_NO_FATAL_FAILURE(reference.Play());
    ASSERT_NO_FATAL_FAILURE(world.Play());
    ASSERT_EQ(reference.mesh.Host().m_kActor.GetSession()->GetOverlapPairBuilder(),
              &DungeonTest::BuildAllOverlapPairs);
    ASSERT_EQ(world.mesh.Host().m_kActor.GetSession()->GetOverlapPairBuilder(), &BuildOverlapPairs);

    const std::vector<NetSyncCrcs>& sums = reference.mesh.Host().m_kStepSums;
    const std::vector<NetSyncCrcs>& otherSums = world.mesh.Host().m_kStepSums;
    const size_t steps = std::min(sums.size(), otherSums.size());
    ASSERT_GE(steps, kSteps);
    for (size_t step = 0; step < steps; ++step)
        ASSERT_EQ(sums[step], otherSums[step]) << "step " << step + 1;
    for (size_t step = 0; step < kSteps; ++step)
        ASSERT_EQ(reference.digests[step], world.digests[step]) << "step " << step + 1;
    EXPECT_EQ(reference.timerDigests, world.timerDigests);
    EXPECT_NE(world.digests.front(), world.digests[kSteps - 1]) << "the world moved";
    ASSERT_FALSE(world.save.empty());
    EXPECT_TRUE(reference.save == world.save) << "the saves at step " << kSaveAtStep << " differ";
    EXPECT_TRUE(reference.scripts == world.scripts) << "the scripts' saves differ";
    EXPECT_GT(world.lookups, 1000) << "the units ran effects";
    EXPECT_EQ(world.wrongLookups, 0);
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}
} // namespace
