// Two peers over UDP on 127.0.0.1 play the sample scenario on its level: the workers dig their
// halls through the sample build skill, which plays a dig animation drawn on the shared
// generator and waits for its duration; a warrior of each dungeon attacks through the sample
// attack skill, which waits for its animation's "hit" mark; the hero it fights dies and the
// sample death skill pays the warrior's side. The clips' sets hold an entry whose load is kept
// back for the first steps, so no unit's object has loaded then: the durations and marks the
// scripts wait on come from the registered clips all the same, and the nine sums agree at every
// step. (The peers of one process share the animation manager, so the load is held on both;
// a loaded and a loading object answering alike is the bindings' own test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Platform/Skeleton/Animation.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterAnim.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Gfx/Object.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Lua/LuaTestSupport.h"
#include "ZorRenderer/SkeletonAnimSet.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr size_t kSteps = 400;
// The step after the start at which each warrior attacks, the hero dies, the held load ends.
constexpr size_t kAttackStep = 60;
constexpr size_t kDeathStep = 120;
constexpr size_t kLoadStep = 200;
constexpr const char* kHeld = "held_back";

uint32_t Id(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}

// What one peer saw.
struct SPeerRun
{
    // Per dungeon: the warrior and the hero.
    std::vector<uint16_t> m_kWarriors;
    std::vector<uint16_t> m_kHeroes;
    size_t m_uStartStep = 0;
    std::set<uint32_t> m_kDigs;
    bool m_bLoadedBeforeRelease = false;
};

class CharacterSkillsPeersTest : public CSampleGameFixture
{
protected:
    CharacterSkillsPeersTest() : CSampleGameFixture(ELevels::Sample) {}
    ~CharacterSkillsPeersTest() override { ZorRenderer::SkeletonAnimSet::ReleaseAll(); }

    // Clips of a second for every animation of the sample units, the attack with its marks, the
    // digs shorter; and the entry whose load is held.
    void MakeClips()
    {
        for (const char* name : {"Imp.model", "Warrior.model", "Avatar.model"})
        {
            const CDataSheet_Model* model = GetSheet<CDataSheet_Model>(&m_manager, name);
            ASSERT_NE(model, nullptr);
            ZorRenderer::SkeletonAnimSet& set =
                ZorRenderer::SkeletonAnimSet::Retrieve(model->AnimationSet.Get());
            for (int i = 0; i < model->Animations.Count(); ++i)
                set.SetAnimation(Id(model->Animations.GetAt(i)->Name.Get()), Skeleton::Animation(1.0f, {}));
            set.SetAnimation(Id("attack_cqc_01"),
                             Skeleton::Animation(1.0f, {{0, 0.3f, "sound"}, {0, 0.5f, "hit"}}));
            set.SetAnimation(Id("digup_01"), Skeleton::Animation(0.75f, {}));
            set.SetAnimation(Id("digup_02"), Skeleton::Animation(0.6f, {}));
            set.LoadAnimation(kHeld, kHeld);
            m_kSets.push_back(&set);
        }
    }
    void ReleaseLoads()
    {
        for (ZorRenderer::SkeletonAnimSet* set : m_kSets)
            set->SetAnimation(Id(kHeld), Skeleton::Animation(1.0f, {}));
    }

    // The hook of one step of a peer.
    static void Drive(CActorSession& world, SPeerRun& run, size_t step)
    {
        if (run.m_kWarriors.empty())
            return;
        if (run.m_uStartStep == 0)
            run.m_uStartStep = step;
        const size_t since = step - run.m_uStartStep;
        for (const CActorCharacter* unit : world.GetCharacters())
        {
            if (!unit || unit->GetKind() != ECharacterType::Worker)
                continue;
            const uint32_t id = unit->GetAnim().GetCurrent().m_uAnimationId;
            if (id == Id("digup_01") || id == Id("digup_02"))
                run.m_kDigs.insert(id);
            if (since < kLoadStep && unit->GetRenderObject() && unit->GetRenderObject()->IsLoaded())
                run.m_bLoadedBeforeRelease = true;
        }
        for (size_t i = 0; i < run.m_kWarriors.size(); ++i)
        {
            CActorCharacter* warrior = world.GetCharacterById(run.m_kWarriors[i]);
            CActorCharacter* hero = world.GetCharacterById(run.m_kHeroes[i]);
            ASSERT_NE(warrior, nullptr);
            if (since == kAttackStep && hero)
            {
                TLuaParams<int32_t, int32_t> params(warrior->GetId(), hero->GetId());
                warrior->AddThread("SkillAttack", params, true);
            }
            if (since == kDeathStep && hero)
            {
                hero->GetCombatStats()->SetLastAttacker(warrior->GetId(),
                                                        uint8_t(warrior->GetParentDungeon()));
                hero->AdjustHealth(-hero->GetMaxHealth(), false);
            }
        }
    }

