// The script functions of packages, recipes, cards, spells and potions on the world of the script
// host's functions, over the sample sheets: unpaid package unlocks by kind, recipes allowed and
// withdrawn for one or every player, products and costs, the package limitation, scenario crafts,
// card modifiers, spells and potions, and the faults of bad kinds, names and dungeons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/Spell.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_PackageRoom.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Support/EconomyStock.h"

using namespace Gnar;

namespace
{
// Runs the script functions for crafting, cards, spells and potions against player dungeons and
// checks the crafter, economy and spells they change. Most tests set or read a starting state,
// make the call through Lua, then compare the state and the exact messages in m_asserts. Recipes
// turns a recipe list into text so that order and repeats show, and RoomNotices picks the room
// notices out of those the host recorded. SetUp empties the host's records after the base has
// built the world, so a test counts only what its own calls sent.
class LuaDungeonCraftTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        DefineJoin();
        m_host.m_kNotices.clear();
        m_host.m_kScripts.clear();
    }
    // Dereferences without a check, so the id must be that of a player dungeon which has a
    // crafter.
    CActorCrafter& Crafter(int8_t dungeon = kDungeon)
    {
        return *World().GetPlayerDungeon(dungeon)->GetCrafter();
    }
    // Joins the sheet names with commas in list order; an empty string means that no recipe of the
    // kind is allowed in that room type.
    std::string Recipes(int32_t roomType, int32_t kind, int8_t dungeon = kDungeon)
    {
        std::string text;
        for (const CDataSheet* recipe : *Crafter(dungeon).GetRecipes(roomType, kind))
            text += std::string(text.empty() ? "" : ",") + recipe->GetName();
        return text;
    }
    // Keeps only the notices of an allowed room type and returns their values in the order they
    // were sent.
    std::vector<int32_t> RoomNotices() const
    {
        std::vector<int32_t> types;
        for (const auto& sent : m_host.m_kNotices)
            if (sent.m_iNotice == NoticeRoomTypeAllowed)
                types.push_back(sent.m_iValue);
        return types;
    }
    std::string Id(const char* sheet) { return std::to_string(m_manager.SheetNameToId(sheet)); }
    // Counts whole messages that match exactly, for calls that report the same fault more than
    // once.
    size_t Count(const std::string& message) const
    {
        size_t count = 0;
        for (const std::string& text : m_asserts.Messages())
            count += text == message ? 1 : 0;
        return count;
    }
};

