// A unit told what to do: the player's click orders as every peer executes them in their turn
// (attacks, the lord's guard, props, cells and rooms, alone and in a squad), the command skills,
// the behaviours of its sheet, the room it leaves, and the decision among its interests, on two
// open dungeon floors of the sample sheets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Game/CommandWorldFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_Prop.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Net/NetCommands.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
// Zone 2 doubles as the room's id: RoomAt registers its room under this value, and the click
// orders and squad target checks use the same number.
constexpr int16_t kFloorZone = 1;
constexpr int16_t kRoomZone = 2;

// Base of the tests here. Orders go out as network commands through Click, and scripts are not
// judged by what they would do: each start or call leaves a text in m_host.m_kScripts. A test
// compares those texts, the reported asserts and the state of the unit, squad or room. Tests with
// several cases keep one world for the whole loop, so a case must undo whatever would disturb the
// next one.
class CharacterOrdersTest : public SessionTest::CCommandWorldTest
{
protected:
    void SetUp() override
    {
        // Has to come first: W(), Grid() and Cell() all reach through m_pWorld.
        StartCommandWorld();
        for (const int8_t dungeon : {1, 2})
            OpenFloor(Grid(dungeon));
        // Ids from 4096 on: no id of a prop or a unit may pass for another's.
        W().SetGenericIdCounter(4095);
        // The first id handed out after the counter is set, so the lever gets 4095 + 1 = 4096.
        // Creating anything before it would shift that id.
        m_pLever = W().GetDungeon(1)->CreateProp("Lever", Cell(10, 10), 0);
        ASSERT_NE(m_pLever, nullptr);
        // The click cases write 4096 as a literal, both in the order and in the expected script
        // text, so a different id has to stop the test here.
        ASSERT_EQ(m_pLever->GetId(), 4096);
        // A lever for monsters.
        m_pLever->SetExcludesWorkers(true);
        // Drops whatever the setup recorded, so a test starts with empty scripts, logs and
        // asserts.
        Clear();
    }

    // Every cell navigable and wide, in one zone; a second zone for rooms.
    static void OpenFloor(CNavMap& grid)
    {
        // Zones are addressed by index, so index 2 needs at least three zones: the loop runs until
        // the count is 3 or more.
        while (grid.GetZoneCount() <= kRoomZone)
            grid.AddZone();
        for (int32_t y = 0; y < grid.GetHeight(); ++y)
            for (int32_t x = 0; x < grid.GetWidth(); ++x)
            {
                CNavCell& cell = *grid.GetCellAt(x, y);
                // Assigned, not or-ed in: other flags the cell had are lost, so no cell keeps an
                // obstacle from the loaded floor.
                cell.m_uFlags = Navigable;
                // 4 counts as wide for the click orders; the narrow cell case lowers it to 1 and
                // puts it back.
                cell.m_uWallDistance = 4;
                grid.SetCellZone(cell, kFloorZone);
            }
    }
    // Empties the four recorders together. Call it after the preparation and right before the step
    // under test, because the checks compare whole lists and not just the last entry.
    void Clear()
    {
        m_host.m_kScripts.clear();
        m_host.m_log.clear();
        m_asserts.Clear();
        m_log.Clear();
    }

