// The unit wheel's upgrades on the sample sheets: the knight's armours and blades by level, the
// text that says whether the local player's workshop may make one, and the order that sends
// the nearest workshop its room action command.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Game/Profile.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Src/Session/SessionFixture.h"
#include "Support/EconomyStock.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
// Puts a knight before the crafter of player dungeon 1 and checks both sides of an upgrade: the
// text that offers or refuses it, and the command that orders it. Questions give back a flag and a
// text, which Message joins into one string. Orders go into m_pDriver, where Pending turns them
// into strings to compare with those of RoomAction; the tests do not play the commands into the
// world. SetUp gives the same start to each test: 400 material, crafting allowed in workshops, and
// an active workshop 301 at cell (3, 3). Tables call Fresh before each case, since a case may
// change the stock, the recipes, the config or the room.
class CraftUpgradeTest : public SessionTest::CSessionTest
{
public:
    // The tables' cases prepare the world through these.
    using CSessionTest::World;
    static constexpr uint16_t kWorkshop = 301;

    void SetUp() override
    {
        // The economy, the config and the grid used below belong to the world, so it has to exist
        // first.
        InitWorld();
        TestSupport::SetStock(Economy(), ItemMaterial, 400);
        // Workshops may craft only with this set; at 0 the wheel answers that a workshop is
        // required. It is written again by each SetUp, so a case that clears it does not touch the
        // next.
        Config().OtherRoomsCraft = 1;
        m_pWorkshop = AddRoom(kWorkshop, RoomWorkshop, 3, 3);
        // These three texts have a place for a value, so the tests can see what is filled in. Keys
        // that are given no text here come back as the key itself, which is why the other expected
        // answers look like "message:subwheelunits.description_12".
        m_host.m_texts.SetText("message:subwheelunits.description_8", "Level %d first");
        m_host.m_texts.SetText("message:subwheelunits.description_7", "Not enough %s");
        m_host.m_texts.SetText("message:wheelmsgunits.description_5", "Requires %s");
    }

