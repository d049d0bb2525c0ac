// Units leaving every dungeon for limbo and coming back into another one, on the test's own
// script host: what they lose on the way out (sight, effects, lists, selection), the thresholds
// of aggressiveness compared once, and where they stand when they come back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Gfx/Object.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Session/ScriptedSessionFixture.h"

using namespace Gnar;

namespace
{
class CharacterDungeonChangeTest : public SessionTest::CScriptedSessionTest
{
protected:
    void SetUp() override
    {
        // The scripts stand in for the AI and the effects and write what happens to a record that
        // Got returns. An effect notes its source, target and value when it starts, then waits;
        // being resumed with 1 makes it note its end and return, while another value keeps it
        // waiting.
        StartRecordingWorld(R"(
for _, name in ipairs({"AIWorker", "AIMonster"}) do
    _G[name] = function(id) Record("ai " .. id) while true do coroutine.yield() end end
    _G[name .. "Cancel"] = function(id) end
end
local function Effect(name)
    _G[name] = function(source, target, value)
        Record(name .. " " .. source .. " " .. target .. " " .. value)
        while true do
            local action = coroutine.yield()
            if action == 1 then Record(name .. " ends") return end
        end
    end
end
Effect("EffectStoneskin")
Effect("EffectAgressBonus")
Effect("EffectAgressMalus")
)");
    }
    // A warrior of dungeon 1 (permanent Stoneskin, aggressiveness 40 of 80) standing in it.
    CActorCharacter* Warrior()
    {
        CActorCharacter* unit = World().SpawnCharacter(1, 5, "Warrior.character", 1, 0, 1);
        // Reading the record here throws away what the spawn wrote, such as the first start of
        // Stoneskin, so the tests compare just what follows.
        Got();
        return unit;
    }
    static bool Lists(const CActorDungeon& dungeon, const CActorCharacter& unit)
    {
        // Find gives the position in the list or a negative number when the id is missing, so
        // position 0 has to count as found.
        return dungeon.GetKindIds(unit.GetKind()).Find(unit.GetId()) >= 0;
    }
    static bool InZone(const CNavMap& grid, int32_t zone, uint16_t id)
    {
        return grid.GetZones()[zone]->m_aCharacters.Find(id) >= 0;
    }
};

TEST_F(CharacterDungeonChangeTest, IntoLimboAndBackIntoAnotherDungeon)
{
    CActorCharacter* unit = Warrior();
    ASSERT_NE(unit, nullptr);
    const std::string id = std::to_string(unit->GetId());
    CActorDungeon& home = *World().GetDungeon(1);
    CActorDungeon& central = *World().GetDungeon(0);
    // The two dungeons need different octree indices, or the later check that the render object
    // moved to the other one would prove nothing.
    ASSERT_NE(home.GetOctreeIndex(), central.GetOctreeIndex());
    const int16_t zone = unit->GetZone();
    ASSERT_TRUE(Lists(home, *unit));
    ASSERT_TRUE(InZone(*home.GetGrid(), zone, unit->GetId()));
    World().GetController()->Select(unit->GetId());
    // The highlight is a set of bits, here 11 in total. Leaving clears 2 and 8 and keeps 1, so the
    // test sees that the value is masked and not simply reset.
    unit->SetHighlight(2 | 8 | 1);
    // The unit is turned away from (0, -1) so that the facing it gets on its return can be told
    // from the one it had.
    unit->SetFacing(1.0f, 0.0f);

    unit->ChangeDungeon(-1);
    EXPECT_TRUE(unit->IsInLimbo());
    EXPECT_TRUE(unit->HasStatus(ECharacterStatus::Hidden));
    EXPECT_TRUE(unit->GetRenderLink().IsHidden());
    // Its effects get {1} at once, then its permanent skills start again.
    EXPECT_EQ(Got(), "EffectStoneskin ends,EffectStoneskin " + id + " " + id + " 5");
    EXPECT_FALSE(Lists(home, *unit));
    EXPECT_FALSE(InZone(*home.GetGrid(), zone, unit->GetId()));
    EXPECT_EQ(World().GetController()->GetSelectedIds().Count(), 0);
    EXPECT_EQ(unit->GetHighlight(), 1);
    // Limbo is a state of its own: the number of the last dungeon stays 1, so code that needs to
    // know whether the unit is inside a dungeon has to ask IsInLimbo.
    EXPECT_EQ(unit->GetCurrentDungeon(), 1);

    // In limbo the displayed position stands still.
    const Common::FixedVector3 shown = unit->GetRenderPosition();
    unit->SetPosition(Common::AddOffsetToPosition(unit->GetPosition(), {50.0f, 0.0f, 0.0f}), false);
    unit->UpdateMovement(40.0f);
    EXPECT_EQ(unit->GetRenderPosition(), shown);

    unit->ChangeDungeon(0);
    EXPECT_FALSE(unit->IsInLimbo());
    EXPECT_FALSE(unit->HasStatus(ECharacterStatus::Hidden));
    EXPECT_FALSE(unit->GetRenderLink().IsHidden());
    EXPECT_EQ(unit->GetCurrentDungeon(), 0);
    EXPECT_TRUE(Lists(central, *unit));
    // A returning unit is put into the zone of the grid's first cell, whatever zone it stood in
    // before, and is entered in that zone's list.
    const int16_t first = central.GetGrid()->GetCells()[0].m_iZone;
    EXPECT_EQ(unit->GetZone(), first);
    EXPECT_TRUE(InZone(*central.GetGrid(), first, unit->GetId()));
    EXPECT_EQ(unit->GetRenderObject()->GetOctreeIndex(), central.GetOctreeIndex());
    EXPECT_EQ(unit->GetFacing(), Common::Vector3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(unit->GetWantedDirection(), Common::Vector3(0.0f, -1.0f, 0.0f));
    const Common::Quaternion rotation = unit->GetRenderLink().GetRotation();
    const Common::Vector3 forward = rotation.RotateVector({0.0f, -1.0f, 0.0f});
    EXPECT_NEAR(forward.y, -1.0f, 1e-6f);
    // The permanent skills were already restarted on the way out, so coming back must not start
    // them a second time.
    EXPECT_EQ(Got(), "");
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(CharacterDungeonChangeTest, ABadIndexOrAGridWithoutCellsChangesNothing)
{
    CActorCharacter* unit = Warrior();
    ASSERT_NE(unit, nullptr);
    const int16_t zone = unit->GetZone();
    const int32_t count = World().GetDungeons().Count();
    // The count is the first index past the end, and -2 lies just below -1, which is valid and
    // means limbo. The two calls therefore try both borders.
    unit->ChangeDungeon(count);
    unit->ChangeDungeon(-2);
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"TArray Index out of range", "TArray Index out of range"}));
    m_asserts.Clear();
    // Releasing the grid leaves dungeon 2 with a valid index but no first cell to stand in. The
    // unit is still listed in dungeon 1 and no effect has ended, so the destination is checked
    // before the unit gives up anything.
    World().GetDungeon(2)->GetGrid()->Release();
    unit->ChangeDungeon(2);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"index out of range"});
    EXPECT_EQ(unit->GetCurrentDungeon(), 1);
    EXPECT_EQ(unit->GetZone(), zone);
    EXPECT_TRUE(Lists(*World().GetDungeon(1), *unit));
    EXPECT_FALSE(unit->IsInLimbo());
    EXPECT_EQ(Got(), "");
}