TEST_F(LuaDungeonCraftTest, APackageOfTheTreeUnlocksOnceUnpaidAndByItsKind)
{
    // The room package stands in the tree as a package to unlock.
    auto* rooms = GetSheet<CDataSheet_PackageRoom>(&m_manager, "StartRooms.packageroom");
    ASSERT_NE(rooms, nullptr);
    // The new package enters the tier locked and at its end, which is why the check further down
    // reads the last element.
    Crafter().GetPackages(CActorCrafter::kKindRooms, 1)->Add(new CTechPackage{rooms, false});
    // Both rooms are withdrawn first, otherwise the unlock would have nothing visible to change.
    Crafter().SetRoomAllowed(RoomKitchen, false);
    Crafter().SetRoomAllowed(RoomTraining, false);
    const int32_t points = Dungeon().GetEconomy().GetTechPoints();

    Lua("dkUnlockPackage(1, 1, 'StartRooms')");
    EXPECT_TRUE(Crafter().IsRoomAllowed(RoomKitchen));
    EXPECT_TRUE(Crafter().IsRoomAllowed(RoomTraining));
    EXPECT_EQ(RoomNotices(), (std::vector<int32_t>{RoomKitchen, RoomTraining}));
    const auto& tier = *Crafter().GetPackages(CActorCrafter::kKindRooms, 1);
    EXPECT_TRUE(tier[tier.Count() - 1]->m_bUnlocked);
    // With the kitchen withdrawn again, a second unlock that took effect would bring it back and
    // send more notices; neither happens, because the package is already marked unlocked.
    Crafter().SetRoomAllowed(RoomKitchen, false);
    Lua("dkUnlockPackage(1, 1, 'StartRooms')");
    EXPECT_FALSE(Crafter().IsRoomAllowed(RoomKitchen)) << "the second finds it unlocked";
    EXPECT_EQ(RoomNotices().size(), 2u);

    // Equipment is kind 3 and 4 alike: the tree's package adds its recipes once more, then no more.
    const std::string weapons = Recipes(RoomWorkshop, RecipeType_Weapon);
    Lua("dkUnlockPackage(1, 3, 'Arms')");
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Weapon), weapons + "," + weapons);
    Lua("dkUnlockPackage(1, 4, 'Arms')");
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Weapon), weapons + "," + weapons);
    Lua("dkUnlockPackage(1, 2, 'Warriors')");
    EXPECT_EQ(Recipes(RoomTraining, RecipeType_Character), "Warrior.recipecharacter");
    Lua("dkUnlockPackage(1, 5, 'Spikes')");
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Trap), "spikes.recipetrap,flamewall.recipetrap");

    // Nothing is paid and no script hears of it.
    EXPECT_EQ(Dungeon().GetEconomy().GetTechPoints(), points);
    EXPECT_TRUE(m_host.m_kScripts.empty());
    EXPECT_EQ(m_asserts.Count(), 0u);

    // Kinds 0 and 6 do nothing silently; a missing or overlong name is no package.
    Lua("dkUnlockPackage(1, 0, 'StartRooms')");
    Lua("dkUnlockPackage(1, 6, 'StartRooms')");
    EXPECT_EQ(m_asserts.Count(), 0u);
    // With the 12 characters of ".packageroom" this name comes to 128. It has to end in the same
    // message as a name that is simply unknown.
    const std::string overlong(116, 'x');
    for (const std::string& call :
         {std::string("dkUnlockPackage(1, 1, 'Nowhere')"), "dkUnlockPackage(1, 1, '" + overlong + "')",
          std::string("dkUnlockPackage(1, 5, 'Arms')")})
    {
        // Each call is checked against the complete list, so messages of the previous one must go.
        // The last call names an equipment package under the trap kind: the kind decides where the
        // name is looked up.
        m_asserts.Clear();
        Lua(call);
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Package does not exist"}) << call;
    }
    m_asserts.Clear();
    // The call goes on after reporting its arguments, so the missing name is then also reported as
    // a package that does not exist.
    Lua("dkUnlockPackage(1, 1)");
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"dkUnlockPackage: Bad Arguments", "Package does not exist"}));
}

TEST_F(LuaDungeonCraftTest, RecipesAreAllowedAndWithdrawnForOneOrEveryPlayer)
{
    // -1 addresses every player dungeon at once; 255 does the same in the withdrawal below.
    Lua("dkAllowCraft(-1, 2, 'Warrior')");
    EXPECT_EQ(m_asserts.Count(), 0u);
    EXPECT_EQ(Recipes(RoomTraining, RecipeType_Character, 1), "Warrior.recipecharacter");
    EXPECT_EQ(Recipes(RoomTraining, RecipeType_Character, 2), "Warrior.recipecharacter");
    Lua("dkAllowCraft(-1, 2, 'Warrior')");
    EXPECT_EQ(Count("Recipe already allowed"), 2u) << "once for each player dungeon";
    EXPECT_EQ(Recipes(RoomTraining, RecipeType_Character, 2), "Warrior.recipecharacter");

    m_asserts.Clear();
    Lua("dkDisallowCraft(1, 2, 'Warrior')");
    EXPECT_EQ(Recipes(RoomTraining, RecipeType_Character, 1), "");
    EXPECT_EQ(Recipes(RoomTraining, RecipeType_Character, 2), "Warrior.recipecharacter");
    // Dungeon 1 has already lost the recipe, so this also shows that withdrawing one that is not
    // there is silent.
    Lua("dkDisallowCraft(255, 2, 'Warrior')");
    EXPECT_EQ(Recipes(RoomTraining, RecipeType_Character, 2), "");
    EXPECT_EQ(m_asserts.Count(), 0u);

    // Potions are allowed, never withdrawn; a kind without a suffix allows nothing.
    Lua("dkAllowCraft(1, 7, 'heal')");
    EXPECT_EQ(Recipes(RoomBrewery, RecipeType_Potion), "heal.recipepotion");
    // The refusal reports the message for an unhandled kind and leaves the potion in the list.
    Lua("dkDisallowCraft(1, 7, 'heal')");
    EXPECT_EQ(Recipes(RoomBrewery, RecipeType_Potion), "heal.recipepotion");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"switch not in case Unlock Package"});
    m_asserts.Clear();
    for (const char* call :
         {"dkAllowCraft(1, 8, 'heal')", "dkAllowCraft(1, 12, 'heal')", "dkAllowCraft(1, -3, 'heal')"})
        Lua(call);
    EXPECT_EQ(Count("switch not in case Unlock Package"), 3u);
    // A name too long for the recipe's 48 characters is no recipe.
    Lua("dkAllowCraft(1, 5, '" + std::string(37, 's') + "')");
    EXPECT_EQ(Recipes(RoomWorkshop, RecipeType_Trap), "");
    m_asserts.Clear();
    Lua("dkAllowCraft(0, 2, 'Warrior')");
    // Although kind 2 is given, the short call ends in the message for an unhandled kind, after
    // the one about its arguments.
    Lua("dkAllowCraft(1, 2)");
    EXPECT_EQ(
        m_asserts.Messages(),
        (std::vector<std::string>{"Specified ID does not correpond to a player dungeon! Imminent crash!",
                                  "dkAllowCraft: Bad Arguments", "switch not in case Unlock Package"}));
}

