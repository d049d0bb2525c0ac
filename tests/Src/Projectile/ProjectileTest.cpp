// Projectiles on the open floor of dungeon 1: the flight time fixed at launch and counted down in
// the steps, what arrives at a living, dead or teleported unit and at a prop, the trap's script
// notice, the refused speeds, the sync term, the flying fx in the frames and the saved record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Squad/SquadFixture.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Projectile/Projectile.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/Session/WorldBytes.h"

using namespace Gnar;

namespace
{
// Launches projectiles in a running world and checks what their flight and arrival change. The
// fixture places a source and a target 300 units apart, and the tests launch through the world or,
// in one case, on a bare projectile. Steps of 50 ms count the flight down and bring the hit, while
// frame updates just move the flying effect. Outcomes are read from health, playing effects,
// recorded script calls and the log, so SetUp ends with one step and a cleared script record.
class ProjectileTest : public SquadTest::CSquadTest
{
protected:
    void SetUp() override
    {
        StartSquads();
        m_pSource = Spawn("Imp.character", m_iCell);
        m_pTarget = Spawn("Imp.character", m_iCell + 3); // 300 units along x
        ASSERT_TRUE(m_pSource && m_pTarget);
        // The sheet's name is also the text that the record test searches for in the saved bytes.
        m_pImpact = GetSheet<CDataSheet_FX>(&m_manager, "Dig.fx");
        ASSERT_NE(m_pImpact, nullptr);
        // A step lets the units leave the teleported state of their spawn.
        World().Step(50.0f);
        m_host.m_kScripts.clear();
    }
    Gfx::CFxManager& Fx() { return *m_host.m_world.GetFxManager(); }
    // A flying fx at the source.
    int32_t FlyingFx()
    {
        // The effect starts in the dungeon's octree at the source's position. The result is 0 when
        // no effect could be added, the same value a projectile holds when it has none.
        Gfx::CFxDesc desc;
        desc.m_iOctree = World().GetDungeon(1)->GetOctreeIndex();
        desc.m_offset = m_pSource->GetPosition().ToVector3();
        const Gfx::CFx* fx = Gfx::AddFx("fx/arrow.fx", &Fx(), nullptr, desc);
        return fx ? fx->m_iId : 0;
    }
    // Speed is 100 and target height 0, and the last argument false says the target is a unit, not
    // a prop. A negative fx adds a new flying effect; an id of 0 or more is passed on as given.
    CProjectile* Fire(int32_t damage, bool critical = true, int32_t fx = -1)
    {
        return World().AddCharacterProjectile(m_pSource->GetId(), fx < 0 ? FlyingFx() : fx,
                                              m_pTarget->GetId(), 100, damage, m_pImpact, critical, 0.0f,
                                              false);
    }
    // Steps until the world's projectiles are gone; the number of steps taken.
    int StepsToArrival(int limit = 200)
    {
        // The limit of 200 steps is 10 seconds, which keeps a projectile that never arrives from
        // hanging the test. A flight of 3.1 s needs about 62.
        int steps = 0;
        while (World().GetProjectiles().Count() > 0 && steps < limit)
        {
            World().Step(50.0f);
            ++steps;
        }
        return steps;
    }
    int LiveFx()
    {
        int live = 0;
        // Ids below the next free one may belong to effects already gone, for which GetFx gives
        // null; those and effects in another state are not counted.
        for (int32_t id = 0; id < Fx().GetNextFxId(); ++id)
            if (const Gfx::CFx* fx = Fx().GetFx(id))
                live += fx->m_iState == Gfx::CFx::STATE_PLAYING ? 1 : 0;
        return live;
    }
    int Calls(const std::string& prefix) const
    {
        int count = 0;
        // rfind with start 0 matches at the beginning only, so calls count whatever their
        // arguments are.
        for (const std::string& call : m_host.m_kScripts)
            count += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    CActorCharacter* m_pSource = nullptr;
    CActorCharacter* m_pTarget = nullptr;
    const CDataSheet_FX* m_pImpact = nullptr;
};

TEST_F(ProjectileTest, ThreeHundredUnitsAtSpeedHundredFlyThreePointOneSecondsAndHitWhenTheyRunOut)
{
    const int32_t fx = FlyingFx();
    // The time is distance over speed plus a tenth of a second: 300 / 100 + 0.1 = 3.1.
    CProjectile* projectile = World().AddCharacterProjectile(m_pSource->GetId(), fx, m_pTarget->GetId(), 100,
                                                             30, m_pImpact, true, 0.0f, false);
    ASSERT_NE(projectile, nullptr);
    // The cells' centres are 300 units apart but for the rounding of their floats.
    EXPECT_NEAR(projectile->GetRemainingTime(), 3.1f, 1e-4f);
    EXPECT_TRUE(Fx().GetFx(fx)->m_desc.m_bPersistent);
    EXPECT_EQ(projectile->GetTargetPosition().x, m_pTarget->GetPosition().x);
    // The height comes from the launch's 0.0 argument, not from the target's own position.
    EXPECT_EQ(projectile->GetTargetPosition().z, 0);
    const Common::Vector3 start = m_pSource->GetPosition().ToVector3();
    char line[160];
    std::snprintf(line, sizeof(line), "Step 0: New Projectile from character %d (StartPosition:%f, %f)",
                  m_pSource->GetId(), static_cast<double>(start.x), static_cast<double>(start.y));
    EXPECT_TRUE(m_log.Contains(line)) << line;

    // The countdown in single precision: the hit comes in the first step that takes it to 0.
    float left = projectile->GetRemainingTime();
    // The count is found by repeating the subtraction, not as 3.1 / 0.05 = 62, because rounding
    // can leave a tiny remainder that costs one more step.
    int expected = 0;
    while (left > 0.0f)
    {
        left -= 50.0f * 0.001f;
        ++expected;
    }
    const int32_t health = m_pTarget->GetHealth();
    int steps = 0;
    while (World().GetProjectiles().Count() > 0 && steps < 200)
    {
        // Checked before each step, so damage that comes even one step early fails here.
        EXPECT_EQ(m_pTarget->GetHealth(), health) << "no damage before the arrival, step " << steps;
        World().Step(50.0f);
        ++steps;
    }
    EXPECT_EQ(steps, expected);
    EXPECT_LT(m_pTarget->GetHealth(), health);
    char hit[96];
    std::snprintf(hit, sizeof(hit), "Step 0: Projectile from %d deals damage to %d", m_pSource->GetId(),
                  m_pTarget->GetId());
    EXPECT_TRUE(m_log.Contains(hit)) << hit;
    // The effect may have been deleted or may merely have stopped playing; a missing one is
    // treated as removed, so both pass.
    EXPECT_NE(Fx().GetFx(fx) ? Fx().GetFx(fx)->m_iState : Gfx::CFx::STATE_REMOVE, Gfx::CFx::STATE_PLAYING)
        << "the flying fx goes";
    EXPECT_EQ(Calls("Script:DeliverNoticeProjectileHit"), 0) << "only trap projectiles tell";
}

// What arrives, for a target in each state; the impact fx counts the live effects it adds.
struct SArrivalCase
{
    const char* what;
    int32_t damage;
    // Status bits added to the target once the projectile is in the air.
    uint32_t targetStatus;
    bool damaged;
    // The change in playing effects after the flying one is taken off.
    int impacts;
};

TEST_F(ProjectileTest, WhatArrivesDependsOnTheTargetAndTheDamage)
{
    const std::vector<SArrivalCase> cases = {
        {"a living target takes the damage and the impact", 30, 0, true, 1},
        {"a target dead in flight takes nothing, the impact still plays", 30, ECharacterStatus::Dead, false,
         1},
        {"damage 0 plays only the impact", 0, 0, false, 1},
        {"a teleported target takes nothing and plays no impact", 30, ECharacterStatus::FreshlyTeleported,
         false, 0},
    };
    for (const SArrivalCase& row : cases)
    {
        // The rows share one target, so its status and health are remembered here and put back at
        // the end of the row.
        const uint32_t status = m_pTarget->GetStatus();
        const int32_t health = m_pTarget->GetHealth();
        m_host.m_kSounds.clear();
        ASSERT_NE(Fire(row.damage), nullptr) << row.what;
        // The flying effect is taken off because it must be gone on arrival. With two others
        // playing, the count is 3 now and the base is 2; an impact makes it 3 again, a difference
        // of 1.
        const int liveBefore = LiveFx() - 1; // the flying fx
        // One step passes first, so the target changes state in flight and not at launch.
        World().Step(50.0f);
        // The new flags replace the old ones, so the current status is or-ed in to keep its other
        // bits.
        m_pTarget->SetStateFlags(m_pTarget->GetStatus() | row.targetStatus);
        StepsToArrival();
        const bool teleported = row.targetStatus == ECharacterStatus::FreshlyTeleported;
        m_pTarget->SetStateFlags(status);
        EXPECT_EQ(m_pTarget->GetHealth() < health, row.damaged) << row.what;
        EXPECT_EQ(LiveFx() - liveBefore, row.impacts) << row.what;
        // The impact has sound as well as an effect, and a teleported target must cause neither.
        if (teleported)
            EXPECT_TRUE(m_host.m_kSounds.empty()) << row.what;
        // Gives back exactly what was lost, for instance +30 after a loss of 30, and 0 for a row
        // without damage.
        m_pTarget->AdjustHealth(health - m_pTarget->GetHealth(), false);
    }
}

// A unit's projectile whose unit left the world in flight hits nothing: no impact plays in its
// place.
TEST_F(ProjectileTest, ATargetGoneInFlightLeavesNoImpactWhereItStood)
{
    ASSERT_NE(Fire(30), nullptr);
    const int liveBefore = LiveFx() - 1; // the flying fx
    World().Step(50.0f);
    // The id is taken while the unit still exists; after the next step the pointer would dangle,
    // which is why it is nulled.
    const uint16_t gone = m_pTarget->GetId();
    World().MarkCharacterForDeletion(m_pTarget);
    m_pTarget = nullptr;
    World().Step(50.0f);
    // The unit must be gone before the arrival, or the test would be checking an ordinary hit.
    ASSERT_EQ(World().GetCharacterById(gone), nullptr);
    StepsToArrival();
    EXPECT_EQ(World().GetProjectiles().Count(), 0);
    EXPECT_EQ(LiveFx() - liveBefore, 0) << "neither the flying fx nor an impact";
}

TEST_F(ProjectileTest, OnlyTrapProjectilesDeliverTheirNotice)
{
    const int32_t fx = FlyingFx();
    // A trap has no source unit, so the launch takes a start position instead and the source id
    // stays 0. The speed here is 200.
    CProjectile* projectile = World().AddTrapProjectile(m_pTarget->GetId(), fx, 200, 5, nullptr, false, 0.0f,
                                                        m_pSource->GetPosition());
    ASSERT_NE(projectile, nullptr);
    EXPECT_TRUE(projectile->IsNotify());
    EXPECT_EQ(projectile->GetSource(), 0);
    EXPECT_TRUE(m_log.Contains("Step 0: New Projectile from character 0 (StartPosition:"));
    StepsToArrival();
    // The notice carries the flying effect's id and then the target's id.
    const std::string told = "Script:DeliverNoticeProjectileHit(" + std::to_string(fx) + "," +
                             std::to_string(m_pTarget->GetId()) + ")";
    EXPECT_NE(std::find(m_host.m_kScripts.begin(), m_host.m_kScripts.end(), told), m_host.m_kScripts.end())
        << told;
    ASSERT_NE(Fire(5), nullptr);
    EXPECT_FALSE(World().GetProjectiles()[0]->IsNotify());
    StepsToArrival();
    // Still one call after the second arrival: the unit's projectile added none.
    EXPECT_EQ(Calls("Script:DeliverNoticeProjectileHit"), 1);
}

TEST_F(ProjectileTest, APropTargetIsHitAtItsCellCentreWithTheSourcesId)
{
    CDungeonProps* crate = World().GetDungeon(1)->CreateProp("Crate", m_iCell + 2, 0);
    ASSERT_NE(crate, nullptr);
    // The last argument true makes the target id a prop's id; it is kept apart from the character
    // id, which stays 0.
    CProjectile* projectile = World().AddCharacterProjectile(m_pSource->GetId(), FlyingFx(), crate->GetId(),
                                                             100, 95, m_pImpact, false, 0.0f, true);
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->GetTargetCharacter(), 0);
    EXPECT_EQ(projectile->GetTargetProp(), crate->GetId());
    // A prop is aimed at through the centre of its cell, two cells from the source.
    const Common::FixedVector3 centre = m_pGrid->GetCellPosition(*m_pGrid->GetCell(m_iCell + 2));
    EXPECT_EQ(projectile->GetTargetPosition().x, centre.x);
    EXPECT_EQ(projectile->GetTargetPosition().y, centre.y);
    StepsToArrival();
    // The crate starts at 90 and health is not held at 0, so 95 damage leaves -5.
    EXPECT_EQ(crate->GetHealth(), 90 - 95);
    EXPECT_FALSE(crate->IsActive());
    // The notice ends with the prop's id and the id of the unit that fired, so the source must
    // survive the flight in the projectile.
    const std::string told = "Script:DeliverNoticePropDestructed(1," + std::to_string(crate->GetId()) + "," +
                             std::to_string(m_pSource->GetId()) + ")";
    EXPECT_NE(std::find(m_host.m_kScripts.begin(), m_host.m_kScripts.end(), told), m_host.m_kScripts.end())
        << told;
}

TEST_F(ProjectileTest, ALaunchThreeHundredUnitsFromItsAimAtSpeedHundredFliesThreePointOneSeconds)
{
    // A bare projectile that is not in the world's list. Start and aim are given exactly, so the
    // time can be compared without a tolerance.
    CProjectile projectile(World());
    const Common::FixedVector3 aim{Common::FixedVector3::FromWorld(300.0f), 0, 0};
    projectile.Launch(0, 100, 0, nullptr, false, 0.0f, {}, aim);
    EXPECT_EQ(projectile.GetRemainingTime(), 3.1f);
    // The aim's height comes from the target height.
    projectile.Launch(0, 100, 0, nullptr, false, 400.0f, {}, {});
    // Start and aim are both the origin, so the distance is the height alone: 400 / 100 + 0.1 =
    // 4.1. A second launch replaces the values of the first.
    EXPECT_EQ(projectile.GetTargetPosition().z, Common::FixedVector3::FromWorld(400.0f));
    EXPECT_EQ(projectile.GetRemainingTime(), 4.1f);
}

TEST_F(ProjectileTest, ASpeedOfZeroOrLessIsRefused)
{
    // The flight time divides by the speed, so zero has no answer and a negative speed would give
    // a negative time.
    for (const int32_t speed : {0, -5})
    {
        EXPECT_EQ(World().AddCharacterProjectile(m_pSource->GetId(), 0, m_pTarget->GetId(), speed, 1, nullptr,
                                                 false, 0.0f, false),
                  nullptr);
        EXPECT_EQ(World().AddTrapProjectile(m_pTarget->GetId(), 0, speed, 1, nullptr, false, 0.0f, {}),
                  nullptr);
    }
    EXPECT_EQ(World().GetProjectiles().Count(), 0);
    // Two speeds through two launch functions make four refusals, each logged.
    EXPECT_EQ(m_log.CountContaining("Projectile refused: its speed"), 4u);
}

TEST_F(ProjectileTest, ItsSyncTermGoesToProjectilesAndCrc)
{
    ASSERT_NE(World().AddCharacterProjectile(m_pSource->GetId(), 0, m_pTarget->GetId(), 100, 30, nullptr,
                                             true, 0.0f, false),
              nullptr);
    NetSyncCrcs sums;
    World().GetProjectiles()[0]->AddToSyncChecksum(sums);
    // 100 + 1 + truncated 3.1 + 30.
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_PROJECTILES], 134);
    // One projectile is the sole contributor, so the total equals its own sum.
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_CRC], 134);
}

