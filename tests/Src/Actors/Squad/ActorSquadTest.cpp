// A squad's characters: who leads as they join, the roles they take, a full squad that turns a
// newcomer away, the formation, the shared aggressiveness, and who leads when the leader
// leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Src/Actors/Squad/SquadFixture.h"
#include "Src/Lua/LuaCoroutine.h"

using namespace Gnar;

namespace
{
// Runs squads in a scripted game world and checks what joining and leaving do to the lead, roles,
// formation slots, experience shares and aggressiveness. Each test creates its squads, spawns
// characters on the fixture's open cell and lets AddMember or LeaveSquad do the work, while script
// coroutines record role starts, departures and effects. Got returns those records and empties
// them, so it has to be called before a step whose records are to be read alone. Notices pile up
// separately in the host and are filtered by number. The leader is kept out of the member list,
// and the experience list runs parallel to that list.
class ActorSquadTest : public SquadTest::CSquadTest
{
protected:
    // StartSquads also opens dungeon 1's floor and picks m_iCell, the cell Spawn uses by default,
    // so it has to run before a test spawns anything.
    void SetUp() override { StartSquads(); }
};

// Table-driven: each case fills a fresh squad in the order of its joins, then compares the leader,
// the list sizes and the recorded role starts.
TEST_F(ActorSquadTest, JoiningChoosesTheLeaderAndTheRoles)
{
    // Each joiner: its sheet, how much sturdier it is than the others (damage taken lowered
    // by that much per type), the join's result, and the role it is started on.
    struct SJoin
    {
        const char* sheet;
        // Passed to Harden for each of three damage types; a negative amount raises the damage
        // taken instead.
        int32_t hardened;
        // 3 is kJoinedAsLeader; a smaller number is the joiner's index in the member list, so the
        // first plain member gets 0 and the next 1.
        int32_t result;
        const char* role;
    };
    struct SCase
    {
        const char* name;
        std::vector<SJoin> joins;
        int32_t leader; // index of the joiner that leads afterwards
    };
    const SCase cases[] = {
        {"a first character leads", {{"Imp.character", 0, 3, "Tank"}}, 0},
        {"a tank leader keeps the lead against a sturdier non-tank",
         {{"Imp.character", 0, 3, "Tank"}, {"Warrior.character", 50, 0, "DPS"}},
         0},
        {"an equal sum takes no lead",
         {{"Warrior.character", 0, 3, "DPS"}, {"Warrior.character", 0, 0, "DPS"}},
         0},
        {"a sturdier newcomer takes the lead from a non-tank",
         {{"Warrior.character", 0, 3, "DPS"}, {"Imp.character", 10, 3, "Tank"}},
         1},
        {"damage taken beyond the range keeps its order", // each type's share alone near its top
         {{"Warrior.character", 0, 3, "DPS"}, {"Warrior.character", -2147483647, 0, "DPS"}},
         0},
        {"a second healer member fights",
         {{"Imp.character", 0, 3, "Tank"},
          {"Archer.character", 0, 0, "Healer"},
          {"Archer.character", 0, 1, "DPS"}},
         0},
    };
    // Only the last case spawns an Archer, so the other cases are not touched by this change of
    // job.
    SetJob("Archer.character", EJobType::Healer);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorSquad* squad = World().CreateSquad(1, -1);
        ASSERT_NE(squad, nullptr);
        std::vector<CActorCharacter*> units;
        std::string roles;
        // The previous case's characters recorded their departure as they left; without this,
        // those lines would come before this case's roles.
        Got();
        for (const SJoin& join : c.joins)
        {
            CActorCharacter* unit = Spawn(join.sheet);
            ASSERT_NE(unit, nullptr);
            // Has to come before the join, because AddMember compares the newcomer's damage taken
            // with the leader's at that moment.
            Harden(*unit, join.hardened);
            units.push_back(unit);
            EXPECT_EQ(squad->AddMember(*unit), join.result) << join.sheet;
            EXPECT_EQ(unit->GetSquadId(), squad->GetSquadId());
            roles += (roles.empty() ? "" : ",") + std::string(join.role) + " " + Id(unit);
        }
        EXPECT_EQ(squad->GetLeader(), units[static_cast<size_t>(c.leader)]->GetId());
        EXPECT_EQ(squad->GetMemberIds().Count(), static_cast<int32_t>(units.size()) - 1);
        EXPECT_EQ(squad->GetMemberXP().Count(), squad->GetMemberIds().Count());
        // One role start per joiner, in join order: a leader that loses the lead to a newcomer is
        // not started on a role a second time.
        EXPECT_EQ(Got(), roles);
        for (CActorCharacter* unit : units)
            unit->LeaveSquad();
    }
}