TEST_F(LuaDungeonCraftTest, ACraftNamesTheProductOfTheRecipeAndACostCheckTheStock)
{
    struct Case
    {
        int kind;
        const char* recipe;
        const char* result;
    };
    // Each kind turns a recipe id into 1 and the sheet name of its product. Dungeon 9 is passed on
    // purpose: it is no player's, and the call still succeeds without a message.
    const Case cases[] = {
        {2, "Imp.recipecharacter", "1,Imp.character"},
        {3, "Warrior.recipearmor", "1,Warrior.model"},
        {4, "Sword.recipeweapon", "1,Sword.weapon"},
        {5, "flamewall.recipetrap", "1,flamewall.trap"},
        {6, "Bat.recipesquadpet", "1,Bat.squadpet"},
        {7, "heal.recipepotion", "1,heal.potion"},
        {9, "flag.recipescenariocraft", "1,flag.scenariocraft"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lua("J(dkCraft(9, " + std::to_string(c.kind) + ", " + Id(c.recipe) + "))"), c.result)
            << c.recipe;
    EXPECT_EQ(m_asserts.Count(), 0u) << "the dungeon is not read";
    // The recipe is valid here, so the kind alone causes the fault. The first result stays 1 even
    // then and only the name is empty, so a script has to look at the name to notice a failure.
    EXPECT_EQ(Lua("J(dkCraft(1, 8, " + Id("heal.recipepotion") + "))"), "1,");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"switch not in case dkCraft"});
    m_asserts.Clear();
    EXPECT_EQ(Lua("J(dkCraft(1, 2, 424242))"), "1,");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Recipe not found"});

    // The imp costs 20 Mush; its dungeon's orders keep the stock it is paid from.
    Lua("dkAllowCraft(1, 2, 'Imp')");
    // Drops whatever allowing the recipe reported, so that the later count of 0 speaks for the
    // cost checks alone.
    m_asserts.Clear();
    // 19 is one short of the price and is refused; 20 meets it exactly and is enough.
    TestSupport::SetStock(m_orders.m_economy, ItemMush, 19);
    EXPECT_EQ(Lua("dkCheckRecipeCost(1, 4, 2, 0)"), "0");
    TestSupport::SetStock(m_orders.m_economy, ItemMush, 20);
    EXPECT_EQ(Lua("dkCheckRecipeCost(1, 4, 2, 0)"), "1");
    // The number of recipes is one past the last valid position, since positions start at 0. It is
    // read from the list so that the test holds however many recipes the kitchen has.
    const std::string count =
        std::to_string(Crafter().GetRecipes(RoomKitchen, RecipeType_Character)->Count());
    EXPECT_EQ(Lua("J(dkCheckRecipeCost(1, 4, 2, " + count +
                  "), dkCheckRecipeCost(1, 4, 2, -1), dkCheckRecipeCost(1, 19, 2, 0))"),
              "0,0,0");
    EXPECT_EQ(m_asserts.Count(), 0u);
    // The stock is still 20 from above, so the call without a position answers 1 for the recipe at
    // position 0, while dungeon 0 answers 0.
    EXPECT_EQ(Lua("J(dkCheckRecipeCost(0, 4, 2, 0), dkCheckRecipeCost(1, 4, 2))"), "0,1")
        << "the position read as 0";
    EXPECT_TRUE(m_asserts.Contains("dkCheckRecipeCost: Bad Arguments"));
}