    CActorSession& W() { return *m_pWorld; }
    CNavMap& Grid(int8_t dungeon) { return *W().GetDungeon(dungeon)->GetGrid(); }
    // Cell index in the grid of dungeon 1, the floor on which the tests place their units,
    // whichever dungeon those belong to.
    int32_t Cell(int32_t x, int32_t y) { return Grid(1).GetCellIndex(*Grid(1).GetCellAt(x, y)); }
    // A unit of the parent dungeon standing at (x, y) of dungeon 1.
    CActorCharacter* Spawn(int8_t parent, int32_t x, int32_t y, const char* sheet = "Knight.character")
    {
        CActorCharacter* unit = W().SpawnCharacter(parent, Cell(x, y), sheet, 1, 0, 1);
        // A fatal ASSERT needs a function returning void, so this helper can only record the
        // failure and still returns the pointer.
        EXPECT_NE(unit, nullptr);
        return unit;
    }
    // Makes a new squad for the unit's own parent dungeon with this unit as its only member.
    CActorSquad* SquadOf(CActorCharacter& unit)
    {
        CActorSquad* squad = W().CreateSquad(unit.GetParentDungeon(), 0);
        squad->AddMember(unit);
        return squad;
    }
    // The room of dungeon 1 with one user place, its cells (x..x+1, y..y+1) in the room zone
    // (made once, active again when asked again).
    CActorRoom* RoomAt(int32_t type, int32_t x, int32_t y)
    {
        // When the room exists already, type, x and y are ignored, and its worker and interaction
        // setting are those of the previous case. A case that depends on them has to set them
        // itself.
        if (CActorRoom* existing = W().GetDungeon(1)->GetRoom(kRoomZone))
        {
            existing->SetActive(true);
            return existing;
        }
        // Moves a block of 2 by 2 cells out of the floor zone: for (12, 12) these are (12, 12) to
        // (13, 13).
        for (int32_t dy = 0; dy < 2; ++dy)
            for (int32_t dx = 0; dx < 2; ++dx)
                Grid(1).SetCellZone(*Grid(1).GetCellAt(x + dx, y + dy), kRoomZone);
        CActorRoom* room = TestSupport::MakeTestRoomAt(
            W(), 1, "kitchen.room", type, Grid(1).CellToPosition(x, y), {{InterestUser, Cell(x, y)}});
        room->SetActive(true);
        W().GetDungeon(1)->AddRoom(room, kRoomZone);
        return room;
    }
    // Sends one click order and runs it before returning, so the result can be checked on the next
    // line. The callers pass 0 for no target unit, -1 for no room and 0 for no prop; x and y are
    // the clicked cell.
    void Click(const CActorCharacter& unit, uint16_t target, int16_t room, uint16_t prop, int16_t x,
               int16_t y)
    {
        // The cast is needed because braces reject an implicit narrowing from uint16_t to int16_t.
        const CNetCommandClickAction command(
            {unit.GetId(), 1, static_cast<int16_t>(target), room, prop, x, y});
        Run({&command});
    }
    // The last script call or start, "" without one.
    std::string LastScript() const { return m_host.m_kScripts.empty() ? "" : m_host.m_kScripts.back(); }
    // Builds the text the host records for a script, for comparison: Call("GoOrder", {5, 1}) gives
    // "Script:GoOrder(5,1)". The order of the values matters.
    static std::string Call(const char* function, std::initializer_list<int32_t> values)
    {
        std::string text = std::string("Script:") + function + "(";
        // The comma is left out only while the text still ends with the opening bracket, which is
        // before the first value.
        for (const int32_t value : values)
            text += (text.back() == '(' ? "" : ",") + std::to_string(value);
        return text + ")";
    }

    // The prop with id 4096 at (10, 10) of dungeon 1, created anew in SetUp for each test.
    CDungeonProps* m_pLever = nullptr;
};