// Follows the slots from a lone leader to a squad of two, then tries a cell outside the grid.
TEST_F(ActorSquadTest, TheFirstJoinLaysTheFormationAroundItsCell)
{
    CActorSquad* squad = World().CreateSquad(1, -1);
    CActorCharacter* leader = Spawn("Imp.character");
    ASSERT_EQ(squad->AddMember(*leader), CActorSquad::kJoinedAsLeader);

    EXPECT_EQ(squad->GetFormationDungeon(), 1);
    EXPECT_EQ(squad->GetFormationCell(), m_iCell);
    const CNavCell& centre = m_pGrid->GetCells()[m_iCell];
    Common::TArray<CNavCell*> diagonals;
    m_pGrid->GetAvailableCellsDiag(centre.m_iX, centre.m_iY, diagonals);
    ASSERT_EQ(diagonals.Count(), 4);
    for (const CNavCell* diagonal : diagonals)
        EXPECT_TRUE(std::abs(diagonal->m_iX - centre.m_iX) <= 2 &&
                    std::abs(diagonal->m_iY - centre.m_iY) <= 2);
    // Alone, the leader keeps the cell itself.
    EXPECT_EQ(squad->GetFormationSlotCount(), 4);
    EXPECT_EQ(squad->GetFormationCell(*leader), m_iCell);
    // The character stands on the centre, not on its slot.
    EXPECT_TRUE(leader->HasStatus(ECharacterStatus::NotInFormation));
    // One character still flagged NotInFormation is enough to deny the whole squad its formation.
    EXPECT_FALSE(squad->IsInFormation());

    // With members, the leader takes the first of the diagonal cells the grid offers around
    // the cell, and the members the slots after it.
    CActorCharacter* member = Spawn("Imp.character");
    ASSERT_EQ(squad->AddMember(*member), 0);
    EXPECT_EQ(squad->GetFormationCell(*leader), m_pGrid->GetCellIndex(*diagonals[0]));
    EXPECT_EQ(squad->GetFormationCell(*member), m_pGrid->GetCellIndex(*diagonals[1]));
    // The flags are cleared by hand, with the other status bits kept, so nobody has to walk to a
    // slot first.
    leader->SetStateFlags(leader->GetStatus() & ~static_cast<uint32_t>(ECharacterStatus::NotInFormation));
    member->SetStateFlags(member->GetStatus() & ~static_cast<uint32_t>(ECharacterStatus::NotInFormation));
    EXPECT_TRUE(squad->IsInFormation());

    // A cell off the grid changes nothing.
    m_asserts.Clear();
    // Cells are indexed from 0, so the cell count is the first index past the end.
    squad->SetFormationCell(1, m_pGrid->GetCellCount());
    EXPECT_TRUE(m_asserts.Contains("index out of range"));
    EXPECT_EQ(squad->GetFormationCell(), m_iCell);
    EXPECT_TRUE(squad->IsInFormation());
}

// Four characters fill a squad: a leader and three members. The newcomer already leads another
// squad, which shows that a refusal comes before it is taken out of its old one.
TEST_F(ActorSquadTest, AFullSquadTurnsANewcomerAwayAndChangesNothing)
{
    CActorSquad* squad = World().CreateSquad(1, -1);
    CActorSquad* other = World().CreateSquad(1, -1);
    ASSERT_TRUE(squad && other);
    std::vector<CActorCharacter*> units;
    for (int i = 0; i < 4; ++i)
    {
        units.push_back(Spawn("Imp.character"));
        ASSERT_NE(squad->AddMember(*units.back()), CActorSquad::kJoinRefused);
    }
    CActorCharacter* outsider = Spawn("Warrior.character");
    ASSERT_EQ(other->AddMember(*outsider), CActorSquad::kJoinedAsLeader);
    // Taken after the outsider's own join, so that the later comparison sees only what the refused
    // join adds.
    const auto joined = Notices(CActorSquad::kNoticeJoined);
    m_host.m_log.clear();
    m_host.m_kScripts.clear();
    const int32_t sum = squad->GetSyncTerm();
    const uint32_t status = outsider->GetStatus();

    EXPECT_EQ(squad->AddMember(*outsider), CActorSquad::kJoinRefused);

    EXPECT_EQ(outsider->GetSquadId(), other->GetSquadId());
    EXPECT_EQ(other->GetLeader(), outsider->GetId());
    EXPECT_EQ(squad->GetMemberIds().Count(), 3);
    EXPECT_EQ(squad->GetSyncTerm(), sum);
    EXPECT_EQ(Notices(CActorSquad::kNoticeJoined), joined);
    // The front of the log is read only when the check fails, when the log has an entry to show.
    EXPECT_TRUE(m_host.m_log.empty()) << m_host.m_log.front();
    EXPECT_EQ(outsider->GetStatus(), status);
}

