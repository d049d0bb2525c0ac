// The squad script functions of formation, targets, aggro, raids and pets on a squad of three
// warriors: formation cells and places, the attack character and target room, interests left,
// the aggro list and the enemy to attack, the leave cell, destruction reputation, the notice of
// a squad entering a dungeon, the raid return and the pet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaSquadFixture.h"

using namespace Gnar;
using LuaTest::SSquadCall;

namespace
{
// Adds enemies to the squad of the base fixture. The tests mostly call a script function through
// Eval or Run and then look at the squad itself, so that a wrong getter cannot hide a wrong
// setter.
class LuaSquadFormationTest : public LuaTest::CLuaSquadTest
{
protected:
    // Enemies of the squad: heroes standing in the dungeon; their ids.
    uint16_t Enemy()
    {
        // m_iNext goes on counting from the four warriors of SetUp, so the enemies stand at x = 6,
        // 7, 8 in row 7, each on its own cell. Their parent dungeon is 0 while they stand in
        // kDungeon, which makes them strangers there.
        CActorCharacter* hero =
            World().SpawnCharacter(0, Index(2 + m_iNext++, 7), "Archer.character", kDungeon, 0, 0);
        // An EXPECT, because an ASSERT needs a function that returns nothing. On failure the
        // caller gets 0, which is no unit's id.
        EXPECT_NE(hero, nullptr);
        return hero ? hero->GetId() : 0;
    }
    std::string Id(uint16_t id) const { return std::to_string(id); }
};

TEST_F(LuaSquadFormationTest, FormationCellsAndPlacesOfLeaderMembersAndStrangers)
{
    const int32_t centre = Index(6, 6);
    Run(With("dkSetSquadFormationCell({S}, 1, " + std::to_string(centre) + ")"));
    EXPECT_EQ(Eval("J(dkGetSquadFormationCell({S}))"), "1," + std::to_string(centre));
    // At least three slots are needed, or leader and members could not have the places 0, 1 and 2
    // that the table expects.
    ASSERT_GT(Squad().GetFormationSlotCount(), 2);
    const std::string leader = Eval("J(dkGetCharSquadFormationCell({S}, {L}))");
    const std::string first = Eval("J(dkGetCharSquadFormationCell({S}, {M1}))");
    EXPECT_EQ(leader, "1," + std::to_string(Squad().GetFormationCell(Unit(m_uLeader))));
    EXPECT_EQ(first, "1," + std::to_string(Squad().GetFormationCell(Unit(m_uMember1))));
    EXPECT_NE(leader, first);
    EXPECT_EQ(Eval("J(dkGetCharSquadFormationCell({S}, {X}))"), leader) << "a stranger takes slot 0";
    // An unknown squad or unit silently gives the default, and only a wrong argument list shows a
    // message. The functions that answer a dungeon and a cell give 0 for both. A stranger counts
    // as in formation because laying it out marked only the squad's own units.
    const SSquadCall calls[] = {
        {"J(dkGetSquadFormationCell(-1))", "0,0", nullptr},
        {"J(dkGetCharSquadFormationCell(-1, {L}))", "0,0", nullptr},
        {"J(dkGetCharSquadFormationCell({S}, 999))", "0,0", nullptr},
        {"J(dkGetCharSquadFormationCell({S}))", "0,0", "dkGetCharSquadFormationCell: Bad Arguments"},
        {"dkGetSquadFormationPos({S}, {L})", "0", nullptr},
        {"dkGetSquadFormationPos({S}, {M1})", "1", nullptr},
        {"dkGetSquadFormationPos({S}, {M2})", "2", nullptr},
        {"dkGetSquadFormationPos({S}, {X})", "0", nullptr},
        {"dkGetSquadFormationPos(-1, {M1})", "0", nullptr},
        {"dkGetSquadFormationPos({S}, 'x')", "0", "dkGetSquadFormationPos: Bad Arguments"},
        // Laying the formation out puts everyone out of formation until they reach it.
        {"dkIsSquadInFormation({S})", "false", nullptr},
        {"dkIsInSquadFormation({S}, {L})", "false", nullptr},
        {"dkIsInSquadFormation({S}, {X})", "true", nullptr},
        {"dkIsInSquadFormation(-1, {X})", "false", nullptr},
        {"dkIsInSquadFormation({S}, 999)", "false", nullptr},
        {"dkIsSquadInFormation({E})", "false", nullptr},
        {"dkIsSquadInFormation(-1)", "false", nullptr},
    };
    ExpectCalls(calls, std::size(calls));
    // Clears the mark by hand in place of walking the units to their cells. Once the leader and
    // both members are without it, the squad as a whole counts as in formation.
    for (const uint16_t id : {m_uLeader, m_uMember1, m_uMember2})
        Unit(id).SetStateFlags(Unit(id).GetStatus() & ~uint32_t(ECharacterStatus::NotInFormation));
    EXPECT_EQ(Eval("dkIsSquadInFormation({S})"), "true");
    EXPECT_EQ(Eval("dkIsInSquadFormation({S}, {L})"), "true");

    // A squad without members has only its formation cell.
    Run(With("dkSetCharacterSquad({X}, {E}) dkSetSquadFormationCell({E}, 1, " + std::to_string(centre) +
             ")"));
    // {L} belongs to the other squad and {E} holds only {X}, so the answer is the centre just set
    // and no shifted place.
    EXPECT_EQ(Eval("J(dkGetCharSquadFormationCell({E}, {L}))"), "1," + std::to_string(centre));
}

TEST_F(LuaSquadFormationTest, TargetsLeaveCellRaidAndExploredRooms)
{
    // A setter returns nothing, so in (set or get) Lua goes on to the getter, and one expression
    // both writes and reads. Numbers are cut to 16 bits: 65536 + 77 gives 77, and as a signed room
    // 65535 gives -1 and 32768 + 65536 gives -32768. The leave cell keeps 123456 whole. The rows
    // build on each other: the last reads true only because an earlier one set the raid win.
    const SSquadCall calls[] = {
        {"dkGetSquadAttackCharacter({S})", "0", nullptr},
        {"(dkSetSquadAttackCharacter({S}, 65536 + 77) or dkGetSquadAttackCharacter({S}))", "77", nullptr},
        {"dkGetSquadAttackCharacter(-1)", "0", nullptr},
        {"(dkSetSquadTargetRoom({S}, 65535) or dkGetSquadTargetRoom({S}))", "-1", nullptr},
        {"(dkSetSquadTargetRoom({S}, 32768 + 65536) or dkGetSquadTargetRoom({S}))", "-32768", nullptr},
        {"(dkSetSquadTargetRoom({S}, 12) or dkGetSquadTargetRoom({S}))", "12", nullptr},
        {"dkGetSquadTargetRoom(-1)", "0", nullptr},
        {"(dkSetSquadLeaveCell({S}, 123456) or dkGetSquadLeaveCell({S}))", "123456", nullptr},
        {"dkGetSquadLeaveCell(-1)", "0", nullptr},
        {"dkGetSquadRaidWin({S})", "false", nullptr},
        {"(dkSetSquadRaidWin({S}) or dkGetSquadRaidWin({S}))", "true", nullptr},
        {"dkGetSquadRaidWin(-1)", "false", nullptr},
        {"dkGetSquadRaidId(-1)", "0", nullptr},
        {"select('#', dkSetSquadLeaveCell({S}))", "0", "dkSetSquadLeaveCell: Bad Arguments"},
        {"dkGetSquadRaidWin()", "true", "dkGetSquadRaidWin: Bad Arguments"}, // reads squad 0
    };
    ExpectCalls(calls, std::size(calls));
    Run(With(
        "dkSquadAddExploredRoom({S}, 5) dkSquadAddExploredRoom({S}, 5) dkSquadAddExploredRoom({S}, 65537)"));
    const Common::TArray<int16_t>& rooms = Squad().GetExploredRooms();
    // Nothing is filtered out: the repeated room 5 is stored again, and 65537 is stored as its low
    // 16 bits, 1.
    ASSERT_EQ(rooms.Count(), 3);
    EXPECT_EQ(rooms[0], 5);
    EXPECT_EQ(rooms[1], 5) << "explored twice, listed twice";
    EXPECT_EQ(rooms[2], 1);
}

TEST_F(LuaSquadFormationTest, InterestsLeftAreAnsweredThenLowered)
{
    // Asking through the script uses up one interest: 3 is answered and 2 remains, then 2 is
    // answered and 1 remains. The getter of the squad itself, used for the last check, lowers
    // nothing.
    Squad().SetInterestsLeft(3);
    EXPECT_EQ(Eval("dkGetSquadInterestsLeft({S})"), "3");
    EXPECT_EQ(Eval("dkGetSquadInterestsLeft({S})"), "2");
    EXPECT_EQ(Squad().GetInterestsLeft(), 1);
    EXPECT_EQ(Eval("dkGetSquadInterestsLeft(-1)"), "0");
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(LuaSquadFormationTest, AggroIsClearedAndTheMostAggroEnemyChosen)
{
    const uint16_t a = Enemy(), b = Enemy(), c = Enemy();
    // The values are chosen so that the highest, 9, is shared by b and c, while a has the least
    // and stands first in the list.
    Squad().AddAggro(Unit(a), 5);
    Squad().AddAggro(Unit(b), 9);
    Squad().AddAggro(Unit(c), 9);
    EXPECT_EQ(Eval("T(dkGetSquadEnemies({S}))"), Id(a) + "," + Id(b) + "," + Id(c));
    EXPECT_EQ(Eval("dkGetSquadMostAggro({S}, {M1})"), Id(b)) << "the first of a tie";
    // The squad's order comes before the list; an order on a dead enemy is dropped.
    Squad().SetStatus(Squad().GetStatus() | ESquadStatus::CombatOrdered);
    // a has the lowest aggro, so only the order can make it the answer.
    Squad().SetAttackCharacter(a);
    EXPECT_EQ(Eval("dkGetSquadMostAggro({S}, {M1})"), Id(a));
    Unit(a).SetStateFlags(Unit(a).GetStatus() | ECharacterStatus::Dead);
    // With a dead, the query passes on to the list and answers b. The query itself also clears the
    // attack character and the CombatOrdered flag, so it changes the squad and is not a mere read.
    EXPECT_EQ(Eval("dkGetSquadMostAggro({S}, {M1})"), Id(b));
    EXPECT_EQ(Squad().GetAttackCharacter(), 0);
    EXPECT_EQ(Squad().GetStatus() & ESquadStatus::CombatOrdered, 0u);

    m_asserts.Clear();
    // Only the negative id shows the message. Id 40, where there is no squad, and the unknown unit
    // 999 both answer 0 in silence.
    EXPECT_EQ(Eval("dkGetSquadMostAggro(-1, {M1})"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Invalid squad ID!"});
    m_asserts.Clear();
    EXPECT_EQ(Eval("dkGetSquadMostAggro({S}, 999)"), "0");
    EXPECT_EQ(Eval("dkGetSquadMostAggro(40, {M1})"), "0");
    EXPECT_EQ(m_asserts.Count(), 0u);

    // Leaving the list: the attack character becomes the last enemy with aggro above 0.
    Squad().SetAttackCharacter(b);
    // Any member's id leads to the squad's list. The fractions are cut off, so both numbers still
    // name their units.
    Run(With("dkClearAggro({M2} + 0.9, " + Id(b) + ".7)"));
    // a is still listed although it is dead; dying alone does not take an enemy off the list.
    EXPECT_EQ(Eval("T(dkGetSquadEnemies({S}))"), Id(a) + "," + Id(c));
    EXPECT_EQ(Squad().GetAttackCharacter(), c);
    Run(With("dkClearAggro({X}, 0) dkClearAggro(999, 0)")); // no squad: nothing
    EXPECT_EQ(Squad().GetAggro().Count(), 2);
    // An enemy id of 0 empties the whole list, where another id takes out just that enemy.
    Run(With("dkClearAggro({L}, 0)"));
    EXPECT_EQ(Eval("T(dkGetSquadEnemies({S}))"), "");
    EXPECT_EQ(Eval("T(dkGetSquadEnemies(-1))"), "");
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(LuaSquadFormationTest, DestructionReputationIsAlikeForEveryTypeAndLeavesAtZero)
{
    // A hero squad in the player dungeon.
    const uint16_t a = Enemy(), b = Enemy();
    const int32_t heroes = std::stoi(Lua("dkCreateSquad(0)"));
    Run("dkSetCharacterSquad(" + Id(a) + ", " + std::to_string(heroes) + ") dkSetCharacterSquad(" + Id(b) +
        ", " + std::to_string(heroes) + ")");
    CActorSquad& squad = *World().GetSquad(heroes);
    const int32_t full = squad.GetDestructionRep();
    // The loop below takes 2 four times, 8 in all, so a start above 10 keeps the value above 0 and
    // the default action at SquadGuard until the big loss.
    ASSERT_GT(full, 10);
    const std::string s = std::to_string(heroes);
    for (const int type : {1, 2, 3, 99})
    {
        SCOPED_TRACE(type);
        const int32_t before = squad.GetDestructionRep();
        Run("dkAdjustDestructionRep(" + s + ", " + std::to_string(type) + ", 2)");
        // The type makes no difference: each of the four, even 99, lowers and reads the one value
        // the squad has.
        EXPECT_EQ(Lua("dkGetDestructionRep(" + s + ", " + std::to_string(type) + ")"),
                  std::to_string(before - 2));
    }
    EXPECT_STREQ(squad.GetDefaultAction(), "SquadGuard");
    // Far more than is left. The value stops at 0 instead of going negative, and reaching 0 is
    // what switches the default action to SquadLeave.
    Run("dkAdjustDestructionRep(" + s + ", 1, 100000)");
    EXPECT_EQ(Lua("dkGetDestructionRep(" + s + ", 1)"), "0");
    EXPECT_STREQ(squad.GetDefaultAction(), "SquadLeave");
    EXPECT_EQ(Lua("dkGetDestructionRep(-1, 1)"), "0");
    EXPECT_EQ(m_asserts.Count(), 0u);
    Run("dkAdjustDestructionRep(" + s + ", 'x', 1)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkAdjustDestructionRep: Bad Arguments"});
}

TEST_F(LuaSquadFormationTest, EnteringADungeonDeliversNoticeSeventeen)
{
    // Drops notices that the set-up may have caused, so the counts below belong to these calls.
    m_host.m_kNotices.clear();
    // Both numbers are cut to size: 258 is 256 + 2, so the dungeon byte is 2, and 65535 read as a
    // signed 16-bit number is -1. The notice goes out without a check that such a squad exists.
    Run("dkSquadEnterDungeon(258, 65535)");
    ASSERT_EQ(m_host.m_kNotices.size(), 1u);
    EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, NoticeSquadEnteredDungeon);
    EXPECT_EQ(m_host.m_kNotices[0].m_iValue, 2) << "the dungeon byte";
    EXPECT_EQ(m_host.m_kNotices[0].m_iId, -1) << "the squad id, 16 bits";
    Run(With("dkSquadEnterDungeon(1, {S})"));
    ASSERT_EQ(m_host.m_kNotices.size(), 2u);
    EXPECT_EQ(m_host.m_kNotices[1].m_iValue, 1);
    EXPECT_EQ(m_host.m_kNotices[1].m_iId, m_iSquad);
}

TEST_F(LuaSquadFormationTest, TheRaidReturnCancelsAndRunsWithSquadAndLeader)
{
    // Act never ends by itself, so only a cancel can remove it, and ActCancel counts that.
    // SquadRaidReturn writes down its arguments and then stays, so it can still be seen as the
    // current action.
    Run("Cancels = 0 function Act(s, l) while true do coroutine.yield() end end "
        "function ActCancel(s) Cancels = Cancels + 1 end "
        "function SquadRaidReturn(s, l) Returned = J(s, l) while true do coroutine.yield() end end "
        "function SquadRaidReturnCancel(s) end");
    ASSERT_TRUE(Squad().AddThread("Act", false));
    Run(With("dkReturnFromRaid({S}, 0)"));
    EXPECT_EQ(Lua("Cancels"), "1");
    // No step was run: the return action starts inside the call and has already received the squad
    // and its leader.
    EXPECT_EQ(Lua("Returned"), With("{S},{L}"));
    EXPECT_EQ(Eval("dkGetSquadAction({S})"), "SquadRaidReturn");
    EXPECT_EQ(m_asserts.Count(), 0u);
    Run(With("dkReturnFromRaid({S}, 'x')"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkReturnFromRaid: Bad Arguments"});
}

TEST_F(LuaSquadFormationTest, APetIsMadeReplacedAndTeleported)
{
    Run(With("dkSetSquadPet({S}, 'Bat.squadpet')"));
    const CSquadPet* first = Squad().GetPet();
    ASSERT_NE(first, nullptr);
    // The dungeon is given as the text '1'. Lua turns such a text into a number, so it is accepted
    // without a message.
    Run(With("dkTeleportSquadPet({S}, '1', " + std::to_string(Index(5, 5)) + ")"));
    EXPECT_EQ(first->GetCellIndex(), Index(5, 5));
    EXPECT_EQ(first->GetDungeon(), kDungeon);
    EXPECT_FALSE(m_asserts.Contains("dkTeleportSquadPet: Bad Arguments"));
    Run(With("dkSetSquadPet({S}, 'Bat.squadpet')"));
    // Only the presence of a pet is checked. A new one could lie at the old one's address, so a
    // comparison with first would prove nothing.
    EXPECT_NE(Squad().GetPet(), nullptr);
    Run(With("dkTeleportSquadPet({E}, 1, 3)")); // no pet: nothing
    m_asserts.Clear();
    Run(With("dkSetSquadPet({S}, {})"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkSetSquadPet: Bad Arguments"});
    EXPECT_EQ(Squad().GetPet(), nullptr) << "no name: the old pet goes, none comes";
}
} // namespace
