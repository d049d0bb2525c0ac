// The player orders as every peer executes them from a turn's bytes on a game world of two
// player dungeons: the effect of each order on its units, squads, rooms and dungeon, that a
// record naming an object or index the world does not hold changes nothing, and the owners the
// world reports to the host's check of the orders.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Game/CommandWorldFixture.h"
#include "Src/Actors/Game/GameActorFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/NoticeBoard.h"
#include "Src/Game/Profile.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommands.h"
#include "Src/Net/NetWorldQuery.h"
#include "Src/WorldMap/WorldMap.h"
#include "Support/EconomyStock.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
// Drives the game world through network command records: a test builds its units, squads and rooms
// with the helpers, passes records to Run, then reads the result back from the world's own
// objects. Side effects that leave no state are read from recorders shared with the base fixture:
// the host's log, scripts and notices, the asserts and the message log. These keep growing during
// a test, so a check that counts entries or expects none first clears the recorder or notes its
// count. The helpers reach the world through m_pWorld at the time of the call, so a test that
// swaps the world must repoint it, and one that releases the session must stop using them.
class WorldCommandsTest : public SessionTest::CCommandWorldTest
{
protected:
    // Starting the world writes to the same recorders the tests read, so they are emptied
    // afterwards. The notices and the message log are not cleared here; a test that counts those
    // has to take its own starting point.
    void SetUp() override
    {
        StartCommandWorld();
        m_host.m_log.clear();
        m_host.m_kScripts.clear();
        m_asserts.Clear();
    }
    // Dereferences m_pWorld on each call instead of keeping a reference, so Dungeon() and Grid()
    // follow when a test points m_pWorld at another session.
    CActorSession& W() { return *m_pWorld; }
    CActorPlayerDungeon& Dungeon(int index) { return *W().GetPlayerDungeon(index); }
    CNavMap& Grid(int index) { return *W().GetDungeon(index)->GetGrid(); }

    using CCommandWorldTest::Run;
    // Sends one record. The command type can't be deduced from its nested Data, so callers name it
    // and may pass the record as a braced list. Without the using-declaration above, this template
    // would hide the inherited Run that takes a list of pointers, which it calls itself.
    template <typename TCommand> void Run(const typename TCommand::Data& data)
    {
        const TCommand command(data);
        Run({&command});
    }

    // The same index goes in as the first and the fourth argument, so a unit made here never has
    // the two differ. The default cell 0 matters to tests that later check that a unit's interest
    // cell did not move.
    CActorCharacter* Spawn(int8_t dungeon = 1, int32_t cell = 0, const char* sheet = "Imp.character")
    {
        return W().SpawnCharacter(dungeon, cell, sheet, dungeon, 0, 0);
    }
    // A squad of dungeon 1 led by a new unit standing at cell (x, y).
    CActorSquad* SquadAt(int32_t x, int32_t y)
    {
        CActorSquad* squad = W().CreateSquad(1, 0);
        CActorCharacter* leader = Spawn(1, Grid(1).GetCellIndex(*Grid(1).GetCellAt(x, y)));
        // EXPECT and not ASSERT, because a fatal gtest assertion can't be used in a function that
        // returns a value. A failed join is therefore reported, but the test goes on with the
        // squad.
        EXPECT_EQ(squad->AddMember(*leader), CActorSquad::kJoinedAsLeader);
        return squad;
    }
    // How often the world's log holds the entry since it was last cleared.
    size_t Logged(const std::string& entry) const
    {
        // Compares whole entries, arguments included, so a script started for another unit or
        // squad does not count. The cast turns std::count's signed result into the type the
        // unsigned literals are compared with.
        return static_cast<size_t>(std::count(m_host.m_log.begin(), m_host.m_log.end(), entry));
    }
    // A room with one user place, standing on cell (x, y).
    CActorRoom* AddRoom(int8_t dungeon, uint16_t id, int32_t type, int32_t x, int32_t y)
    {
        // The room's position and its single user place come from the same cell. The id is what
        // records use to name the room, while the type is what a squad action searches for.
        const int32_t cell = Grid(dungeon).GetCellIndex(*Grid(dungeon).GetCellAt(x, y));
        CActorRoom* room = TestSupport::MakeTestRoomAt(
            W(), dungeon, "kitchen.room", type, Grid(dungeon).CellToPosition(x, y), {{InterestUser, cell}});
        // The room is activated here, before it joins the dungeon, so a test that needs an
        // inactive room switches it off after this helper returns.
        room->SetActive(true);
        W().GetDungeon(dungeon)->AddRoom(room, id);
        return room;
    }
};