TEST_F(ActorSquadTest, JoiningAndLeavingAreNoticedWithTheSquadAndTheCharacter)
{
    CActorSquad* first = World().CreateSquad(1, -1);
    CActorSquad* second = World().CreateSquad(1, -1);
    CActorCharacter* unit = Spawn("Imp.character");
    ASSERT_EQ(first->AddMember(*unit), CActorSquad::kJoinedAsLeader);
    // Notices carry the character's id in 16 bits, so the expected pairs need the same width.
    const int16_t id = static_cast<int16_t>(unit->GetId());
    // Joining another squad leaves the first one before.
    ASSERT_EQ(second->AddMember(*unit), CActorSquad::kJoinedAsLeader);

    using SNotices = std::vector<std::pair<int32_t, int16_t>>;
    // Notices filters by number, so this proves the order of the two joins but not where the
    // departure falls between them.
    EXPECT_EQ(Notices(CActorSquad::kNoticeJoined),
              (SNotices{{first->GetSquadId(), id}, {second->GetSquadId(), id}}));
    EXPECT_EQ(Notices(CActorSquad::kNoticeLeft), (SNotices{{first->GetSquadId(), id}}));
    EXPECT_TRUE(first->IsEmpty());
    EXPECT_EQ(unit->GetSquadId(), second->GetSquadId());
}

TEST_F(ActorSquadTest, ALeavingLeaderHandsTheLeadToTheFirstTankWithItsOwnShare)
{
    CActorSquad* squad = World().CreateSquad(1, -1);
    CActorCharacter* leader = Spawn("Warrior.character");
    CActorCharacter* fighter = Spawn("Warrior.character");
    CActorCharacter* tank = Spawn("Imp.character");
    // Keeps a non-tank in the lead when the tank joins; a sturdier tank would take the lead at
    // once and there would be no handover to test.
    Harden(*leader, 100); // no one is sturdier
    ASSERT_EQ(squad->AddMember(*leader), CActorSquad::kJoinedAsLeader);
    ASSERT_EQ(squad->AddMember(*fighter), 0);
    ASSERT_EQ(squad->AddMember(*tank), 1);
    squad->GainXP(7, fighter->GetId());
    squad->GainXP(11, tank->GetId());
    Got();

    leader->LeaveSquad();

    EXPECT_EQ(squad->GetLeader(), tank->GetId());
    // The new leader brings its own 11 along; it inherits nothing from the old leader and takes
    // nothing from the fighter's 7.
    EXPECT_EQ(squad->GetLeaderXP(), 11);
    ASSERT_EQ(squad->GetMemberIds().Count(), 1);
    // The tank was at index 1 and is gone from both lists, leaving the fighter's id and experience
    // together at index 0.
    EXPECT_EQ(squad->GetMemberIds()[0], fighter->GetId());
    EXPECT_EQ(squad->GetMemberXP()[0], 7);
    EXPECT_EQ(leader->GetSquadId(), -1);
    // The leaver's script is told, and it goes back to its own AI.
    EXPECT_EQ(Got(), "leave " + Id(leader) + " " + std::to_string(squad->GetSquadId()));
    ASSERT_NE(leader->GetAI(), nullptr);
    EXPECT_STREQ(leader->GetAI()->GetName(), "AIMonster");
}