TEST_F(ProjectileTest, TheFlyingFxFollowsItsTargetInTheFramesOnly)
{
    const int32_t fx = FlyingFx();
    // The effect is created outside Fire so that its position can be read before and after the
    // frame.
    ASSERT_NE(Fire(10, true, fx), nullptr);
    const float flight = World().GetProjectiles()[0]->GetRemainingTime();
    const Common::FixedVector3 before = Fx().GetFx(fx)->GetLink().GetPosition();
    const float frame = 500.0f;
    World().Update(&frame);
    const Common::FixedVector3 after = Fx().GetFx(fx)->GetLink().GetPosition();
    const Common::Vector3 aim = m_pTarget->GetPosition().ToVector3();
    // Comparing distances to the aim shows movement toward the target, not just movement: 0.5 s at
    // 100 units a second must shorten it by 50.
    const float from = aim.Minus(before.ToVector3()).Length();
    const float to = aim.Minus(after.ToVector3()).Length();
    EXPECT_NEAR(from - to, 50.0f, 0.1f) << "half a second at 100 units a second, toward the target";
    EXPECT_EQ(World().GetProjectiles()[0]->GetRemainingTime(), flight) << "frames decide nothing";
    // A target gone from the world: the fx goes, the projectile still flies to its time.
    const uint16_t target = m_pTarget->GetId();
    // Removes the unit at once, without a step. The projectile still holds the id, and the next
    // frame finds no unit behind it.
    World().DestroyCharacter(m_pTarget);
    World().Update(&frame);
    char line[80];
    std::snprintf(line, sizeof(line), "Character %d has been zombied, remove projectile", target);
    EXPECT_TRUE(m_log.Contains(line));
    // The projectile forgets the effect by setting its id to 0 but stays in the world's list.
    EXPECT_EQ(World().GetProjectiles()[0]->GetFxId(), 0);
    EXPECT_EQ(World().GetProjectiles().Count(), 1);
}