TEST_F(CharacterOrdersTest, ClickOrdersInTheirTurn)
{
    // The four units of one case, spawned before its order and destroyed after its check.
    struct SWorld
    {
        CActorCharacter* unit;
        CActorCharacter* enemy;
        CActorCharacter* mate;
        CActorCharacter* lord;
    };
    // One row of the table: status is given to the unit before the order, and check receives a
    // null squad unless the squad flag is set.
    struct SCase
    {
        const char* name;
        bool squad;
        uint32_t status;
        std::function<void(SWorld&)> order;
        std::function<void(SWorld&, CActorSquad*)> check;
    };
    constexpr uint32_t kOrdered = ECharacterStatus::Ordered;
    constexpr uint32_t kCombat = ECharacterStatus::CombatOrdered;
    const std::vector<SCase> cases = {
        {"a same-team unit that is no lord: nothing", false, 0,
         [this](SWorld& w) { Click(*w.unit, w.mate->GetId(), -1, 0, 9, 9); },
         [this](SWorld& w, CActorSquad*)
         {
             EXPECT_TRUE(m_host.m_kScripts.empty());
             EXPECT_EQ(w.unit->GetStatus(), 0u);
             EXPECT_EQ(w.unit->GetInterestCell(), Cell(3, 3));
         }},
        {"another team, alone", false, 0,
         [this](SWorld& w) { Click(*w.unit, w.enemy->GetId(), -1, 0, 9, 9); },
         [this](SWorld& w, CActorSquad*)
         {
             // Compared as a whole, so no flag besides these two may be set either.
             EXPECT_EQ(w.unit->GetStatus(), kOrdered | kCombat);
             EXPECT_EQ(m_host.m_kScripts,
                       std::vector<std::string>{Call("SkillAttack", {w.unit->GetId(), w.enemy->GetId()})});
             // The click named (9, 9), but the unit heads for the enemy's cell: a target unit
             // takes precedence over the clicked cell.
             EXPECT_EQ(w.unit->GetInterestCell(), Cell(6, 3));
         }},
        {"another team, in a squad", true, 0,
         [this](SWorld& w) { Click(*w.unit, w.enemy->GetId(), -1, 0, 9, 9); },
         [this](SWorld& w, CActorSquad* squad)
         {
             EXPECT_FALSE(w.unit->HasStatus(kOrdered | kCombat));
             // In a squad the order belongs to the squad: status, target and destination are
             // stored there, and the script gets the squad and the ordered member instead of the
             // enemy.
             EXPECT_EQ(squad->GetStatus(), ESquadStatus::Ordered | ESquadStatus::CombatOrdered);
             EXPECT_EQ(squad->GetAttackCharacter(), w.enemy->GetId());
             EXPECT_EQ(squad->GetFormationCell(), Cell(6, 3));
             EXPECT_EQ(LastScript(), Call("SquadCombat", {squad->GetSquadId(), w.unit->GetId()}));
         }},
        {"another team while fighting", false, ECharacterStatus::Fighting,
         [this](SWorld& w) { Click(*w.unit, w.enemy->GetId(), -1, 0, 9, 9); },
         [this](SWorld& w, CActorSquad*)
         {
             // A unit already in combat only changes its target. It gets the combat flag but not
             // the Ordered one, and no new attack script starts.
             EXPECT_EQ(w.unit->GetStatus(), ECharacterStatus::Fighting | kCombat);
             EXPECT_EQ(w.unit->GetCombatTarget(),
                       (CActorCharacter::STarget{CActorCharacter::STarget::Character, w.enemy->GetId()}));
             EXPECT_TRUE(m_host.m_kScripts.empty());
             EXPECT_TRUE(m_log.Contains("SetCombatOrdered Target = " + std::to_string(w.enemy->GetId())));
         }},
        {"the lord of its dungeon, alone", false, 0,
         [this](SWorld& w) { Click(*w.unit, w.lord->GetId(), -1, 0, 9, 9); },
         [this](SWorld& w, CActorSquad*)
         {
             // Guarding the lord lasts beyond this one order: it becomes the unit's default
             // interest besides starting the skill at once.
             EXPECT_EQ(w.unit->GetDefaultInterest(), EInterest::GuardDL);
             EXPECT_EQ(m_host.m_kScripts,
                       std::vector<std::string>{Call("SkillGuardDL", {w.unit->GetId(), w.lord->GetId()})});
         }},
        {"the lord of its dungeon, in a squad", true, 0,
         [this](SWorld& w) { Click(*w.unit, w.lord->GetId(), -1, 0, 9, 9); },
         [](SWorld& w, CActorSquad* squad)
         {
             // Only the squad's default action changes. Nothing starts at once, and the member's
             // own default interest stays Guard.
             EXPECT_STREQ(squad->GetDefaultAction(), "SquadGuardDL");
             EXPECT_EQ(squad->GetAction(), nullptr);
             EXPECT_EQ(w.unit->GetDefaultInterest(), EInterest::Guard);
         }},
        {"a cell, alone", false, 0, [this](SWorld& w) { Click(*w.unit, 0, -1, 0, 9, 9); },
         [this](SWorld& w, CActorSquad*)
         {
             EXPECT_EQ(w.unit->GetInterestCell(), Cell(9, 9));
             EXPECT_EQ(m_host.m_kScripts,
                       std::vector<std::string>{Call("GoOrder", {w.unit->GetId(), 1, Cell(9, 9), -1})});
         }},
        {"a narrow cell: its nearest wide neighbour", false, 0,
         [this](SWorld& w)
         {
             // The unit stands at (3, 3), so the squared distances are 25 for (8, 3), 37 for (9,
             // 2) and (9, 4), and 49 for (10, 3). With (8, 3) made narrow too, the tie at 37 goes
             // to (9, 2).
             Grid(1).GetCellAt(9, 3)->m_uWallDistance = 1;
             Grid(1).GetCellAt(8, 3)->m_uWallDistance = 1;
             Click(*w.unit, 0, -1, 0, 9, 3);
         },
         [this](SWorld& w, CActorSquad*)
         {
             // (8, 3) is nearer but as narrow; (9, 2) and (9, 4) are as near, (10, 3) farther.
             EXPECT_EQ(w.unit->GetInterestCell(), Cell(9, 2));
             // The later cases use the same grid, so the two cells have to be wide again.
             Grid(1).GetCellAt(9, 3)->m_uWallDistance = 4;
             Grid(1).GetCellAt(8, 3)->m_uWallDistance = 4;
         }},
        {"a cell while fighting", false, ECharacterStatus::Fighting,
         [this](SWorld& w) { Click(*w.unit, 0, -1, 0, 9, 9); },
         [this](SWorld& w, CActorSquad*)
         {
             EXPECT_TRUE(w.unit->HasStatus(kCombat));
             EXPECT_TRUE(m_log.Contains("Combat Order"));
             // Unlike an attack order, a move order given during combat does start its script.
             EXPECT_EQ(LastScript(), Call("GoOrder", {w.unit->GetId(), 1, Cell(9, 9), -1}));
         }},
        {"a squad member sent to a cell orders the squad", true, 0,
         [this](SWorld& w) { Click(*w.unit, 0, -1, 0, 9, 9); },
         [this](SWorld& w, CActorSquad* squad)
         {
             EXPECT_EQ(squad->GetStatus(), ESquadStatus::Ordered);
             EXPECT_EQ(squad->GetFormationCell(), Cell(9, 9));
             EXPECT_EQ(w.unit->GetInterestCell(), Cell(9, 9));
             // The squad gets its destination without an action being started for it.
             EXPECT_EQ(squad->GetAction(), nullptr);
             // Looks through all recorded scripts, not just the last: the member must not walk off
             // on a move order of its own.
             for (const std::string& call : m_host.m_kScripts)
                 EXPECT_EQ(call.find("GoOrder"), std::string::npos) << call;
         }},
        {"a squad member sent into a room it may use", true, 0,
         [this](SWorld& w)
         {
             CActorRoom* room = RoomAt(RoomKitchen, 12, 12);
             room->SetInteractionEnabled(true);
             // With a worker present the room is ready, so the squad takes it as its target room
             // and starts using it.
             room->SetWorker(w.mate->GetId());
             Click(*w.unit, 0, kRoomZone, 0, 12, 12);
         },
         [this](SWorld& w, CActorSquad* squad)
         {
             EXPECT_EQ(squad->GetTargetRoom(), kRoomZone);
             EXPECT_EQ(LastScript(), Call("SquadRoomUse", {squad->GetSquadId(), w.unit->GetId()}));
         }},
        {"a squad member sent into a room that waits for its worker", true, 0,
         [this](SWorld& w)
         {
             CActorRoom* room = RoomAt(RoomKitchen, 12, 12);
             room->SetInteractionEnabled(true);
             // Clears the worker the previous case left in the shared room. The squad then only
             // walks to the clicked cell, and its target room stays 0.
             room->SetWorker(0);
             Click(*w.unit, 0, kRoomZone, 0, 12, 12);
         },
         [this](SWorld&, CActorSquad* squad)
         {
             EXPECT_EQ(squad->GetStatus(), ESquadStatus::Ordered);
             EXPECT_EQ(squad->GetTargetRoom(), 0);
             EXPECT_EQ(squad->GetFormationCell(), Cell(12, 12));
             EXPECT_EQ(squad->GetAction(), nullptr);
         }},
        {"a squad member sent into the room its squad uses: nothing", true, 0,
         [this](SWorld& w)
         {
             RoomAt(RoomKitchen, 12, 12);
             // The squad counts as using the room already. The click on (13, 13) lands in the same
             // block of four cells, so it must change neither status nor scripts.
             W().GetSquad(w.unit->GetSquadId())->SetTargetRoom(kRoomZone);
             // This preparation runs after the loop's own Clear, so what it recorded has to be
             // dropped before the click.
             Clear();
             Click(*w.unit, 0, kRoomZone, 0, 13, 13);
         },
         [this](SWorld&, CActorSquad* squad)
         {
             EXPECT_EQ(squad->GetStatus(), 0u);
             EXPECT_TRUE(m_host.m_kScripts.empty());
         }},
        {"a prop of id 4096, alone", false, 0, [this](SWorld& w) { Click(*w.unit, 0, -1, 4096, 10, 10); },
         [this](SWorld& w, CActorSquad*)
         {
             EXPECT_EQ(w.unit->GetCombatTarget(),
                       (CActorCharacter::STarget{CActorCharacter::STarget::Prop, 4096}));
             EXPECT_EQ(m_host.m_kScripts,
                       std::vector<std::string>{Call("UseLever", {w.unit->GetId(), 4096, 0})});
             // Its own target: the prop is not used twice.
             EXPECT_FALSE(w.unit->CanUseDungeonProp(*m_pLever));
             Clear();
             Click(*w.unit, 0, -1, 4096, 10, 10);
             EXPECT_TRUE(m_host.m_kScripts.empty());
         }},
        {"a prop of id 4096, in a squad", true, 0, [this](SWorld& w) { Click(*w.unit, 0, -1, 4096, 10, 10); },
         [this](SWorld& w, CActorSquad* squad)
         {
             // The squad keeps a prop's id in the same field as an enemy's. Here the script
             // SquadCombatProp and the absent CombatOrdered flag tell the two apart, and ids
             // shared by props and units would blur the check.
             EXPECT_EQ(squad->GetAttackCharacter(), 4096);
             EXPECT_EQ(squad->GetStatus(), ESquadStatus::Ordered);
             EXPECT_EQ(squad->GetFormationCell(), Cell(10, 10));
             EXPECT_EQ(LastScript(), Call("SquadCombatProp", {squad->GetSquadId(), w.unit->GetId()}));
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Braces evaluate from left to right, so the units are spawned in the order of the fields.
        SWorld w{Spawn(1, 3, 3), Spawn(2, 6, 3), Spawn(1, 4, 3), Spawn(1, 5, 5, "Avatar.character")};
        ASSERT_NE(w.unit->GetTeam(), w.enemy->GetTeam());
        CActorSquad* squad = c.squad ? SquadOf(*w.unit) : nullptr;
        // Set before Clear and before the order, so the order meets a unit already in this state
        // and nothing recorded by the setup reaches the check.
        w.unit->SetStateFlags(c.status);
        Clear();
        c.order(w);
        c.check(w, squad);
        EXPECT_EQ(m_asserts.Count(), 0u) << (m_asserts.Count() ? m_asserts.Messages()[0] : "");
        // The world outlives the case: units left behind would still be standing there, enemies
        // included, when the next order runs.
        for (CActorCharacter* unit : {w.unit, w.enemy, w.mate, w.lord})
            W().DestroyCharacter(unit);
    }
}

TEST_F(CharacterOrdersTest, NoOrderReachesAWorkerAttackingOrABusyOrDeadUnit)
{
    CActorCharacter* enemy = Spawn(2, 6, 3);
    struct SCase
    {
        const char* name;
        const char* sheet;
        uint32_t status;
    };
    // Each row gives a different reason for refusal: the first lies in the unit's sheet, the other
    // two in its status.
    const SCase cases[] = {{"a worker", "Imp.character", 0},
                           {"busy", "Knight.character", ECharacterStatus::Busy},
                           {"dead", "Knight.character", ECharacterStatus::Dead}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* unit = Spawn(1, 3, 3, c.sheet);
        unit->SetStateFlags(c.status);
        Clear();
        Click(*unit, enemy->GetId(), -1, 0, 9, 9);
        EXPECT_TRUE(m_host.m_kScripts.empty());
        // The status must be exactly what it was, so a refused order leaves no Ordered or
        // CombatOrdered flag behind.
        EXPECT_EQ(unit->GetStatus(), c.status);
    }
}

TEST_F(CharacterOrdersTest, WhoMayUseAProp)
{
    struct SCase
    {
        const char* name;
        const char* sheet;
        int32_t useType;
        bool active, excludesWorkers, usable;
    };
    // The number is the sheet's use type. Under type 1 the flag decides who is turned away:
    // workers when it is true, monsters when it is false. Type 4 is for workers and type 3 for the
    // lord, while type 0 and an inactive prop refuse even the lord.
    const SCase cases[] = {
        {"a knight of any use", "Knight.character", 2, true, true, true},
        {"monsters refused", "Knight.character", 1, true, false, false},
        {"workers refused", "Imp.character", 1, true, true, false},
        {"a worker's prop", "Imp.character", 4, true, false, true},
        {"not the knight's", "Knight.character", 4, true, true, false},
        {"the lord's prop", "Avatar.character", 3, true, true, true},
        {"no lord: no use", "Imp.character", 3, true, false, false},
        {"inactive", "Avatar.character", 1, false, false, false},
        {"no use type", "Avatar.character", 0, true, false, false},
    };
    // Sheets are read-only to the game code, so the test casts the const away to try each use type
    // on the same lever.
    CDataSheet_Prop& sheet = const_cast<CDataSheet_Prop&>(*m_pLever->GetSheet());
    const int32_t kept = sheet.Integer2;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        sheet.Integer2 = c.useType;
        m_pLever->SetActive(c.active);
        m_pLever->SetExcludesWorkers(c.excludesWorkers);
        EXPECT_EQ(Spawn(1, 3, 3, c.sheet)->CanUseDungeonProp(*m_pLever), c.usable);
    }
    // The sheet is not the lever's own copy to spoil, so the old value goes back. The loop uses
    // EXPECT, which does not return on failure, so this line is still reached.
    sheet.Integer2 = kept;
}

TEST_F(CharacterOrdersTest, CommandSkillsStartBesideTheAction)
{
    CActorCharacter* unit = Spawn(1, 3, 3);
    // Indexed by command - 1: command 1 starts GoEat and command 7 starts GoSacrifice.
    const char* names[] = {"GoEat", "GoDrink", "GoTrain", "GoGamble", "GoTorture", "GoPray", "GoSacrifice"};
    for (int32_t command = 1; command <= 7; ++command)
    {
        SCOPED_TRACE(command);
        Clear();
        // Ends the GoOrder of the previous round, so each command starts beside a fresh one.
        unit->CancelCurrentAction();
        TLuaParams<int32_t> params(unit->GetId());
        unit->AddThread("GoOrder", params, false);
        // Forgets the start of GoOrder itself, leaving only what LaunchSkill starts.
        m_host.m_kScripts.clear();
        unit->LaunchSkill(command);
        EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{Call(names[command - 1], {1, unit->GetId()})});
        // Not cancelled: the order's coroutine waits for the skill.
        ASSERT_NE(unit->GetAction(), nullptr);
        EXPECT_STREQ(unit->GetAction()->GetName(), "GoOrder");
    }
    Clear();
    // One past the last command: it is reported by an assert.
    unit->LaunchSkill(8);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"LaunchSkill ECommand case not in switch"});
    // A prisoner takes no command, not even the valid command 1.
    unit->SetStateFlags(ECharacterStatus::Prisoner);
    m_host.m_kScripts.clear();
    unit->LaunchSkill(1);
    EXPECT_TRUE(m_host.m_kScripts.empty());
}