// Compares sums of damage taken across the types. A newcomer needs a lower sum than a non-tank
// leader to take over, while the succession after a departure goes to the largest sum above 0.
TEST_F(ActorSquadTest, WithoutATankTheSturdiestLeadsAndNoSumAboveZeroLeavesNoLeader)
{
    CActorSquad* squad = World().CreateSquad(1, -1);
    CActorCharacter* leader = Spawn("Warrior.character");
    CActorCharacter* weak = Spawn("Warrior.character");
    CActorCharacter* strong = Spawn("Warrior.character");
    Harden(*leader, 100); // damage taken 0: it takes the lead at once
    ASSERT_EQ(squad->AddMember(*weak), CActorSquad::kJoinedAsLeader);
    ASSERT_EQ(squad->AddMember(*leader), CActorSquad::kJoinedAsLeader);
    ASSERT_EQ(squad->AddMember(*strong), 1);
    // Strong now has a lower sum than weak, so the two differ when the succession is decided.
    Harden(*strong, 10);
    // The largest sum leads.
    leader->LeaveSquad();
    EXPECT_EQ(squad->GetLeader(), weak->GetId());

    // A sum of 0 never leads.
    Harden(*strong, 100);
    Harden(*weak, 100);
    // The leader rejoins as a plain member: its sum and weak's are both 0, and an equal sum takes
    // no lead. Strong holds index 0, so it gets 1.
    ASSERT_EQ(squad->AddMember(*leader), 1);
    weak->LeaveSquad();
    // Both remaining characters have a sum of 0, so the leader's id becomes 0 and they stay in the
    // member list. A squad without a leader is therefore not necessarily empty.
    EXPECT_EQ(squad->GetLeader(), 0);
    EXPECT_EQ(squad->GetMemberIds().Count(), 2);
    EXPECT_FALSE(squad->IsEmpty());
}

TEST_F(ActorSquadTest, ASquadsEffectsEndOnALeaverAndItsMaximumLeavesTheShare)
{
    CActorSquad* squad = World().CreateSquad(1, -1);
    CActorCharacter* leader = Spawn("Imp.character");
    CActorCharacter* member = Spawn("Warrior.character");
    ASSERT_EQ(squad->AddMember(*leader), CActorSquad::kJoinedAsLeader);
    ASSERT_EQ(squad->AddMember(*member), 0);
    EXPECT_FLOAT_EQ(squad->GetTotalMaxAggressiveness(),
                    leader->GetData().m_fMaxAggressiveness + member->GetData().m_fMaxAggressiveness);
    Got();
    // A permanent skill starts its effect on the leader and the members without a trigger call.
    // The source the script sees is the squad's generic id, not a character's.
    squad->ReplaceSkill(Skill(ESkillTrigger::Permanent, true, 0, "EffectStay"), CActorSquad::SquadSkill);
    const std::string s = std::to_string(squad->GetGenericId());
    EXPECT_EQ(Got(), "stay " + s + " on " + Id(leader) + ",stay " + s + " on " + Id(member));

    member->LeaveSquad();
    // The effect records its end when its coroutine is resumed with action 1; after this update
    // that record must be there. The leader's effect goes on, so no end is recorded for it.
    member->Update(50.0f);

    EXPECT_EQ(Got(),
              "leave " + Id(member) + " " + std::to_string(squad->GetSquadId()) + ",ended on " + Id(member));
    EXPECT_FLOAT_EQ(squad->GetTotalMaxAggressiveness(), leader->GetData().m_fMaxAggressiveness);
}

// Joining pools the current values and shares them out by maximum, so the values are set before
// the joins.
TEST_F(ActorSquadTest, JoiningPutsEveryLivingCharacterAtTheSameFractionOfItsMaximum)
{
    CActorSquad* squad = World().CreateSquad(1, -1);
    CActorCharacter* imp = Spawn("Imp.character");         // maximum 40
    CActorCharacter* warrior = Spawn("Warrior.character"); // maximum 80
    imp->GetData().m_fAggressiveness = 40.0f;
    warrior->GetData().m_fAggressiveness = 20.0f;
    ASSERT_EQ(squad->AddMember(*imp), CActorSquad::kJoinedAsLeader);
    ASSERT_EQ(squad->AddMember(*warrior), 0);
    // (40 + 20) / (40 + 80) = one half of each maximum.
    EXPECT_FLOAT_EQ(imp->GetData().m_fAggressiveness, 20.0f);
    // The warrior gains the 20 that the imp gives up, so the total stays 60.
    EXPECT_FLOAT_EQ(warrior->GetData().m_fAggressiveness, 40.0f);
    // A change through the squad is spread by the maxima: 12 is 4 and 8.
    imp->AdjustAggressiveness(12.0f, false, false);
    // Called on one character, the change reaches both, and the fractions stay equal: 24 of 40 and
    // 48 of 80 are each 0.6.
    EXPECT_FLOAT_EQ(imp->GetData().m_fAggressiveness, 24.0f);
    EXPECT_FLOAT_EQ(warrior->GetData().m_fAggressiveness, 48.0f);
}
} // namespace