TEST_F(LuaDungeonCraftTest, ThePackageLimitationKeepsItsPrefixOfAtMost31Characters)
{
    Lua("dkSetPackageLimitation(1, 'Work')");
    EXPECT_TRUE(Crafter().HasPackageLimitation());
    EXPECT_STREQ(Crafter().GetLimitationPrefix(), "Work");
    Lua("dkRemovePackageLimitation(1)");
    EXPECT_FALSE(Crafter().HasPackageLimitation());
    EXPECT_STREQ(Crafter().GetLimitationPrefix(), "Work") << "the prefix stays stored";
    // A shorter prefix replaces the longer one completely; nothing of "Work" is left behind it.
    Lua("dkSetPackageLimitation(1, 'Pri')");
    EXPECT_TRUE(Crafter().HasPackageLimitation());
    EXPECT_STREQ(Crafter().GetLimitationPrefix(), "Pri");
    // 31 characters is the longest prefix that is accepted, and it is stored whole.
    Lua("dkSetPackageLimitation(1, '" + std::string(31, 'a') + "')");
    EXPECT_EQ(std::string(Crafter().GetLimitationPrefix()), std::string(31, 'a'));
    // A longer one is refused whole, never cut to another prefix.
    Lua("dkSetPackageLimitation(1, '" + std::string(32, 'b') + "')");
    EXPECT_EQ(std::string(Crafter().GetLimitationPrefix()), std::string(31, 'a'));
    // The limitation belongs to one dungeon: the other player has none after all these calls.
    EXPECT_FALSE(Crafter(2).HasPackageLimitation());
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(LuaDungeonCraftTest, AScenarioCraftRunsItsFunctionAtOnceWithTheDungeon)
{
    // The function has to exist before the unlock calls, as they run it at once. It notes each
    // dungeon it is given, so the list shows both the order and the number of runs.
    Run("Unlocked = {} function UnlockFlag(dungeon) table.insert(Unlocked, dungeon) return 0 end");
    const std::string flag = Id("flag.recipescenariocraft");
    Lua("dkUnlockScenarioCraft(1, " + flag + ")");
    Lua("dkUnlockScenarioCraft(2, " + flag + ")");
    EXPECT_EQ(Lua("J(unpack(Unlocked))"), "1,2");
    EXPECT_EQ(m_asserts.Count(), 0u);
    // This id belongs to a real recipe, but one of another kind, and is refused just as an
    // undefined one would be.
    Lua("dkUnlockScenarioCraft(1, " + Id("heal.recipepotion") + ")");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Recipe not defined"});
    m_asserts.Clear();
    Lua("dkUnlockScenarioCraft(0, " + flag + ")");
    EXPECT_EQ(
        m_asserts.Messages(),
        std::vector<std::string>{"Specified ID does not correpond to a player dungeon! Imminent crash!"});
    // Still the two entries from the valid calls: neither refused call ran the function.
    EXPECT_EQ(Lua("#Unlocked"), "2");
}

TEST_F(LuaDungeonCraftTest, CardModifiersOnlyRiseAndMaxSquadsAtZeroUnlocksASlotEachCall)
{
    CDungeonEconomy& economy = Dungeon().GetEconomy();
    Lua("dkAlterCardMod(1, 10, 3)");
    // A value below the stored one is ignored, so the modifier stays at 3 instead of falling to 1
    // or adding up to 4.
    Lua("dkAlterCardMod(1, 10, 1)");
    EXPECT_EQ(Lua("dkGetCardMod(1, 10)"), "3");
    const int32_t slots = economy.GetSquadSlots();
    // Altering by 0 leaves the modifier at 0, so the condition for a new slot still holds at the
    // second call and each of the two adds one.
    Lua("dkAlterCardMod(1, 2, 0)");
    Lua("dkAlterCardMod(1, 2, 0)");
    EXPECT_EQ(economy.GetSquadSlots(), slots + 2);
    EXPECT_EQ(Lua("dkGetCardMod(1, 2)"), "0");
    // The modifier is still 0 when this call starts, so it adds one slot, not three, and only then
    // stores 3. The later 5 finds 3 there and raises the modifier without adding a slot.
    Lua("dkAlterCardMod(1, 2, 3)");
    EXPECT_EQ(economy.GetSquadSlots(), slots + 3);
    Lua("dkAlterCardMod(1, 2, 5)");
    EXPECT_EQ(economy.GetSquadSlots(), slots + 3) << "no longer at 0";
    EXPECT_EQ(Lua("dkGetCardMod(1, 2)"), "5");
    EXPECT_EQ(m_asserts.Count(), 0u);

    // Outside the table nothing is read or written; dungeons of 0 or less read 0 unasked.
    Lua("dkAlterCardMod(1, 30, 9)");
    Lua("dkAlterCardMod(1, -1, 9)");
    EXPECT_EQ(Lua("J(dkGetCardMod(1, 30), dkGetCardMod(1, -1), dkGetCardMod(0, 10), dkGetCardMod(-1, 10))"),
              "0,0,0,0");
    EXPECT_EQ(m_asserts.Count(), 0u);
    // Unlike a dungeon of 0 or less, 9 is looked up in the array, so the write and the read each
    // report once.
    Lua("dkAlterCardMod(9, 10, 9)");
    EXPECT_EQ(Lua("dkGetCardMod(9, 10)"), "0");
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"TArray Index out of range", "TArray Index out of range"}));
    // Dungeon 1 holds 3 at this index by now; the other player's modifier must not have moved with
    // it.
    EXPECT_EQ(World().GetPlayerDungeon(2)->GetEconomy().GetCardModifier(10), 0);
}