    // A new world for the next case of a table.
    void Fresh()
    {
        // A new driver drops the orders of the case before. The host stays the same object, so it
        // is attached to the new session before SetUp builds the world and replaces m_pWorkshop,
        // which pointed into the old one.
        m_pDriver = std::make_unique<CNetCommandManager>();
        m_pSession = std::make_unique<CActorSession>(m_host);
        m_host.Attach(*m_pSession);
        SetUp();
    }
    CActorPlayerDungeon& Local() { return *World().GetPlayerDungeon(1); }
    CActorCrafter& Crafter() { return *Local().GetCrafter(); }
    CDungeonEconomy& Economy() { return Local().GetEconomy(); }
    // The world hands its config out as const; the cast lets a case switch a rule while the world
    // runs.
    CDataSheet_Config& Config() { return *const_cast<CDataSheet_Config*>(World().GetConfig()); }
    int32_t Id(const char* name) const { return m_manager.SheetNameToId(name); }
    CNavMap& Grid(int8_t dungeon) { return *World().GetDungeon(dungeon)->GetGrid(); }
    int32_t Cell(int8_t dungeon, int32_t x, int32_t y)
    {
        return Grid(dungeon).GetCellIndex(*Grid(dungeon).GetCellAt(x, y));
    }
    CActorRoom* AddRoom(uint16_t id, int32_t type, int32_t x, int32_t y)
    {
        // The cell is turned into a position on dungeon 1's grid, and the room is added to that
        // same dungeon, so this helper serves player 1 alone.
        CActorRoom* room =
            TestSupport::MakeTestRoomAt(World(), 1, "workshop.room", type, Grid(1).CellToPosition(x, y));
        room->SetActive(true);
        World().GetDungeon(1)->AddRoom(room, id);
        return room;
    }
    // A knight of dungeon 1 at that level (its armour and blade of that level), standing in the
    // current dungeon.
    CActorCharacter& Knight(int32_t level, int8_t current = 1, int32_t x = 5, int32_t y = 5)
    {
        // The cell is taken from the grid of the dungeon the knight stands in, while the first
        // argument keeps dungeon 1 as its owner. With current at 2 it is player 1's knight on the
        // other player's grid.
        CActorCharacter* knight =
            World().SpawnCharacter(1, Cell(current, x, y), "Knight.character", current, level, 0);
        EXPECT_NE(knight, nullptr);
        return *knight;
    }
    // The unit leads a new squad of that status.
    void JoinSquad(CActorCharacter& unit, uint32_t status)
    {
        CActorSquad* squad = World().CreateSquad(1, -1);
        // A failed check here leaves this helper only, and the calling test goes on.
        ASSERT_NE(squad, nullptr);
        squad->AddMember(unit);
        squad->SetStatus(status);
    }
    // The order's message: the result, then the text.
    std::string Message(int32_t kind, int32_t level, const CActorCharacter& unit)
    {
        // This word stays in the result if the crafter answers without writing a text.
        std::string text = "unset";
        // Any kind other than armour is asked as a weapon.
        const bool offered = kind == RecipeType_Armor ? Crafter().GetArmorUpgradeMessage(level, unit, text)
                                                      : Crafter().GetWeaponUpgradeMessage(level, unit, text);
        return std::string(offered ? "yes:" : "no:") + text;
    }
    // The commands the driver holds, each as "code:dungeon,room,action,first,second".
    std::vector<std::string> Pending() const
    {
        std::vector<std::string> found;
        for (const auto& command : m_pDriver->GetPendingCommands())
        {
            const auto* action = dynamic_cast<const CNetCommandRoomAction*>(command.get());
            if (!action)
            {
                // A command of another type is kept as a word and not skipped, so an unexpected
                // order makes the comparison fail.
                found.push_back("other");
                continue;
            }
            const CNetCommandRoomActionData& data = action->m_kData;
            // The leading 15 is written here as a fixed mark for the type; that the command really
            // starts with it is checked on its bytes in the last test.
            found.push_back("15:" + std::to_string(data.m_uDungeon) + "," + std::to_string(data.m_iRoomId) +
                            "," + std::to_string(data.m_iAction) + "," +
                            std::to_string(data.m_iFirstArgument) + "," +
                            std::to_string(data.m_iSecondArgument));
        }
        return found;
    }
    // Builds the string Pending gives for a room action of dungeon 1. The recipe's id is the first
    // argument and the unit's id the second.
    std::string RoomAction(uint16_t room, int32_t action, const char* recipe, uint16_t unit) const
    {
        return "15:1," + std::to_string(room) + "," + std::to_string(action) + "," +
               std::to_string(Id(recipe)) + "," + std::to_string(unit);
    }

    // Made with the fixture, so the tests that do not call Fresh have a driver too.
    std::unique_ptr<CNetCommandManager> m_pDriver = std::make_unique<CNetCommandManager>();
    CActorRoom* m_pWorkshop = nullptr;
};