TEST_F(CharacterOrdersTest, BehavioursRunFromTheSheet)
{
    // The expected result is 1 when a behaviour starts, 0 when the unit's state refuses it, and -1
    // when its sheet has no such behaviour.
    struct SCase
    {
        const char* name;
        const char* behaviour;
        uint32_t status;
        bool squad;
        int32_t result;
        const char* started; // the function started, or none
    };
    // The started function comes from the sheet and need not resemble the behaviour's name:
    // OnAttacked starts BehaviourDefend. Fighting a prop blocks OnAttacked but not Guard, and a
    // squad member's OnAttacked starts the squad's combat instead.
    const SCase cases[] = {
        {"attacked while fighting", "OnAttacked", ECharacterStatus::Fighting, false, 0, nullptr},
        {"attacked while ordered to fight", "OnAttacked", ECharacterStatus::CombatOrdered, false, 0, nullptr},
        {"attacked while idle", "OnAttacked", ECharacterStatus::Ordered, false, 1, "BehaviourDefend"},
        {"another behaviour while fighting a prop", "Guard", ECharacterStatus::FightingProp, false, 1,
         "BehaviourGuard"},
        {"attacked while fighting a prop", "OnAttacked", ECharacterStatus::FightingProp, false, 0, nullptr},
        {"absent", "Flee", 0, false, -1, nullptr},
        {"busy", "Guard", ECharacterStatus::Busy, false, 0, nullptr},
        {"in a squad", "OnAttacked", 0, true, 1, "SquadCombat"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* unit = Spawn(1, 3, 3);
        CActorSquad* squad = c.squad ? SquadOf(*unit) : nullptr;
        if (squad)
            squad->SetStatus(ESquadStatus::Ordered);
        unit->SetStateFlags(c.status);
        Clear();
        // 77 is just a recognisable number: it has to come back as the script's second value or as
        // the squad's target.
        EXPECT_EQ(unit->RunBehaviour(c.behaviour, 77), c.result);
        if (!c.started)
        {
            EXPECT_TRUE(m_host.m_kScripts.empty());
            continue;
        }
        EXPECT_FALSE(unit->HasStatus(ECharacterStatus::Ordered | ECharacterStatus::FightingProp));
        if (squad)
        {
            EXPECT_EQ(squad->GetAttackCharacter(), 77);
            // The squad was Ordered before the attack, so its own defence has cancelled that
            // order.
            EXPECT_EQ(squad->GetStatus(), 0u);
            EXPECT_EQ(LastScript(), Call("SquadCombat", {squad->GetSquadId(), unit->GetId()}));
            continue;
        }
        EXPECT_EQ(LastScript(), Call(c.started, {unit->GetId(), 77}));
    }
    // The behaviour already running is not started again.
    CActorCharacter* unit = Spawn(1, 3, 3);
    TLuaParams<int32_t> params(unit->GetId());
    unit->AddThread("BehaviourGuard", params, false);
    m_host.m_kScripts.clear();
    EXPECT_EQ(unit->RunBehaviour("Guard", 1), 0);
    EXPECT_TRUE(m_host.m_kScripts.empty());
}

TEST_F(CharacterOrdersTest, InterestsAndThePatrolCell)
{
    CActorCharacter* unit = Spawn(1, 3, 3);
    // Only 2 and 13 are kept, in the order they were added: 0, 14 and -1 are out of range and the
    // second 2 is a duplicate.
    for (const int32_t interest : {0, 14, 2, 2, 13, -1})
        unit->AddInterest(interest);
    EXPECT_EQ(unit->GetInterests().Count(), 2);
    EXPECT_EQ(unit->GetInterests()[0], 2);
    EXPECT_EQ(unit->GetInterests()[1], 13);
    // 0 stands for no interest cell. The patrol cell then falls back to the cell the unit stands
    // on, and the interest cell reads the same afterwards.
    unit->SetInterestCell(0);
    EXPECT_EQ(unit->GetPatrolCell(), Cell(3, 3));
    EXPECT_EQ(unit->GetInterestCell(), Cell(3, 3));
}

TEST_F(CharacterOrdersTest, DecisionsWeighTheInterests)
{
    // count is the number of arguments the skill receives, so 0 does not mean that nothing was
    // decided: SkillGuard wins with no arguments. Only an empty name means no decision.
    struct SCase
    {
        const char* name;
        std::vector<int32_t> interests;
        int32_t defaultInterest;
        bool enemy, room;
        const char* skill;
        int32_t count;
    };
    // Being the default interest raises an interest's weight and can turn the result: patrol beats
    // guard until guard is the default, and deactivation beats attack until attack is. The order
    // in which they were added does not decide these.
    const SCase cases[] = {
        {"attack and deactivation: deactivation", {1, 12}, 3, true, true, "SkillDeactivateRoom", 1},
        {"attack as the default: 150 wins", {1, 12}, 1, true, true, "SkillAttack", 1},
        {"attack without an enemy", {1}, 3, false, false, "", 0},
        {"deactivation without a room", {12}, 3, false, false, "", 0},
        {"patrol and guard: patrol", {3, 2}, 0, false, false, "SkillPatrol", 2},
        {"guard as the default", {2, 3}, 3, false, false, "SkillGuard", 0},
        {"leave", {2, 8}, 0, false, false, "SkillLeave", 1},
        {"the lord's guard", {13}, 0, false, false, "SkillGuardDL", 1},
        {"steal gold adds nothing", {7}, 7, false, false, "", 0},
        {"nothing", {}, 3, false, false, "", 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* unit = Spawn(1, 3, 3);
        // An arbitrary value that SkillLeave must hand on as its argument.
        unit->SetLeaveValue(44);
        unit->SetDefaultInterest(c.defaultInterest);
        for (const int32_t interest : c.interests)
            unit->AddInterest(interest);
        CActorCharacter* enemy = c.enemy ? Spawn(2, 5, 4) : nullptr;
        CActorRoom* room = c.room ? RoomAt(RoomKitchen, 12, 12) : nullptr;
        // Filled beforehand so that the rows expecting "" prove the name is really emptied and not
        // just left alone.
        char name[CActorCharacter::kDecisionNameSize] = "unchanged";
        int32_t arguments[CActorCharacter::kMaxDecisionArguments] = {};
        EXPECT_EQ(unit->GetNextDecision(name, arguments), c.count);
        EXPECT_STREQ(name, c.skill);
        const std::string skill = c.skill;
        // The enemy and room pointers are null in rows without them, so each is read only under a
        // skill that needs it.
        if (skill == "SkillAttack")
            EXPECT_EQ(arguments[0], enemy->GetId());
        if (skill == "SkillDeactivateRoom")
            EXPECT_EQ(arguments[0], room->GetId());
        if (skill == "SkillPatrol")
            EXPECT_EQ((std::vector<int32_t>{arguments[0], arguments[1]}),
                      (std::vector<int32_t>{Cell(3, 3), 3}));
        if (skill == "SkillLeave")
            EXPECT_EQ(arguments[0], 44);
        if (skill == "SkillGuardDL")
            EXPECT_EQ(arguments[0], W().GetPlayerDungeon(1)->GetAvatarId());
        // The room stays in the dungeon for the next rows, so it is switched off here; otherwise
        // the row without a room would still find one to deactivate.
        if (room)
            W().GetDungeon(1)->GetRooms()[0].value->SetActive(false);
        if (enemy)
            W().DestroyCharacter(enemy);
        W().DestroyCharacter(unit);
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(CharacterOrdersTest, TheAttackInterestTakesTheLastReachableEnemyInRange)
{
    CActorCharacter* unit = Spawn(1, 3, 3);
    unit->AddInterest(EInterest::Attack);
    CActorCharacter* near = Spawn(2, 4, 3);
    CActorCharacter* last = Spawn(2, 5, 3);
    // This unit and the neutral one are spawned after the expected target. As the last match wins,
    // either of them would be chosen if its filter failed.
    Spawn(2, 16, 16);                                         // out of its scan range of 700
    Spawn(2, 3, 5)->SetStateFlags(ECharacterStatus::Neutral); // no target
    char name[CActorCharacter::kDecisionNameSize];
    int32_t arguments[CActorCharacter::kMaxDecisionArguments] = {};
    ASSERT_EQ(unit->GetNextDecision(name, arguments), 1);
    EXPECT_STREQ(name, "SkillAttack");
    // The enemy at (5, 3) is taken although the one at (4, 3) is closer: distance only limits the
    // choice and does not rank it.
    EXPECT_EQ(arguments[0], last->GetId());
    // Behind a closed zone the enemy is out of reach.
    Grid(1).GetZone(kRoomZone)->m_bOpen = false;
    // Both candidates have to move into the closed zone, or the one left outside would still be
    // chosen.
    for (CActorCharacter* enemy : {near, last})
    {
        enemy->SetPosition(Grid(1).CellToPosition(12, 12), true);
        Grid(1).SetCellZone(*Grid(1).GetCellAt(12, 12), kRoomZone);
    }
    EXPECT_EQ(unit->GetNextDecision(name, arguments), 0);
    // A neutral unit attacks nobody.
    unit->SetStateFlags(ECharacterStatus::Neutral);
    EXPECT_EQ(unit->GetNextDecision(name, arguments), 0);
}

TEST_F(CharacterOrdersTest, AnInterestThatIsNoDecisionIsReported)
{
    CActorCharacter* unit = Spawn(1, 3, 3);
    // Interest 4 comes first on purpose: it is reported once, and the decision still goes on to
    // patrol with its two arguments.
    for (const int32_t interest : {4, 2})
        unit->AddInterest(interest);
    char name[CActorCharacter::kDecisionNameSize];
    int32_t arguments[CActorCharacter::kMaxDecisionArguments] = {};
    EXPECT_EQ(unit->GetNextDecision(name, arguments), 2);
    EXPECT_STREQ(name, "SkillPatrol");
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"Should not be here! case of EInterest not in switch"});
}

TEST_F(CharacterOrdersTest, ReleasingARoomUse)
{
    CActorRoom* room = RoomAt(RoomKitchen, 12, 12);
    CActorCharacter* monster = Spawn(1, 3, 3);
    // Fatal, because the user count of 0 checked below would prove nothing if the monster had
    // never got the place.
    ASSERT_GE(room->AddUser(monster->GetId()), 0);
    monster->ReleaseRoomUse();
    EXPECT_EQ(room->GetUserCount(), 0);
    CActorCharacter* worker = Spawn(1, 3, 3, "Imp.character");
    // A worker holds the room's worker slot and not a user place; the same ReleaseRoomUse call has
    // to clear that one as well.
    room->SetWorker(worker->GetId());
    worker->ReleaseRoomUse();
    EXPECT_EQ(room->GetWorker(), 0);
}

TEST_F(CharacterOrdersTest, ASecondRoomPropAttachmentReplacesTheFirst)
{
    CActorCharacter* unit = Spawn(1, 3, 3);
    EXPECT_EQ(unit->GetRoomPropAttachment(), nullptr);
    unit->AttachToRoomProp(1, 2, 3, 4, "bone_a");
    EXPECT_TRUE(m_asserts.Messages().empty());
    // The second call is reported but still takes effect: room 5, group 6 and item 7 replace 2, 3
    // and 4.
    unit->AttachToRoomProp(1, 5, 6, 7, "a_bone_name_longer_than_thirty_one_characters");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Character already attached to a room prop"});
    const CActorCharacter::SRoomPropAttachment* attachment = unit->GetRoomPropAttachment();
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->m_iRoomId, 5);
    EXPECT_EQ(attachment->m_iGroup, 6);
    EXPECT_EQ(attachment->m_iItem, 7);
    // The bone name is cut to its first 31 characters, ending in "thirty_", and stays terminated.
    EXPECT_STREQ(attachment->m_szBone, "a_bone_name_longer_than_thirty_");
}
} // namespace