// Runs a table of orders, with a new knight for each case so that no case sees what an earlier one
// changed. Each case has one function that sends the order and one that checks the unit.
TEST_F(WorldCommandsTest, UnitOrdersChangeTheirUnit)
{
    struct SCase
    {
        const char* name;
        // Takes the id and not the unit, since a record can name a unit only by its id.
        std::function<void(uint16_t)> run;
        std::function<void(const CActorCharacter&)> check;
    };
    const std::vector<SCase> cases = {
        {"cancel",
         [&](uint16_t id)
         {
             // Gives the unit a running action first; without it a null action afterwards would
             // prove nothing about the cancel.
             TLuaParams<int32_t> params(id);
             W().GetCharacterById(id)->AddThread("SkillWork", params, false);
             Run<CNetCommandCancelAction>({id});
         },
         [](const CActorCharacter& c) { EXPECT_EQ(c.GetAction(), nullptr); }},
        {"button skill",
         [&](uint16_t id) {
             Run<CNetCommandButtonAction>({id, 5});
         },
         [](const CActorCharacter& c) { EXPECT_STREQ(c.GetCurrentSkill(), "GoTorture"); }},
        {"button sacrifice starts no skill",
         [&](uint16_t id) {
             Run<CNetCommandButtonAction>({id, 7});
         },
         [](const CActorCharacter& c) { EXPECT_STREQ(c.GetCurrentSkill(), ""); }},
        {"weapon",
         [&](uint16_t id) {
             // The last field picks the item: 1 raises the weapon, 0 in the armour case below
             // raises the armour. Each case also checks that the other level is still 0. The sheet
             // names run one ahead of the level, so level 2 shows the sheet numbered 3.
             Run<CNetCommandEquipAction>({id, 2, 1});
         },
         [](const CActorCharacter& c)
         {
             EXPECT_EQ(c.GetWeaponLevel(), 2);
             EXPECT_STREQ(c.GetHand(0)->GetSheet()->GetName(), "Weapon3Blade.weapon");
             EXPECT_EQ(c.GetArmorLevel(), 0);
         }},
        {"armour, its model shown",
         [&](uint16_t id) {
             Run<CNetCommandEquipAction>({id, 2, 0});
         },
         [](const CActorCharacter& c)
         {
             EXPECT_EQ(c.GetArmorLevel(), 2);
             EXPECT_STREQ(c.GetModelSheet()->GetName(), "Armor3Knight.model");
             EXPECT_EQ(c.GetWeaponLevel(), 0);
         }},
        {"interest 3 takes the current cell",
         [&](uint16_t id) {
             Run<CNetCommandSetDefaultInterest>({id, 3});
         },
         [](const CActorCharacter& c)
         {
             EXPECT_EQ(c.GetDefaultInterest(), 3);
             // 27 is the cell the loop below spawns the knight on.
             EXPECT_EQ(c.GetInterestCell(), 27);
         }},
        {"interest 1 keeps the cell",
         [&](uint16_t id) {
             Run<CNetCommandSetDefaultInterest>({id, 1});
         },
         [](const CActorCharacter& c)
         {
             EXPECT_EQ(c.GetDefaultInterest(), 1);
             // The creation cell.
             EXPECT_EQ(c.GetInterestCell(), c.GetCurrentCellIndex());
         }},
        // Only the mark bits are taken from the record, every other flag stays.
        {"marks",
         [&](uint16_t id) {
             // The knight starts with 0x201. A record with all bits set gives 0x1E01: bits 0x1E00
             // come from the record, bit 0x1 stays from before, and nothing outside those is let
             // in.
             Run<CNetCommandMarkAction>({id, static_cast<int32_t>(0xFFFFFFFFu)});
         },
         [](const CActorCharacter& c) { EXPECT_EQ(c.GetStateFlags(), 0x1E01u); }},
        {"marks replaced",
         [&](uint16_t id) {
             // Marks are replaced, not added: from 0x201 the old mark 0x200 goes, 0x400 comes in,
             // and bit 0x1 stays although the record has it clear, giving 0x401.
             Run<CNetCommandMarkAction>({id, 0x400});
         },
         [](const CActorCharacter& c) { EXPECT_EQ(c.GetStateFlags(), 0x401u); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* unit = Spawn(1, 27, "Knight.character");
        // One bit outside the marks and one inside, so the mark cases can tell a kept flag from a
        // replaced one.
        unit->SetStateFlags(0x201);
        c.run(unit->GetId());
        c.check(*unit);
    }
    // Checked once after the loop, so an assert raised by one of the cases fails the test without
    // telling which case it was.
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(WorldCommandsTest, AClickOrderClampsItsCellAndFindsItsRoom)
{
    // Open floor, wide enough for a knight, at the corner and at (1, 1).
    for (CNavCell* cell : {Grid(1).GetCellAt(0, Grid(1).GetHeight() - 1), Grid(1).GetCellAt(1, 1)})
    {
        // Both target cells are forced to be walkable with enough wall distance, so the result
        // depends on the clamping and not on the map's layout.
        cell->m_uFlags = Navigable;
        cell->m_uWallDistance = 4;
    }
    CActorCharacter* unit = Spawn(1, 0, "Knight.character");
    AddRoom(1, 7, 4, 2, 2);
    // No target (order kind 0), room 7, cell (-5, 1000): the unit goes to the corner cell.
    Run<CNetCommandClickAction>({unit->GetId(), 1, 0, 7, 0, -5, 1000});
    // x = -5 is raised to 0 and y = 1000 is lowered to the last row, which gives the grid's cell
    // (0, height - 1).
    const int32_t corner = Grid(1).GetCellIndex(*Grid(1).GetCellAt(0, Grid(1).GetHeight() - 1));
    EXPECT_EQ(unit->GetInterestCell(), corner);
    // The script gets the clamped cell's index and the room id from the record, not the raw
    // coordinates. Only the newest script is compared, so earlier entries don't matter.
    EXPECT_EQ(m_host.m_kScripts.back(),
              "Script:GoOrder(" + std::to_string(unit->GetId()) + ",1," + std::to_string(corner) + ",7)");

    // Without a room (-1), and for a dead unit.
    CActorCharacter* other = Spawn(1, 0, "Knight.character");
    // The same order with -1 for the room and a cell inside the grid: -1 reaches the script
    // unchanged, and (1, 1) needs no clamping.
    Run<CNetCommandClickAction>({other->GetId(), 1, 0, -1, 0, 1, 1});
    const int32_t cell = Grid(1).GetCellIndex(*Grid(1).GetCellAt(1, 1));
    EXPECT_EQ(m_host.m_kScripts.back(),
              "Script:GoOrder(" + std::to_string(other->GetId()) + ",1," + std::to_string(cell) + ",-1)");
    CActorCharacter* dead = Spawn(1, 0, "Knight.character");
    // State flag 0x8 is what makes the unit count as dead here; its health is not touched.
    dead->SetStateFlags(0x8);
    // The earlier orders left scripts in the list, so it must be emptied for the check below to
    // show that this order started none.
    m_host.m_kScripts.clear();
    Run<CNetCommandClickAction>({dead->GetId(), 1, 0, -1, 0, 1, 1});
    EXPECT_TRUE(m_host.m_kScripts.empty());
    // Still the spawn cell 0: the order is dropped before the interest cell is written, not just
    // before the script.
    EXPECT_EQ(dead->GetInterestCell(), 0);
}

TEST_F(WorldCommandsTest, KillAllTakesTwentyFiveThousandHealthFromTheUnitsOfOneDungeon)
{
    struct SCase
    {
        uint8_t dungeon;
        // Expected health of the unit in dungeon 0, 1 and 2 after the order.
        int32_t central, first, second;
    };
    // Imps have 120 health, 144 in the central zone with its difficulty bonus of 20 %; a unit is
    // never brought below 0.
    const SCase cases[] = {{0, 0, 120, 120}, {1, 144, 0, 120}, {2, 144, 120, 0}, {3, 144, 120, 120}};
    // Units of earlier rounds stay in the world, but three new ones are spawned each time and only
    // those are read. An Imp of dungeon 0 has 120 * 1.2 = 144 health; losing 25000 would make it
    // negative, so it ends at 0. The last case names dungeon 3, where no unit was spawned, and
    // leaves all three unharmed.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.dungeon));
        CActorCharacter* central = Spawn(0);
        CActorCharacter* first = Spawn(1);
        CActorCharacter* second = Spawn(2);
        Run<CNetCommandKillAllFromDungeon>({c.dungeon});
        EXPECT_EQ(central->GetHealth(), c.central);
        EXPECT_EQ(first->GetHealth(), c.first);
        EXPECT_EQ(second->GetHealth(), c.second);
    }
}

// The first three rooms are nearer to the squad at (1, 1) than the expected one, and each fails
// for a single reason. If one of the filters were dropped, that room's id would turn up as the
// target.
TEST_F(WorldCommandsTest, ASquadGoesToTheNearestActiveRoomOfTheTypeWithSpace)
{
    AddRoom(1, 1, 5, 2, 2);                   // another type
    AddRoom(1, 2, 4, 3, 3)->AddUser(999);     // full
    AddRoom(1, 3, 4, 4, 4)->SetActive(false); // inactive
    // The expected room. The room added next stands on the same cell, so the distance ties and the
    // one added first must win. Its id 4 equals the room type only by chance: the order carries
    // the type, the target holds the id.
    CActorRoom* near = AddRoom(1, 4, 4, 8, 8);
    AddRoom(1, 5, 4, 8, 8);   // as near, later
    AddRoom(1, 6, 4, 12, 12); // farther
    CActorSquad* squad = SquadAt(1, 1);
    // Building the squad writes to the log too, so it is cleared just before the order whose
    // entries are counted.
    m_host.m_log.clear();

    Run<CNetCommandSquadAction>({static_cast<int16_t>(squad->GetSquadId()), 4});

    const int32_t cell = Grid(1).GetCellIndex(*near->GetRoomCell());
    EXPECT_EQ(squad->GetTargetRoom(), 4);
    EXPECT_EQ(squad->GetFormationDungeon(), 1);
    EXPECT_EQ(squad->GetFormationCell(), cell);
    EXPECT_EQ(squad->GetFlags() & CActorSquad::kFlagRoomUse, CActorSquad::kFlagRoomUse);
    ASSERT_NE(squad->GetAction(), nullptr);
    EXPECT_STREQ(squad->GetAction()->GetName(), "SquadRoomUse");
    const std::string ids = std::to_string(squad->GetSquadId()) + "," + std::to_string(squad->GetLeader());
    EXPECT_EQ(Logged("Script:SquadRoomUse(" + ids + ")"), 1u);
    // At least one cancel is required and more are accepted, while the script entry above must
    // appear exactly once.
    EXPECT_GE(Logged("Squad::CancelCurrentAction(" + std::to_string(squad->GetSquadId()) + ")"), 1u);
    // The leader is sent along at once: its interest cell is the room's cell, the same one the
    // formation was moved to.
    EXPECT_EQ(W().GetCharacterById(squad->GetLeader())->GetInterestCell(), cell);
}

// Being sent to a room does not take up its user place. The first squad's order leaves the single
// place free, so the second order in the same batch still finds the room with space.
TEST_F(WorldCommandsTest, TwoSquadActionsOfOneTurnMayFillOneRoom)
{
    AddRoom(1, 9, 4, 6, 6); // one user place
    CActorSquad* first = SquadAt(1, 1);
    CActorSquad* second = SquadAt(2, 2);
    const CNetCommandSquadAction a({static_cast<int16_t>(first->GetSquadId()), 4});
    const CNetCommandSquadAction b({static_cast<int16_t>(second->GetSquadId()), 4});
    Run({&a, &b});
    EXPECT_EQ(first->GetTargetRoom(), 9);
    EXPECT_EQ(second->GetTargetRoom(), 9);
}

TEST_F(WorldCommandsTest, TheDefaultSquadActionSetsItsNameOrReportsAnUnknownOne)
{
    struct SCase
    {
        // Number carried by the order; the world turns it into the action's name.
        int32_t action;
        const char* name;
        // True when the order also moves the formation to the leader's cell.
        bool formation;
        // True when the number is unknown, so an assert is expected and the order must change
        // nothing.
        bool reported;
    };
    const SCase cases[] = {{2, "SquadPatrol", false, false},
                           {9, "SquadGuardDL", false, false},
                           {7, "SquadGuard", true, false},
                           {5, "", false, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.action);
        // Without this the report from one case would still be found by the next.
        m_asserts.Clear();
        CActorSquad* squad = SquadAt(3, 5);
        // The first join laid the formation out on the leader's cell: move it away.
        squad->SetFormationCell(1, Grid(1).GetCellIndex(*Grid(1).GetCellAt(1, 1)));
        m_host.m_log.clear();
        Run<CNetCommandSetDefaultSquadAction>({static_cast<int16_t>(squad->GetSquadId()), c.action});
        // A reported order leaves the default as it was, which for a new squad is SquadGuard; the
        // case's empty name is not used then. An accepted order also cancels the current action
        // exactly once.
        EXPECT_STREQ(squad->GetDefaultAction(), c.reported ? "SquadGuard" : c.name);
        EXPECT_EQ(Logged("Squad::CancelCurrentAction(" + std::to_string(squad->GetSquadId()) + ")"),
                  c.reported ? 0u : 1u);
        // The leader stands at (3, 5) and the formation was moved to (1, 1). Only action 7 brings
        // it back to the leader; for the others it must still be at (1, 1).
        EXPECT_EQ(squad->GetFormationCell(),
                  Grid(1).GetCellIndex(*Grid(1).GetCellAt(c.formation ? 3 : 1, c.formation ? 5 : 1)));
        EXPECT_EQ(m_asserts.Contains("SquadAction not in switch"), c.reported);
    }
}

TEST_F(WorldCommandsTest, SquadMembershipSkillAndMark)
{
    CActorSquad* squad = SquadAt(1, 1);
    const int16_t slot = static_cast<int16_t>(squad->GetSquadId());
    std::vector<uint16_t> joined;
    // Four joiners are sent although only three fit, so the last one tests the limit. The member
    // list does not count the leader.
    for (int i = 0; i < 4; ++i)
    {
        CActorCharacter* unit = Spawn();
        Run<CNetCommandAddSquad>({unit->GetId(), slot, 0});
        joined.push_back(unit->GetId());
    }
    // A leader and three members are four living units: the fourth joiner stays out.
    EXPECT_EQ(squad->GetMemberIds().Count(), 3);
    EXPECT_EQ(squad->GetMemberIds().Find(joined[3]), -1);
    // The removed unit is a plain member, so the squad keeps its leader for the orders that
    // follow.
    Run<CNetCommandRemoveFromSquad>({joined[0], slot});
    EXPECT_EQ(squad->GetMemberIds().Find(joined[0]), -1);

    Run<CNetCommandSetSquadBaseMark>({slot, 77});
    EXPECT_EQ(squad->GetBaseMark(), 77);
    // The record holds an index into the config's squad skills. Index 1 has a skill; index 2 gives
    // a null one, which raises an assert and leaves the skill from index 1 in place.
    Run<CNetCommandSetSquadSkill>({slot, 1});
    EXPECT_EQ(squad->GetSquadSkill(), W().GetConfig()->SquadSkills.GetAt(1));
    Run<CNetCommandSetSquadSkill>({slot, 2});
    EXPECT_TRUE(m_asserts.Contains("cannot set null squad skill"));
    EXPECT_EQ(squad->GetSquadSkill(), W().GetConfig()->SquadSkills.GetAt(1));
}

TEST_F(WorldCommandsTest, ANewSquadNeedsAFreeSquadSlot)
{
    CActorCharacter* unit = Spawn();
    const auto squadCount = [&]
    {
        int count = 0;
        // Goes through the whole squad bag and not the dungeon's slots, so a squad created
        // anywhere in the world would be counted. An empty place returns null.
        for (int slot = 0; slot < CActorSession::kSquadBagSize; ++slot)
            count += W().GetSquad(slot) ? 1 : 0;
        return count;
    };
    // The squad-unlock table's first entry gives one slot; a squad of another holds it.
    ASSERT_EQ(Dungeon(1).GetEconomy().GetSquadSlots(), 1);
    // Gives the only slot to squad id 40 directly in the economy, without creating such a squad,
    // so the bag stays empty and the count below starts from 0.
    Dungeon(1).GetEconomy().AssignSquadSlot(-1, 40);
    // A squad of -1 asks for a new squad, and the last field is the preferred slot. With no slot
    // free, nothing is created. The same record works once a second slot is unlocked, so the free
    // slot is what decides.
    Run<CNetCommandAddSquad>({unit->GetId(), -1, 2});
    EXPECT_EQ(squadCount(), 0);
    Dungeon(1).GetEconomy().UnlockSquadSlot();
    Run<CNetCommandAddSquad>({unit->GetId(), -1, 2});
    ASSERT_EQ(squadCount(), 1);
    EXPECT_EQ(Dungeon(1).GetEconomy().GetSquadId(2), 0) << "the preferred slot holds the squad";
    // The unit named by the record becomes the leader of the squad it caused to be made.
    EXPECT_EQ(W().GetSquad(0)->GetLeader(), unit->GetId());
}

TEST_F(WorldCommandsTest, UnlockingASquadPaysTheTablesPrice)
{
    CDungeonEconomy& economy = Dungeon(1).GetEconomy();
    // The treasure has to lie somewhere: the checks below read the stored treasure and expect
    // exactly one stock update, which belongs to this room.
    AddRoom(1, 1, CActorRoom::kTypeTreasure, 2, 2);
    TestSupport::SetStock(economy, ItemArtifact, 1000);
    // Read after the stock is set, so it already includes the reputation of 1000 treasure. Paying
    // 1 then lowers it by exactly 1.
    const int32_t reputation = economy.GetReputation(ReputationMagic);
    // One slot: entry 0's treasure plus 1 is the price, and only that price is taken.
    ASSERT_EQ(economy.GetSquadSlots(), 1);
    // The record carries the price the sender expects. 6000 is not the price at one slot, so the
    // order is refused and the gold stays; the later 999 confirms that only 1 was taken.
    Run<CNetCommandUnlockSquad>({1, 6000});
    EXPECT_EQ(economy.GetSquadSlots(), 1);
    m_host.m_log.clear();
    Run<CNetCommandUnlockSquad>({1, 1});
    EXPECT_EQ(economy.GetSquadSlots(), 2);
    EXPECT_EQ(economy.GetGold(), 999);
    EXPECT_EQ(economy.GetStoredTreasure(), 999);
    EXPECT_EQ(economy.GetReputation(ReputationMagic), reputation - 1) << "the treasure's reputation goes";
    EXPECT_EQ(m_host.Names("Room::UpdateStockProps").size(), 1u);
    // 1001 is the right price at two slots, but only 999 gold is left. The same record succeeds
    // below after the stock is refilled, so the gold was the reason.
    Run<CNetCommandUnlockSquad>({1, 1001});
    EXPECT_EQ(economy.GetSquadSlots(), 2) << "gold short";
    TestSupport::SetStock(economy, ItemArtifact, 10000);
    Run<CNetCommandUnlockSquad>({1, 1001});
    // The price depends on the slots held when the order runs: 1001 leads from two to three and
    // 3001 from three to four, leaving 10000 - 1001 - 3001 = 5998.
    Run<CNetCommandUnlockSquad>({1, 3001});
    EXPECT_EQ(economy.GetSquadSlots(), 4);
    EXPECT_EQ(economy.GetGold(), 10000 - 1001 - 3001);
    // Five slots: the index is past the table and the last step's treasure is the price.
    economy.UnlockSquadSlot();
    TestSupport::SetStock(economy, ItemArtifact, 6000);
    // Past the table the extra 1 is no longer added, so 6001 is refused and 6000 is accepted,
    // which uses up the stock exactly.
    Run<CNetCommandUnlockSquad>({1, 6001});
    EXPECT_EQ(economy.GetSquadSlots(), 5);
    Run<CNetCommandUnlockSquad>({1, 6000});
    EXPECT_EQ(economy.GetSquadSlots(), 6);
    EXPECT_EQ(economy.GetGold(), 0);
}

TEST_F(WorldCommandsTest, RoomWorkAndRoomActions)
{
    CActorRoom* room = AddRoom(1, 3, 4, 5, 5);
    CActorCharacter* worker = Spawn();
    TLuaParams<int32_t> params(worker->GetId());
    // The worker is given a running skill before it is listed as available, so the order has
    // something to cancel when it calls the worker to the room.
    worker->AddThread("SkillWorkRoom", params, false);
    Dungeon(1).AddAvailableWorker(worker);
    Run<CNetCommandWorkRoom>({1, 3, 1});
    EXPECT_TRUE(room->IsWorkerWanted());
    EXPECT_STREQ(worker->GetCurrentSkill(), "RoomWorkRegister") << "its action cancelled for the room";
    EXPECT_EQ(std::count(m_host.m_kScripts.begin(), m_host.m_kScripts.end(),
                         "Script:RoomWorkRegister(" + std::to_string(worker->GetId()) + ",3)"),
              1);
    // Registered by hand, so that switching the work off has a worker to release. The order must
    // then clear both the room's worker and the worker's own action.
    ASSERT_TRUE(room->RegisterWorker(worker->GetId()));
    Run<CNetCommandWorkRoom>({1, 3, 0});
    EXPECT_FALSE(room->IsWorkerWanted());
    EXPECT_EQ(room->GetWorker(), 0);
    EXPECT_EQ(worker->GetAction(), nullptr);
    // A room id of no room of the dungeon orders nothing.
    Run<CNetCommandWorkRoom>({1, 77, 1});
    Run<CNetCommandRoomAction>({1, 77, 2, 10, 20});

    // The values reach the room's waiting script as return values: 2, 10 and 20 come from the
    // record, and a leading 6 is put in front, which makes four.
    Run<CNetCommandRoomAction>({1, 3, 2, 10, 20});
    const CLuaCoroutine& coroutine = *room->GetCoroutine();
    EXPECT_TRUE(coroutine.GetResumeFlag());
    ASSERT_EQ(coroutine.GetPendingReturns(), 4);
    EXPECT_EQ(std::vector<int32_t>(coroutine.GetValues(), coroutine.GetValues() + 4),
              (std::vector<int32_t>{6, 2, 10, 20}));
    CActorRoom* busy = AddRoom(1, 4, 4, 6, 6);
    // A busy room gets the same order as above, and its coroutine receives no values.
    busy->SetBusy(true);
    Run<CNetCommandRoomAction>({1, 4, 2, 10, 20});
    EXPECT_EQ(busy->GetCoroutine()->GetPendingReturns(), 0);
}

TEST_F(WorldCommandsTest, CraftsTrapsClicksAndUpgrades)
{
    CActorCrafter& crafter = *Dungeon(1).GetCrafter();
    ASSERT_TRUE(crafter.AddCraft(0, 0, RecipeType_Room, 0, 0, 0, 0));
    // Crafts are named by the id the crafter gave them, not by their place in the list, so the id
    // is read back.
    const uint16_t craft = static_cast<uint16_t>(crafter.GetCrafts()[0]->m_iId);
    // The wrong dungeon is tried first, while the craft still exists; after a successful cancel
    // this check would show nothing.
    Run<CNetCommandCancelCraft>({2, craft});
    EXPECT_EQ(crafter.GetCrafts().Count(), 1) << "another dungeon's crafter";
    Run<CNetCommandCancelCraft>({1, craft});
    EXPECT_EQ(crafter.GetCrafts().Count(), 0);

    CActorTrap* trap = W().CreateTrap(1, 1, "spikes", 0, 0);
    ASSERT_EQ(W().GetDungeon(1)->GetTrapIds().Count(), 1);
    Run<CNetCommandDestroyTrap>({trap->GetId()});
    EXPECT_EQ(W().GetDungeon(1)->GetTrapIds().Count(), 0);

    CDungeonScenario& scenario = *Dungeon(1).GetScenario();
    // The wait must be set before a click can end it. GetClickWait gives 5 while it runs and -1
    // once it is over.
    scenario.WaitForClick(5, 0, 0, 0);
    // The cell count is the first index past the grid of dungeon 2, the clicked one, and count - 1
    // is the last valid cell. The refused click has to come first, since the accepted one ends the
    // wait.
    Run<CNetCommandSendClickForWait>({1, 2, 4, Grid(2).GetCellCount(), 0});
    EXPECT_EQ(scenario.GetClickWait(), 5) << "a cell past the clicked grid";
    Run<CNetCommandSendClickForWait>({1, 2, 4, Grid(2).GetCellCount() - 1, 0});
    EXPECT_EQ(scenario.GetClickWait(), -1);

    Gnar::CNoticeBoard board;
    std::vector<GameActorTest::HeardNotice> heard;
    GameActorTest::CNoticeRecorder recorder(NoticeLordUpgradeBought, heard);
    board.Register(NoticeLordUpgradeBought, &recorder);
    m_actor.SetNoticeBoard(&board);
    // 0, 5 and 255 name no player dungeon and must stay silent, so the single notice heard is the
    // one for player 2.
    for (const uint8_t player : {0, 5, 255, 2})
        Run<CNetCommandUpgradeDL>({player, 42});
    // The board and the recorder are locals while the actor lives on, so the board is taken from
    // the actor and the recorder from the board before both go out of scope.
    m_actor.SetNoticeBoard(nullptr);
    board.Unregister(&recorder);
    EXPECT_EQ(heard, (std::vector<GameActorTest::HeardNotice>{{NoticeLordUpgradeBought, 42, 2}}));
}

// Command 24 spends a point of the ordering player's dungeon on the upgrade, which the dungeon
// then holds; without a point left the dungeon keeps what it had. The campaign record's entry
// spends its own point as before.
TEST_F(WorldCommandsTest, ALordUpgradeSpendsTheDungeonsPointAndReachesTheDungeon)
{
    const int32_t fireFist = m_manager.SheetNameToId("FireFist.dungeonlordupgrade");
    const auto* upgrade = GetSheet<CDataSheet_DungeonLordUpgrade>(&m_manager, "FireFist.dungeonlordupgrade");
    ASSERT_NE(upgrade, nullptr);
    m_actor.SetProfile(std::make_unique<CProfile>(&m_manager));
    CCampaignInfo* campaign = m_actor.GetProfile()->CreateCampaign();
    // Campaign entries count from 0 and players from 1, so entry 1 belongs to player 2. It gets
    // two points and the dungeon one, so that the two accounts can be told apart.
    campaign->m_aEntries[1].m_iUpgradePoints = 2;
    Dungeon(2).SetLordUpgradePoints(1);

    Run<CNetCommandUpgradeDL>({2, fireFist});
    EXPECT_EQ(Dungeon(2).GetLordUpgradePoints(), 0);
    ASSERT_EQ(Dungeon(2).GetLordUpgrades().Count(), 1);
    EXPECT_EQ(Dungeon(2).GetLordUpgrades()[0], upgrade);
    EXPECT_EQ(campaign->m_aEntries[1].m_iUpgradePoints, 1);
    EXPECT_EQ(Dungeon(1).GetLordUpgrades().Count(), 0);

    // The dungeon has no point left and keeps its single upgrade, while the campaign entry still
    // pays its second point: neither account waits for the other.
    Run<CNetCommandUpgradeDL>({2, fireFist});
    EXPECT_EQ(Dungeon(2).GetLordUpgradePoints(), 0);
    EXPECT_EQ(Dungeon(2).GetLordUpgrades().Count(), 1);
    EXPECT_EQ(campaign->m_aEntries[1].m_iUpgradePoints, 0);

    // An unknown sheet spends nothing.
    Dungeon(1).SetLordUpgradePoints(1);
    Run<CNetCommandUpgradeDL>({1, 12345});
    EXPECT_EQ(Dungeon(1).GetLordUpgradePoints(), 1);
    EXPECT_EQ(Dungeon(1).GetLordUpgrades().Count(), 0);
}

// A campaign game gives each player dungeon the points and the upgrades of its entry; a game
// outside a campaign leaves them as they are.
TEST_F(WorldCommandsTest, ACampaignGameGivesEachDungeonItsEntrysUpgrades)
{
    const auto* upgrade = GetSheet<CDataSheet_DungeonLordUpgrade>(&m_manager, "FireFist.dungeonlordupgrade");
    ASSERT_NE(upgrade, nullptr);
    m_actor.SetProfile(std::make_unique<CProfile>(&m_manager));
    CCampaignInfo* campaign = m_actor.GetProfile()->CreateCampaign();
    // The two entries differ in points and in upgrades, so giving an entry to the wrong dungeon
    // would fail the checks below.
    campaign->m_aEntries[0].m_iUpgradePoints = 3;
    campaign->m_aEntries[1].m_iUpgradePoints = 1;
    // The entry's list holds non-const pointers while the sheet lookup returned a const one. The
    // same sheet pointer is expected back from the dungeon.
    campaign->m_aEntries[1].m_kUpgrades.Add(const_cast<CDataSheet_DungeonLordUpgrade*>(upgrade));

    // The fixture's own world is not a campaign game, so calling this with the entries already
    // filled must give its dungeon nothing.
    m_actor.GiveCampaignUpgrades(W());
    EXPECT_EQ(Dungeon(1).GetLordUpgradePoints(), 0) << "not a campaign game";

    CActorSession& campaignWorld = *m_actor.CreateSession();
    // Dungeon() reads through m_pWorld, so without this the checks below would not look at the new
    // campaign world.
    m_pWorld = &campaignWorld;
    ASSERT_TRUE(campaignWorld.Init(Scenario(), 1, true));
    m_actor.GiveCampaignUpgrades(campaignWorld);
    EXPECT_EQ(Dungeon(1).GetLordUpgradePoints(), 3);
    EXPECT_EQ(Dungeon(1).GetLordUpgrades().Count(), 0);
    EXPECT_EQ(Dungeon(2).GetLordUpgradePoints(), 1);
    ASSERT_EQ(Dungeon(2).GetLordUpgrades().Count(), 1);
    EXPECT_EQ(Dungeon(2).GetLordUpgrades()[0], upgrade);
}

TEST_F(WorldCommandsTest, ASquadSentToARaidPointMakesThePointsRaidZoneOnce)
{
    CWorldMap& map = *W().GetWorldMap();
    map.GeneratePoints();
    ASSERT_EQ(map.GetPointCount(), 20);
    const uint32_t filler = 5;
    // Point 5 must be one that can get a raid zone and has none yet; 255 stands for no dungeon. If
    // the generated map changes, these checks fail here and not further down.
    ASSERT_GE(map.GetPoint(filler).raidType, 4);
    ASSERT_EQ(map.GetPoint(filler).raidDungeonId, 255);
    // New dungeons are appended, so the count before the order is also the index the new zone will
    // have.
    const int32_t zone = W().GetDungeons().Count();
    CActorSquad* first = SquadAt(1, 1);
    CActorSquad* second = SquadAt(2, 1);
    m_host.m_log.clear();

    Run<CNetCommandSendRaidSquad>({first->GetSquadId(), int32_t(filler)});
    ASSERT_EQ(W().GetDungeons().Count(), zone + 1);
    EXPECT_EQ(map.GetPoint(filler).raidDungeonId, zone) << "the point knows its zone";
    EXPECT_EQ(first->GetRaidId(), int32_t(filler));
    EXPECT_EQ(Logged("Script:DeliverNoticeSentToRaid(1," + std::to_string(first->GetSquadId()) + ")"), 1u);

    // The point already names its zone, so the second squad gets the raid id but no further
    // dungeon is made.
    Run<CNetCommandSendRaidSquad>({second->GetSquadId(), int32_t(filler)});
    EXPECT_EQ(W().GetDungeons().Count(), zone + 1) << "a second squad goes to the same zone";
    EXPECT_EQ(second->GetRaidId(), int32_t(filler));

    // A player's own point runs no zone of its own; a damaged point naming no dungeon sends nobody.
    Run<CNetCommandSendRaidSquad>({second->GetSquadId(), 1});
    EXPECT_EQ(W().GetDungeons().Count(), zone + 1);
    EXPECT_EQ(second->GetRaidId(), 1);
    // 200 is neither the 255 that means no zone nor the index of a held dungeon. The order must
    // leave the squad at its previous raid id 1 and write a line to the message log.
    map.FindPoint(7)->raidDungeonId = 200;
    Run<CNetCommandSendRaidSquad>({second->GetSquadId(), 7});
    EXPECT_EQ(W().GetDungeons().Count(), zone + 1);
    EXPECT_EQ(second->GetRaidId(), 1);
    EXPECT_TRUE(m_log.Contains("names no dungeon"));
}

// Command 22 on the tier-2 room package: paid from the tech points, its room types allowed with
// one notice per room recipe, the scripts told the dungeon; a second one is refused unpaid.
TEST_F(WorldCommandsTest, UnlockingAPackagePaysItsTiersTechPointsOnce)
{
    CDungeonEconomy& economy = Dungeon(1).GetEconomy();
    // Adds the difference between the tier's price and the current points, so the dungeon holds
    // exactly that price and 0 must be left after the unlock.
    economy.AlterTechPoints(W().GetUnlockPrice(2) - economy.GetTechPoints(), false);
    ASSERT_EQ(economy.GetTechPoints(), 250);
    // Notices from before the order would otherwise be counted among those it causes.
    m_host.m_kNotices.clear();
    Run<CNetCommandUnlockPackage>({1, 2, CActorCrafter::kKindRooms, 0});
    EXPECT_EQ(economy.GetTechPoints(), 0);
    EXPECT_TRUE(Dungeon(1).GetCrafter()->IsRoomAllowed(RoomPrison));
    std::vector<int32_t> allowed;
    for (const SessionTest::SNotice& notice : m_host.m_kNotices)
        if (notice.m_iNotice == NoticeRoomTypeAllowed)
            allowed.push_back(notice.m_iValue);
    EXPECT_EQ(allowed, std::vector<int32_t>{RoomPrison});
    EXPECT_EQ(Logged("Script:DeliverNoticePackageUnlocked(1)"), 1u);

    // The price is available again, so a refusal can only come from the package being unlocked
    // already.
    economy.AlterTechPoints(250, false);
    Run<CNetCommandUnlockPackage>({1, 2, CActorCrafter::kKindRooms, 0});
    EXPECT_EQ(economy.GetTechPoints(), 250) << "an unlocked package is not paid again";
    EXPECT_EQ(Logged("Script:DeliverNoticePackageUnlocked(1)"), 1u);
    // Too few points: nothing is paid or unlocked.
    economy.AlterTechPoints(-economy.GetTechPoints() + 499, false);
    // Tier 3 costs more than the 499 points just set. The points stay, the room type stays
    // forbidden and the refusal is logged.
    Run<CNetCommandUnlockPackage>({1, 3, CActorCrafter::kKindRooms, 0});
    EXPECT_EQ(economy.GetTechPoints(), 499);
    EXPECT_FALSE(Dungeon(1).GetCrafter()->IsRoomAllowed(RoomBrewery));
    EXPECT_TRUE(m_log.Contains("Package could not be unlocked (not enough money :( )"));
}

// Sends records that each miss something, such as an unknown unit, a bad index or the wrong
// dungeon, then checks that the world and its recorders are unchanged. Real objects and plenty of
// gold are set up first, so an order is not refused merely because the world is empty or the
// dungeon poor.
TEST_F(WorldCommandsTest, RecordsNamingWhatTheWorldDoesNotHoldDoNothing)
{
    CActorCharacter* unit = Spawn();
    const uint16_t id = unit->GetId();
    CActorSquad* squad = SquadAt(1, 1);
    AddRoom(1, 3, 4, 5, 5);
    TestSupport::SetStock(Dungeon(1).GetEconomy(), ItemArtifact, 100000);
    const uint16_t none = 999;
    m_host.m_log.clear();
    // The message log is compared by its count, since it is not emptied here: a record that misses
    // must not even write a warning.
    const size_t logged = m_log.Count();
    const uint32_t flags = unit->GetStateFlags();
    const int16_t slot = static_cast<int16_t>(squad->GetSquadId());
    const CNetCommandClickAction click({id, 9, 1, -1, 0, 0, 0});
    const CNetCommandButtonAction button({none, 5});
    const CNetCommandCancelAction cancel({0});
    const CNetCommandMarkAction mark({none, 0x200});
    const CNetCommandSpellAction spell({1, none, 0, -1, -1});
    const CNetCommandEquipAction equip({none, 1, 1});
    const CNetCommandSquadAction squadAction({-1, 4});
    // Together with -1 above this covers both ends of the squad bag: the valid places run from 0
    // to kSquadBagSize - 1.
    const CNetCommandSquadAction squadPast({CActorSession::kSquadBagSize, 4});
    const CNetCommandUsePotion potion({0, 0});
    const CNetCommandRepairRoom repair({1, -1});
    const CNetCommandSacrifice sacrifice({7, 0, id});
    // Room 4 does not exist. The next record names room 3, which does, but in dungeon 1 and not in
    // the dungeon 2 it asks for.
    const CNetCommandWorkRoom work({1, 4, 1});
    const CNetCommandRoomAction roomAction({2, 3, 1, 0, 0});
    const CNetCommandCancelCraft craft({200, 1});
    const CNetCommandAddSquad join({id, 40, 0});
    const CNetCommandRemoveFromSquad leave({none, slot});
    // The squad is real and the point is not: the map's points end far below 70000.
    const CNetCommandSendRaidSquad raid({slot, 70000});
    const CNetCommandSetSquadBaseMark baseMark({-2, 5});
    const CNetCommandUnlockPackage kind({1, 0, 200, 0});
    const CNetCommandUnlockPackage tier({1, 200, 1, 0});
    const CNetCommandUnlockPackage index({1, 0, 1, 255});
    // Within the byte ranges but outside the tree: kinds 0 and 9, tier 4, a column past the list.
    const CNetCommandUnlockPackage kindNone({1, 1, 0, 0});
    const CNetCommandUnlockPackage kindNine({1, 1, 9, 0});
    const CNetCommandUnlockPackage tierFour({1, 4, 1, 0});
    const CNetCommandUnlockPackage column({1, 1, 1, 1});
    const CNetCommandSpellAction spellNone({1, id, 0, 0, 0});
    const CNetCommandSpellAction spellNine({1, id, 9, 0, 0});
    // Enough points to pay for a package, so the bad unlock records must be refused for their
    // kind, tier or column. Changing the points may write to the log, which is why it is cleared
    // once more.
    Dungeon(1).GetEconomy().AlterTechPoints(5000, false);
    m_host.m_log.clear();
    const CNetCommandUnlockSquad unlock({9, 6000});
    const CNetCommandDestroyTrap trap({none});
    const CNetCommandSetDefaultInterest interest({none, 3});
    // Action 5 raises an assert when the squad exists. Here the squad does not, so the order has
    // to stop before it looks at the action.
    const CNetCommandSetDefaultSquadAction defaultAction({-1, 5});
    const CNetCommandCancelWaitForClick cancelWait({0});
    const CNetCommandSendClickForWait click1({1, 9, 0, 0, 0});
    // Both dungeons exist, but the cell lies below the grid; the record before it names a clicked
    // dungeon that does not exist.
    const CNetCommandSendClickForWait click2({1, 1, 0, -1, 0});
    const CNetCommandSkipDialog skip({3});
    const CNetCommandResumeCoroutine resume({-1});
    const CNetCommandResumeCoroutine resumePast({1 << 30});
    // All records go in one batch and the state is checked once, so a failure shows that some
    // record had an effect but not which. Run takes pointers, so the commands are kept as locals
    // until it returns.
    Run({&click,         &button,     &cancel,    &mark,      &spell,      &equip,  &squadAction, &squadPast,
         &potion,        &repair,     &sacrifice, &work,      &roomAction, &craft,  &join,        &leave,
         &raid,          &baseMark,   &kind,      &tier,      &index,      &unlock, &trap,        &interest,
         &defaultAction, &cancelWait, &click1,    &click2,    &skip,       &resume, &resumePast,  &kindNone,
         &kindNine,      &tierFour,   &column,    &spellNone, &spellNine});
    EXPECT_EQ(m_host.m_log, std::vector<std::string>{});
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
    EXPECT_EQ(m_log.Count(), logged);
    EXPECT_EQ(unit->GetStateFlags(), flags);
    EXPECT_EQ(squad->GetBaseMark(), 0);
    EXPECT_EQ(Dungeon(1).GetEconomy().GetGold(), 100000);
    EXPECT_EQ(Dungeon(1).GetEconomy().GetTechPoints(), 5000);
}

// The host's check of a member's orders asks the game actor's world who owns what they name:
// the owner follows the world held at each call, and an id the world does not hold has none.
TEST_F(WorldCommandsTest, TheWorldTellsTheHostsCheckWhichDungeonOwnsAUnitSquadOrTrap)
{
    // The reference is taken once and used again after the session is released, so it must belong
    // to the actor and not to the world.
    const INetWorldQuery& query = m_actor.GetWorldQuery();
    const uint16_t unit = Spawn(2)->GetId();
    const int16_t squad = static_cast<int16_t>(W().CreateSquad(2, 0)->GetSquadId());
    const uint16_t trap = W().CreateTrap(1, 1, "spikes", 0, 0)->GetId();
    const uint16_t other = Spawn(1)->GetId();
    uint8_t dungeon = 0xFF;
    ASSERT_TRUE(query.FindCharacterDungeon(unit, dungeon));
    EXPECT_EQ(dungeon, 2);
    ASSERT_TRUE(query.FindCharacterDungeon(other, dungeon));
    EXPECT_EQ(dungeon, 1);
    ASSERT_TRUE(query.FindSquadDungeon(squad, dungeon));
    EXPECT_EQ(dungeon, 2);
    ASSERT_TRUE(query.FindTrapDungeon(trap, dungeon));
    EXPECT_EQ(dungeon, 1);

    // Reset to a value that is no dungeon here, to show that a failed lookup leaves the output as
    // it was, whether the id is 0, too large or negative.
    dungeon = 0xFF;
    EXPECT_FALSE(query.FindCharacterDungeon(0, dungeon));
    EXPECT_FALSE(query.FindCharacterDungeon(60000, dungeon));
    EXPECT_FALSE(query.FindSquadDungeon(-1, dungeon));
    EXPECT_FALSE(query.FindSquadDungeon(CActorSession::kSquadBagSize, dungeon));
    EXPECT_FALSE(query.FindTrapDungeon(0, dungeon));
    EXPECT_FALSE(query.FindTrapDungeon(60000, dungeon));
    EXPECT_EQ(dungeon, 0xFF);

    // The same ids that were found above are asked for again, so the missing world is the only
    // reason for the lookups to fail.
    m_actor.ReleaseSession();
    EXPECT_FALSE(query.FindCharacterDungeon(unit, dungeon));
    EXPECT_FALSE(query.FindSquadDungeon(squad, dungeon));
    EXPECT_FALSE(query.FindTrapDungeon(trap, dungeon));
}

TEST_F(WorldCommandsTest, WithoutAGameWorldOrdersDoNothing)
{
    m_actor.ReleaseSession();
    // Cleared after the release, because releasing the session may write to the log itself. What
    // follows must stay silent: no log entry and no assert.
    m_host.m_log.clear();
    const CNetCommandKillAllFromDungeon kill({1});
    const CNetCommandCancelAction cancel({1});
    const CNetCommandSquadAction squad({0, 4});
    const CNetCommandUnlockSquad unlock({1, 6000});
    Run({&kill, &cancel, &squad, &unlock});
    EXPECT_EQ(m_host.m_log, std::vector<std::string>{});
    EXPECT_EQ(m_asserts.Count(), 0u);
}
} // namespace