    std::vector<ZorRenderer::SkeletonAnimSet*> m_kSets;
};

TEST_F(CharacterSkillsPeersTest, DigsAttacksAndDeathsRunTheirSampleSkillsAlikeWhileTheClipsStillLoad)
{
    MakeClips();
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    std::vector<SPeerRun> runs(mesh.Size());
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        SPeerRun& run = runs[i];
        peer.m_kHost.m_bOnGameLevel = true;
        peer.m_kHost.m_bGiveWalkers = false;
        peer.m_kHost.m_fnOnDungeonStarted = [&run](CActorSession& world, CActorDungeon& dungeon)
        {
            if (!dynamic_cast<CActorPlayerDungeon*>(&dungeon))
                return;
            const int8_t index = dungeon.GetIndex();
            CActorCharacter* warrior = world.SpawnCharacter(index, 1, "Warrior.character", index, 0, 1);
            CActorCharacter* hero = world.SpawnCharacter(index, 2, "Archer.character", index, 0, 1);
            ASSERT_NE(warrior, nullptr);
            ASSERT_NE(hero, nullptr);
            run.m_kWarriors.push_back(warrior->GetId());
            run.m_kHeroes.push_back(hero->GetId());
        };
        peer.m_fnOnStep = [&peer, &run](CActorSession& world) { Drive(world, run, peer.m_kStepSums.size()); };
    }
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario"));
    ASSERT_EQ(runs[0].m_kWarriors, runs[1].m_kWarriors);
    ASSERT_EQ(runs[0].m_kWarriors.size(), 2u);

    const size_t start = mesh.StepsBothRan();
    bool released = false;
    for (int round = 0; round < 8000 && mesh.StepsBothRan() < start + kSteps; ++round)
    {
        if (!released && mesh.StepsBothRan() >= start + kLoadStep)
        {
            ReleaseLoads();
            released = true;
        }
        mesh.Frame(20.0f);
        ZorRenderer::SkeletonAnimSet::StepAll(20.0f, 20.0f);
    }
    ASSERT_GE(mesh.StepsBothRan(), start + kSteps);
    ASSERT_NO_FATAL_FAILURE(ExpectInSync(mesh));

    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        const SPeerRun& run = runs[i];
        lua_State* lua = mesh[i].m_kLua.GetState();
        EXPECT_FALSE(run.m_bLoadedBeforeRelease);
        EXPECT_FALSE(run.m_kDigs.empty()) << "the workers played no dig";
        for (size_t d = 0; d < run.m_kWarriors.size(); ++d)
        {
            SCOPED_TRACE("dungeon " + std::to_string(d + 1));
            const CActorCharacter* warrior =
                mesh[i].m_kActor.GetSession()->GetCharacterById(run.m_kWarriors[d]);
            ASSERT_NE(warrior, nullptr);
            // The warrior struck at the half second of its mark, once every period of its
            // sword (1.5 s) from its order at step 60 until the hero fell at step 120: twice.
            const std::string id = std::to_string(warrior->GetId());
            const auto blows = [&](const std::string& test)
            {
                return LuaTest::Eval(
                    lua, "(function() local t = {} for _, b in ipairs(AttackHits) do if b[1] == " + id +
                             " and " + test +
                             " then t[#t + 1] = b[3] end end "
                             "return table.concat(t, ',') end)()");
            };
            EXPECT_EQ(blows("true"), "0.5,0.5");
            const std::string landed = blows("b[5]");
            const int landedCount =
                landed.empty() ? 0 : int(std::count(landed.begin(), landed.end(), ',')) + 1;
            // The archer's worth of 80, the warrior's own kill, and what each blow that landed
            // taught it.
            EXPECT_EQ(warrior->GetExperience(), 80 + 5 * landedCount);
        }
    }
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}
} // namespace