TEST_F(LuaDungeonCraftTest, SpellsAreAllowedByTypeAndReplacedByAFreshSpell)
{
    CDungeonSpells& spells = *Dungeon().GetSpells();
    Lua("dkAllowSpell(1, 3, true)");
    EXPECT_TRUE(spells.IsAllowed(3));
    Lua("dkAllowSpell(1, 3, false)");
    EXPECT_FALSE(spells.IsAllowed(3));
    // Neither 9 nor 0 brings a message, unlike the call with a missing argument at the end.
    Lua("dkAllowSpell(1, 9, true)");
    Lua("dkAllowSpell(1, 0, true)");
    EXPECT_EQ(m_asserts.Count(), 0u);

    const auto* storm = GetSheet<CDataSheet_Spell>(&m_manager, "Storm.spell");
    ASSERT_NE(storm, nullptr);
    Lua("dkReplaceSpell(1, 'Storm.spell')");
    ASSERT_NE(spells.GetSpell(storm->SpellKind), nullptr);
    EXPECT_EQ(spells.GetSpell(storm->SpellKind)->m_pSheet, storm);
    // The replacement starts with no cooldown, so it is ready at once.
    EXPECT_EQ(spells.GetSpell(storm->SpellKind)->m_fCooldown, 0.0f);
    // Keeps the spell's address so that the next call can be shown to leave the very same object
    // in place.
    const CSpell* held = spells.GetSpell(storm->SpellKind);
    Lua("dkReplaceSpell(1, 'Storm')");
    EXPECT_EQ(spells.GetSpell(storm->SpellKind), held) << "no suffix is added";
    EXPECT_EQ(m_asserts.Count(), 0u);
    Lua("dkAllowSpell(1, 3)");
    // The message is compared exactly, and this function writes "arguments" in lower case where
    // the others write "Arguments".
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkAllowSpell: Bad arguments"});
}

TEST_F(LuaDungeonCraftTest, APotionFillsTheEmptySlotOfItsTypeWithOrWithoutItsSuffix)
{
    const auto* heal = GetSheet<CDataSheet_Potion>(&m_manager, "heal.potion");
    ASSERT_NE(heal, nullptr);
    Lua("dkAddPotion(1, 'heal')");
    EXPECT_EQ(Dungeon().GetPotion(heal->PotionType), heal);
    EXPECT_EQ(m_asserts.Count(), 0u);
    // The full sheet name leads to the same potion as the short one, so its slot is found taken
    // and the call is refused with a message.
    Lua("dkAddPotion(1, 'heal.potion')");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"potion of this type already owned"});
    // Slots belong to a dungeon, so the second player can still take the potion that the first
    // already owns.
    Lua("dkAddPotion(2, 'heal.potion')");
    EXPECT_EQ(World().GetPlayerDungeon(2)->GetPotion(heal->PotionType), heal);
    m_asserts.Clear();
    Lua("dkAddPotion(1, 'nothing')");
    // Goes to dungeon 2, whose slots are all checked below, so an overlong name that put anything
    // into a slot would show.
    Lua("dkAddPotion(2, '" + std::string(250, 'p') + "')");
    EXPECT_EQ(m_asserts.Count(), 0u) << "no sheet, nothing said";
    // Goes through all the slots: the one of the potion's type holds the sheet and the others must
    // still be null.
    for (int32_t slot = 0; slot < CActorPlayerDungeon::kPotionSlots; ++slot)
        EXPECT_EQ(World().GetPlayerDungeon(2)->GetPotion(slot), slot == heal->PotionType ? heal : nullptr);
}
} // namespace