TEST_F(CraftUpgradeTest, TheWheelSaysWhetherAUnitMayGetAnUpgradeAndWhy)
{
    const std::string armorHeld = "no:message:subwheelunits.description_12";
    const std::string weaponHeld = "no:message:subwheelunits.description_11";
    const std::string noLevel = "no:message:subwheelunits.description_13";
    const struct
    {
        const char* name;
        int32_t worn; // the unit's armour and weapon level
        // Compared with the wanted level: a unit at 1 that wants 2 is told "Level 3 first",
        // because levels count from 0 in the code and from 1 in the text.
        int32_t unitLevel;
        // The dungeon the knight is in: 1 is its own, 0 the central zone and 2 the other player's.
        // Dungeon 2 is refused by a text of its own even when the level is high enough.
        int8_t standsIn;
        // The level asked for, from 0, so 2 means the third armour and blade, Armor3Knight and
        // Weapon3Blade.
        int32_t wanted;
        // Runs after the unit has its armour and weapon levels and before the questions. It is
        // empty where the plain start is enough.
        std::function<void(CraftUpgradeTest&, CActorCharacter&)> prepare;
        // Armour and weapon have separate answers because one case can split them: 88 material is
        // too little for the third armour but enough for the third blade.
        std::string armor;
        std::string weapon;
    } cases[] = {
        {"offered", 1, 2, 1, 2, nullptr, "yes:message:subwheelunits.description_20",
         "yes:message:subwheelunits.description_19"},
        {"in the central zone", 0, 1, 0, 2, nullptr, "no:Level 3 first", "no:Level 3 first"},
        {"in another player's dungeon", 1, 2, 2, 2, nullptr, "no:message:subwheelunits.description_14",
         "no:message:subwheelunits.description_14"},
        {"below the level", 0, 0, 1, 1, nullptr, "no:Level 2 first", "no:Level 2 first"},
        {"worn already", 1, 1, 1, 1, nullptr, armorHeld, weaponHeld},
        {"a better one worn", 2, 2, 1, 1, nullptr, "no:message:subwheelunits.description_10",
         "no:message:subwheelunits.description_9"},
        {"past the sheet's models", 0, 3, 1, 3, nullptr, noLevel, noLevel},
        {"no recipe makes it", 1, 2, 1, 2,
         [](CraftUpgradeTest& t, CActorCharacter&)
         {
             // The recipe is named here without the sheet suffix that Id needs. With it
             // disallowed, the answer is the same as for a level past the sheet's models.
             t.Crafter().DisallowCraft(RecipeType_Armor, "Armor3Knight");
             t.Crafter().DisallowCraft(RecipeType_Weapon, "Weapon3Blade");
         },
         noLevel, noLevel},
        {"materials short", 1, 2, 1, 2,
         [](CraftUpgradeTest& t, CActorCharacter&) { TestSupport::SetStock(t.Economy(), ItemMaterial, 88); },
         "no:Not enough component:material.plural", "yes:message:subwheelunits.description_19"},
        {"queued for the unit", 1, 2, 1, 2,
         [](CraftUpgradeTest& t, CActorCharacter& u)
         {
             // A craft already queued for this unit is answered with the text for a piece it
             // already wears, so the same upgrade is not offered twice.
             ASSERT_TRUE(t.Crafter().AddCraft(RoomWorkshop, 0, RecipeType_Armor,
                                              t.Id("Armor3Knight.recipearmor"), u.GetId(), 0, 0));
             ASSERT_TRUE(t.Crafter().AddCraft(RoomWorkshop, 0, RecipeType_Weapon,
                                              t.Id("Weapon3Blade.recipeweapon"), u.GetId(), 0, 0));
         },
         armorHeld, weaponHeld},
        {"queued for another unit", 1, 2, 1, 2,
         [](CraftUpgradeTest& t, CActorCharacter& u)
         {
             // The id after the unit's own is enough to stand for another unit: the queued craft
             // then does not block the offer.
             ASSERT_TRUE(t.Crafter().AddCraft(RoomWorkshop, 0, RecipeType_Armor,
                                              t.Id("Armor3Knight.recipearmor"), u.GetId() + 1, 0, 0));
         },
         "yes:message:subwheelunits.description_20", "yes:message:subwheelunits.description_19"},
        {"its squad on a raid", 1, 2, 1, 2,
         [](CraftUpgradeTest& t, CActorCharacter& u) { t.JoinSquad(u, ESquadStatus::ReturningWorldMap); },
         "no:message:Subwheelunits.description_22", "no:message:Subwheelunits.description_22"},
        {"its squad at home", 1, 2, 1, 2,
         [](CraftUpgradeTest& t, CActorCharacter& u) { t.JoinSquad(u, ESquadStatus::Ordered); },
         "yes:message:subwheelunits.description_20", "yes:message:subwheelunits.description_19"},
        {"workshops may not craft", 1, 2, 1, 2,
         [](CraftUpgradeTest& t, CActorCharacter&) { t.Config().OtherRoomsCraft = 0; },
         "no:Requires room.workshop", "no:Requires room.workshop"},
        {"the workshop is inactive", 1, 2, 1, 2,
         [](CraftUpgradeTest& t, CActorCharacter&) { t.m_pWorkshop->SetActive(false); },
         "no:Requires room.workshop", "no:Requires room.workshop"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without a new world, a disallowed recipe or a squad from one case would still count in
        // the next.
        Fresh();
        CActorCharacter& unit = Knight(c.unitLevel, c.standsIn);
        // The knight is spawned with armour and blade of its own level, so they are set
        // afterwards. The first case needs a unit of level 2 that still wears level 1.
        unit.SetArmorLevel(c.worn, false);
        unit.SetWeaponLevel(c.worn);
        if (c.prepare)
            c.prepare(*this, unit);
        EXPECT_EQ(Message(RecipeType_Armor, c.wanted, unit), c.armor);
        EXPECT_EQ(Message(RecipeType_Weapon, c.wanted, unit), c.weapon);
    }
    EXPECT_TRUE(m_pDriver->GetPendingCommands().empty()) << "asking orders nothing";
}

TEST_F(CraftUpgradeTest, TheTextKeepsAtMost127Characters)
{
    // The table keeps the text it is given.
    const std::string format = std::string(200, 'x') + "%d";
    // The number comes after 200 letters, so the cut at 127 removes it and the result is letters
    // alone.
    m_host.m_texts.SetText("message:subwheelunits.description_8", format.c_str());
    std::string text;
    // A knight of level 0 asking for level 2 is refused for its level, which is the answer that
    // uses this format.
    EXPECT_FALSE(Crafter().GetArmorUpgradeMessage(2, Knight(0), text));
    EXPECT_EQ(text, std::string(127, 'x'));
}

TEST_F(CraftUpgradeTest, AnOrderSendsTheNearestActiveWorkshopItsRoomAction)
{
    // The knight will stand on (8, 8). Room 303 is on that very cell but inactive, so it is passed
    // over. Room 302, one cell away diagonally, then wins over 301, five cells away at (3, 3).
    CActorRoom* near = AddRoom(302, RoomWorkshop, 9, 9);
    CActorRoom* nearer = AddRoom(303, RoomWorkshop, 8, 8);
    nearer->SetActive(false);
    CActorCharacter& knight = Knight(2, 1, 8, 8);
    Crafter().OrderArmorUpgrade(knight, 2, *m_pDriver);
    // The two orders use different levels to show that each finds its own recipe: level 2 gives
    // Armor3Knight and level 1 gives Weapon2Blade. Armour is sent as action 3 and a weapon as
    // action 4.
    Crafter().OrderWeaponUpgrade(knight, 1, *m_pDriver);
    EXPECT_EQ(Pending(),
              (std::vector<std::string>{RoomAction(302, 3, "Armor3Knight.recipearmor", knight.GetId()),
                                        RoomAction(302, 4, "Weapon2Blade.recipeweapon", knight.GetId())}));
    EXPECT_TRUE(near->IsActive());

    // The order is the local interface's alone: nothing in the world changed yet.
    EXPECT_TRUE(Crafter().GetCrafts().IsEmpty());
    EXPECT_EQ(Economy().GetMaterial(), 400);
}

TEST_F(CraftUpgradeTest, NoOrderWithoutALevelARecipeOrARoom)
{
    const struct
    {
        const char* name;
        // Levels 0 to 2 have a model on the knight's sheet, so 3 and -1 are the first values
        // outside on either side.
        int32_t level;
        std::function<void(CraftUpgradeTest&)> prepare;
    } cases[] = {
        {"past the sheet's models", 3, nullptr},
        {"below the first", -1, nullptr},
        {"no recipe makes it", 1,
         [](CraftUpgradeTest& t)
         {
             // Level 1 is the second entry, so the second armour and blade are the recipes to take
             // away.
             t.Crafter().DisallowCraft(RecipeType_Armor, "Armor2Knight");
             t.Crafter().DisallowCraft(RecipeType_Weapon, "Weapon2Blade");
         }},
        {"no active workshop", 1, [](CraftUpgradeTest& t) { t.m_pWorkshop->SetActive(false); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        CActorCharacter& knight = Knight(0);
        if (c.prepare)
            c.prepare(*this);
        Crafter().OrderArmorUpgrade(knight, c.level, *m_pDriver);
        Crafter().OrderWeaponUpgrade(knight, c.level, *m_pDriver);
        EXPECT_TRUE(m_pDriver->GetPendingCommands().empty());
    }
}

TEST_F(CraftUpgradeTest, TheProfilesReplacementOfTheThirdEntryChoosesItsRecipe)
{
    CProfile profile(&m_manager);
    auto* knight =
        const_cast<CDataSheet_Character*>(GetSheet<CDataSheet_Character>(&m_manager, "Knight.character"));
    ModelReplacements models;
    // The replacement is stored under the knight's own sheet. Level 2 would lead to Armor3Knight
    // without it, and leads to Armor2Knight with it.
    models.Set(knight,
               const_cast<CDataSheet_Model*>(GetSheet<CDataSheet_Model>(&m_manager, "Armor2Knight.model")));
    profile.SetModelReplacements(models);
    WeaponReplacements weapons;
    weapons.Set(knight,
                const_cast<CDataSheet_Weapon*>(GetSheet<CDataSheet_Weapon>(&m_manager, "Sword.weapon")));
    profile.SetWeaponReplacements(weapons);
    // The host keeps a plain pointer to this local profile, so the profile must outlive the orders
    // below.
    m_host.m_pProfile = &profile;
    CActorCharacter& unit = Knight(2);
    // Knight(2) comes wearing level 2, so both levels are put back to 0 to make level 2 a real
    // step up.
    unit.SetArmorLevel(0, false);
    unit.SetWeaponLevel(0);
    Crafter().OrderArmorUpgrade(unit, 2, *m_pDriver);
    Crafter().OrderWeaponUpgrade(unit, 2, *m_pDriver);
    EXPECT_EQ(Pending(),
              (std::vector<std::string>{RoomAction(kWorkshop, 3, "Armor2Knight.recipearmor", unit.GetId()),
                                        RoomAction(kWorkshop, 4, "Sword.recipeweapon", unit.GetId())}));
    // The profile ends with this function but the host lives on into the fixture's teardown, so
    // the pointer is cleared first.
    m_host.m_pProfile = nullptr;
}

TEST_F(CraftUpgradeTest, TheRoomActionCommandCarriesTheSecondValueAs16Bits)
{
    // A negative first value and the largest 16-bit second value show how each is widened when
    // written.
    m_pWorkshop->QueueRoomAction(*m_pDriver, 4, -5, 0xFFFF);
    ASSERT_EQ(m_pDriver->GetPendingCommands().size(), 1u);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(m_pDriver->GetPendingCommands()[0]->Write(bytes));
    // Values are written low byte first. Room 301 is 0x012D and gives 0x2D, 0x01. Action 4 takes
    // four bytes, and -5 gives 0xFB, 0xFF, 0xFF, 0xFF. The second value 0xFFFF is followed by two
    // zero bytes: it is filled up with zeros and does not turn into -1.
    const std::vector<uint8_t> expected = {
        15, 1, 0, kWorkshop & 0xFF, kWorkshop >> 8, 4, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    EXPECT_EQ(bytes, expected);
}
} // namespace