TEST_F(ProjectileTest, ARecordKeepsItsFieldsZeroFillsItsNameAndRefusesAnUnendedName)
{
    ASSERT_NE(Fire(12, false), nullptr);
    // After a step the remaining time differs from the launch value, so the record has to hold the
    // running countdown.
    World().Step(50.0f);
    const std::string saved = SessionTest::SavedWorldBytes(World());
    ASSERT_FALSE(saved.empty());
    // Finding the name gives a fixed point from which the other fields are reached, without
    // knowing where the record starts in the save.
    const size_t name = saved.find("Dig.fx");
    ASSERT_NE(name, std::string::npos);
    // The name field is 64 bytes: six letters and 58 zeros.
    EXPECT_EQ(saved.compare(name + 6, 58, std::string(58, '\0')), 0) << "zeros after the terminator";
    // The record before the name: notify, height, time, critical, damage, speed.
    const CProjectile& flying = *World().GetProjectiles()[0];
    float time = 0.0f;
    // Backwards from the name lie one notify byte, four of height and four of time, so the time
    // starts 9 bytes before it. The copy avoids reading a float from an unaligned address.
    std::memcpy(&time, saved.data() + name - 1 - 4 - 4, 4);
    EXPECT_EQ(time, flying.GetRemainingTime());
    int32_t damage = 0;
    // One critical byte and four of damage lie before the time, so the damage starts 14 bytes
    // before the name.
    std::memcpy(&damage, saved.data() + name - 1 - 4 - 4 - 1 - 4, 4);
    EXPECT_EQ(damage, 12);

    std::string bad = saved;
    // Filling all 64 bytes leaves no terminator inside the field. The length stays the same, so
    // the fields after it keep their places.
    bad.replace(name, 64, std::string(64, 'x'));
    SessionTest::CTestHost host;
    host.m_pSheets = &m_manager;
    host.m_bLoadingSave = true;
    CActorSession restored(host);
    // Starts as true, so the check below also fails when the callback is never run.
    bool read = true;
    // Init calls this to fill the new world, so the damaged bytes go through the normal loading
    // path.
    host.m_fnReadSave = [&](CActorSession& world)
    {
        ZorRenderer::IOSTreamExistingMemory in(bad.data(), static_cast<uint32_t>(bad.size()), false, true);
        read = CSaveManager::SaveSession(world, &in);
    };
    restored.Init(Scenario(), 1, false);
    EXPECT_FALSE(read);
    // A record that is refused must not leave a half-read projectile in the world.
    EXPECT_EQ(restored.GetProjectiles().Count(), 0);
}
} // namespace
