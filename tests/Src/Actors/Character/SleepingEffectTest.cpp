// Effects that only wait out their timers sleep through their unit's updates: each resumes at the
// update it would resume at if it were counted down at every update, its timer reads the same
// bits, and a refresh, a cancel, a read or another step length in its sleep changes none of it.
// Every case runs on two units alike, one of which is woken after every update.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Session/ScriptedSessionFixture.h"

using namespace Gnar;

namespace
{
enum class EEvent
{
    None,
    Refresh, // the same source applies again: resumed now with new seconds
    Cancel,  // ended at its next update
    Read,    // the timers are compared
    Short,   // from this update on the step lasts 20 ms
};

struct SCase
{
    const char* name;
    std::vector<std::pair<int, EEvent>> events; // at update n
};

class SleepingEffectTest : public SessionTest::CScriptedSessionTest,
                           public ::testing::WithParamInterface<SCase>
{
protected:
    void SetUp() override
    {
        StartRecordingWorld(std::string(kIdleAI) + R"(
function EffectWait(source, target, seconds)
    while true do
        local action, newSeconds = LuaWait(seconds / 10)
        Record(source .. " " .. tostring(action))
        if action == 1 then return end
        if action == 2 then seconds = newSeconds end
    end
end
)");
    }
    // Starts effects of 0.7, 1.3 and 2.9 seconds on the unit from sources 1, 2 and 3.
    static void StartEffects(CActorSession& world, CActorCharacter& unit)
    {
        const int32_t tenths[] = {7, 13, 29};
        for (int32_t source = 1; source <= 3; ++source)
        {
            CLuaParamsInts pack;
            pack.SetNumParams(3);
            pack.SetParam(0, source);
            pack.SetParam(1, unit.GetId());
            pack.SetParam(2, tenths[source - 1]);
            ASSERT_TRUE(CCharacterSkill::StartEffect(world, uint16_t(source), unit, "EffectWait", pack));
        }
    }
    static std::vector<float> Timers(const CActorCharacter& unit)
    {
        std::vector<float> timers;
        for (const CActorCharacter::SEffect& effect : unit.GetEffects())
            timers.push_back(effect.m_pCoroutine->GetWaitTimer());
        return timers;
    }
};

TEST_P(SleepingEffectTest, ASleeperResumesAndReadsAsAnEffectUpdatedEveryTime)
{
    CActorCharacter* sleeper = World().SpawnCharacter(1, 5, "Imp.character", 1, 0, 1);
    CActorCharacter* awake = World().SpawnCharacter(1, 5, "Imp.character", 1, 0, 1);
    ASSERT_NE(sleeper, nullptr);
    ASSERT_NE(awake, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartEffects(World(), *sleeper));
    ASSERT_NO_FATAL_FAILURE(StartEffects(World(), *awake));
    Got();
    float stepMs = 50.0f;
    int resumes = 0;
    int slept = 0;
    for (int update = 0; update < 200; ++update)
    {
        for (const auto& [at, event] : GetParam().events)
        {
            if (at != update)
                continue;
            for (CActorCharacter* unit : {sleeper, awake})
            {
                if (event == EEvent::Refresh)
                {
                    CLuaParamsInts pack;
                    pack.SetNumParams(5);
                    pack.SetParam(2, 11);
                    CCharacterSkill::ApplyEffectByName(World(), 2, *unit, "EffectWait", pack);
                }
                if (event == EEvent::Cancel)
                    unit->GetCombatStats()->EndEffect(3, "EffectWait");
            }
            if (event == EEvent::Read)
            {
                const std::vector<float> timers = Timers(*sleeper);
                const std::vector<float> expected = Timers(*awake);
                ASSERT_EQ(timers.size(), expected.size()) << update;
                EXPECT_EQ(std::memcmp(timers.data(), expected.data(), timers.size() * sizeof(float)), 0)
                    << update;
            }
            if (event == EEvent::Short)
                stepMs = 20.0f;
        }
        for (const auto& effect : sleeper->GetEffects())
            slept += effect.m_bAsleep ? 1 : 0;
        sleeper->Update(stepMs);
        const std::string sleeperWoke = Got();
        awake->Update(stepMs);
        awake->WakeEffects();
        const std::string awakeWoke = Got();
        ASSERT_EQ(sleeperWoke, awakeWoke) << "update " << update;
        resumes += sleeperWoke.empty() ? 0 : 1;
    }
    EXPECT_GE(resumes, 8);
    EXPECT_GT(slept, 200) << "the effects slept most updates";
    const std::vector<float> timers = Timers(*sleeper);
    const std::vector<float> expected = Timers(*awake);
    ASSERT_EQ(timers.size(), expected.size());
    EXPECT_EQ(std::memcmp(timers.data(), expected.data(), timers.size() * sizeof(float)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SleepingEffectTest,
    ::testing::Values(
        SCase{"Undisturbed", {}},
        SCase{"ReadInTheirSleep", {{5, EEvent::Read}, {6, EEvent::Read}, {33, EEvent::Read}}},
        SCase{"RefreshedAndCancelledInTheirSleep",
              {{9, EEvent::Refresh}, {10, EEvent::Read}, {41, EEvent::Cancel}, {70, EEvent::Refresh}}},
        SCase{"AShorterStepInTheirSleep", {{17, EEvent::Short}, {18, EEvent::Read}, {60, EEvent::Read}}}),
    [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });
} // namespace