TEST_F(CharacterDungeonChangeTest, LeavingComparesAggressivenessOnceWithTheThresholds)
{
    struct SCase
    {
        const char* name;
        float aggressiveness;
        bool striking;
        const char* effect; // besides Stoneskin's end and start
    };
    // Thresholds of the sample configuration: bonus 75, malus 25.
    const SCase cases[] = {
        {"at the bonus threshold", 75.0f, false, "EffectAgressBonus"},
        {"above it", 80.0f, true, "EffectAgressBonus"},
        {"at the malus threshold", 25.0f, false, "EffectAgressMalus"},
        {"between them", 40.0f, false, nullptr},
        {"striking between them", 40.0f, true, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* unit = Warrior();
        ASSERT_NE(unit, nullptr);
        const std::string id = std::to_string(unit->GetId());
        // The value is written straight into the data, which starts no effect by itself, so the
        // comparison happens in ChangeDungeon alone.
        unit->GetData().m_fAggressiveness = c.aggressiveness;
        if (c.striking)
            unit->SetStateFlags(unit->GetStateFlags() | ECharacterStatus::Striking);
        unit->ChangeDungeon(-1);
        // The order matters in this text: Stoneskin ends, starts again, and then at most one
        // threshold effect starts with the value 20. A second comparison would add another entry.
        std::string expected = "EffectStoneskin ends,EffectStoneskin " + id + " " + id + " 5";
        if (c.effect)
            expected += std::string(",") + c.effect + " " + id + " " + id + " 20";
        // A striking unit that crosses no threshold stops striking and starts its AI again.
        if (c.striking && !c.effect)
            EXPECT_FALSE(unit->HasStatus(ECharacterStatus::Striking));
        if (c.striking && c.effect)
            EXPECT_TRUE(unit->HasStatus(ECharacterStatus::Striking));
        EXPECT_EQ(Got(), expected);
        EXPECT_FLOAT_EQ(unit->GetData().m_fAggressiveness, c.aggressiveness);
    }
}

TEST_F(CharacterDungeonChangeTest, ASquadMemberTakesTheSquadsPermanentSkillAndLeavesItsMatesUnlit)
{
    CActorCharacter* unit = Warrior();
    CActorCharacter* mate = Warrior();
    ASSERT_NE(mate, nullptr);
    CActorSquad* squad = World().CreateSquad(1, 0);
    ASSERT_NE(squad, nullptr);
    squad->SetLeader(mate->GetId());
    squad->AddMember(unit->GetId());
    // The unit stores the squad's slot, whereas the effects name the squad by its id, so the two
    // numbers must not be mixed up.
    unit->SetSquadId(static_cast<int16_t>(squad->GetSlot()));
    squad->ReplaceSkill(GetSheet<CDataSheet_Skill>(&m_manager, "Stoneskin.skill"), CActorSquad::SquadSkill);
    Got();
    mate->SetHighlight(64 | 128 | 16);
    // At 80 a unit on its own would get the bonus effect, as 80 is above 75. In a squad it does
    // not, so the missing entry in the record below shows the difference.
    unit->GetData().m_fAggressiveness = 80.0f;
    mate->GetData().m_fAggressiveness = 80.0f;
    unit->ChangeDungeon(-1);
    const std::string id = std::to_string(unit->GetId());
    const std::string squadId = std::to_string(squad->GetId());
    // Both Stoneskins end (the unit's own and the squad's), the own starts again, then the
    // squad's; the squad spreads a change of 0, which crosses no threshold.
    EXPECT_EQ(Got(), "EffectStoneskin ends,EffectStoneskin ends,EffectStoneskin " + id + " " + id +
                         " 5,EffectStoneskin " + squadId + " " + id + " 5");
    // The mate stays in its dungeon but still loses the bits 64 and 128 when the unit leaves; bit
    // 16 remains.
    EXPECT_EQ(mate->GetHighlight(), 16);
}
} // namespace
