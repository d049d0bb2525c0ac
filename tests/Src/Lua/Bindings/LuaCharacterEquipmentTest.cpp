// The script functions of character equipment: weapons into and out of the two hands, held world
// objects let go where they stand, armour and weapon levels by name and by number under the
// dead mask, the trail and showing or hiding what a hand holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/ObjectDesc.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
// Runs the equipment functions as a script would, as a line of Lua against a freshly spawned unit,
// then checks both the text that comes back and the unit's hands and levels in C++. Calls are
// mostly written without the unit's id, which Do fills in before the text reaches Lua. Messages
// shown by the bindings gather in m_asserts, so a test clears them before the calls whose messages
// it counts. Hands are numbered 0 and 1, and a spawned warrior starts with its sword in hand 0.
class LuaCharacterEquipmentTest : public LuaTest::CLuaWorldTest
{
protected:
    void TearDown() override
    {
        // The units go first, while what the base fixture set up still stands; the base teardown
        // comes last.
        World().Clear();
        CLuaWorldTest::TearDown();
    }
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        DefineJoin();
    }
    CActorCharacter& Spawn(const char* sheet)
    {
        CActorCharacter* unit = World().SpawnCharacter(kDungeon, Index(2, 6), sheet, kDungeon, 0, 1);
        // A fatal assertion needs a function that returns void, so this one can only record the
        // failure.
        EXPECT_NE(unit, nullptr);
        // Whatever the spawn itself reported is dropped, so a test sees the messages of its own
        // calls alone.
        m_asserts.Clear();
        return *unit;
    }
    // Gives the empty string for a hand without a sheet, so an emptied hand can be compared like a
    // name.
    static std::string SheetIn(const CActorCharacter& unit, int hand)
    {
        const CDataSheet_Weapon* sheet = unit.GetHand(hand)->GetSheet();
        return sheet ? sheet->GetName() : "";
    }
    // Puts the unit's id right behind the first bracket: with id 7, "dkHasWeapon(, 1)" becomes
    // "dkHasWeapon(7, 1)" and "dkGetArmorLevel()" becomes "dkGetArmorLevel(7)". A call with
    // further arguments therefore starts its list with a comma.
    std::string Do(const CActorCharacter& unit, const std::string& call)
    {
        const size_t at = call.find('(') + 1;
        return Lua(call.substr(0, at) + std::to_string(unit.GetId()) + call.substr(at));
    }
};

TEST_F(LuaCharacterEquipmentTest, WeaponsGoIntoTheHandsByNameAndTheHeldOneChangesNothing)
{
    CActorCharacter& unit = Spawn("Warrior.character");
    ASSERT_EQ(SheetIn(unit, 0), "Sword.weapon");
    const Gfx::CObject* sword = unit.GetHand(0)->GetObject();
    ASSERT_NE(sword, nullptr);
    // Copied before the call, so the later comparison is with the bone as it was.
    const std::string bone = sword->GetBone();

    // The held sheet again, even on another bone: the same object on the same bone.
    Do(unit, "dkEquipWeaponWithBoneName(, 'Sword', 0, 'spine')");
    // The same pointer shows that the sword was not taken out and created anew; the sheet name
    // alone could not tell.
    EXPECT_EQ(unit.GetHand(0)->GetObject(), sword);
    EXPECT_EQ(sword->GetBone(), bone);

    // A sheet the hand does not hold yet is equipped. The script writes 'Bow' and the hand reports
    // "Bow.weapon", so the binding adds the suffix.
    Do(unit, "dkEquipWeaponWithBoneName(, 'Bow', 1, 'spine')");
    EXPECT_EQ(SheetIn(unit, 1), "Bow.weapon");
    ASSERT_NE(unit.GetHand(1)->GetObject(), nullptr);
    EXPECT_EQ(Do(unit, "dkHasWeapon(, 1)"), "true");

    // A name without a sheet, or one past the buffer, empties the hand.
    Do(unit, "dkEquipWeapon(, 'Gargoyle', 1)");
    EXPECT_EQ(SheetIn(unit, 1), "");
    EXPECT_EQ(Do(unit, "dkHasWeapon(, 1)"), "false");
    // An unknown sheet is a silent way to empty a hand; the name that is too long below is
    // reported.
    EXPECT_TRUE(m_asserts.Messages().empty());
    // With ".weapon" and the terminator, 41 characters need 49 bytes, while the 40 further down
    // need 48. The refused name still empties hand 0, so the sword is gone afterwards.
    Do(unit, "dkEquipWeapon(, '" + std::string(41, 's') + "', 0)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkEquipWeapon: sheet name too long"});
    EXPECT_EQ(SheetIn(unit, 0), "");
    // 40 characters and the suffix fit.
    m_asserts.Clear();
    Do(unit, "dkEquipWeapon(, '" + std::string(40, 's') + "', 0)");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterEquipmentTest, UnequippingEmptiesTheHandAndAHeldObjectStaysWhereItStands)
{
    CActorCharacter& unit = Spawn("Warrior.character");
    // A snap that is no boolean: the message, and its truth.
    Do(unit, "dkUnequipWeapon(, 0, 'yes')");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkUnequipWeapon: Bad arguments"});
    EXPECT_EQ(SheetIn(unit, 0), "");
    EXPECT_EQ(Do(unit, "dkHasWeapon(, 0)"), "false");
    m_asserts.Clear();
    // The hand is already empty and the snap is left out; neither is worth a message.
    Do(unit, "dkUnequipWeapon(, 0)");
    EXPECT_TRUE(m_asserts.Messages().empty());

    // A carried bag is a world object in the hand: it counts as a weapon.
    Gfx::CObjectDesc desc;
    desc.m_bAttachable = true;
    // The test owns the bag and the hand gets a bare pointer. The bag dies with the test body,
    // before TearDown clears the world, so the hand must have let it go by then.
    std::unique_ptr<Gfx::CObject> bag = Gfx::CObject::Create(desc);
    unit.GetHand(1)->HoldObject(false, bag.get(), "hand_l");
    ASSERT_EQ(bag->GetParent(), unit.GetRenderObject());
    EXPECT_EQ(Do(unit, "dkHasWeapon(, 1)"), "true");
    Do(unit, "dkUnequipWorldObject(, 1, true)");
    EXPECT_EQ(Do(unit, "dkHasWeapon(, 1)"), "false");
    EXPECT_FALSE(unit.GetHand(1)->IsHolding());
    // Letting go undoes each side of the hold: the bag loses its parent, and the hand neither
    // holds nor names a room, which reads -1.
    EXPECT_EQ(bag->GetParent(), nullptr);
    EXPECT_EQ(unit.GetHand(1)->GetRoomId(), -1);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterEquipmentTest, ArmourAndWeaponLevelsFollowTheSheetsListsUnderTheDeadMask)
{
    CActorCharacter& knight = Spawn("Knight.character");
    // Levels count from 0, so the third armour, Armor3Knight, is level 2. The weapons follow the
    // same rule: Weapon3Blade is level 2 and level 1 brings Weapon2Blade.
    Do(knight, "dkSetArmor(, 'Armor3Knight.model')");
    EXPECT_EQ(knight.GetArmorLevel(), 2);
    EXPECT_EQ(Do(knight, "dkGetArmorLevel()"), "2");
    Do(knight, "dkSetArmorLevel(, 1, false)");
    EXPECT_EQ(knight.GetArmorLevel(), 1);
    // Unlike dkEquipWeapon, this call takes the sheet name with its suffix.
    Do(knight, "dkSetWeapon(, 'Weapon3Blade.weapon')");
    EXPECT_EQ(knight.GetWeaponLevel(), 2);
    EXPECT_EQ(SheetIn(knight, 0), "Weapon3Blade.weapon");
    // A name the sheet does not list changes no weapon.
    Do(knight, "dkSetWeapon(, 'Bow.weapon')");
    EXPECT_EQ(knight.GetWeaponLevel(), 2);
    Do(knight, "dkSetWeaponLevel(, 1)");
    EXPECT_EQ(SheetIn(knight, 0), "Weapon2Blade.weapon");
    EXPECT_TRUE(m_asserts.Messages().empty());

    // A prisoner may be dressed, but keeps its levels.
    knight.SetStateFlags(knight.GetStateFlags() | ECharacterStatus::Prisoner);
    // Armour by name still works on a prisoner and moves the level from 1 to 0. The three calls
    // after it are the ones held back: armour stays at 0 and the weapon at 1.
    Do(knight, "dkSetArmor(, 'Warrior.model')");
    EXPECT_EQ(knight.GetArmorLevel(), 0);
    Do(knight, "dkSetArmorLevel(, 2, false)");
    Do(knight, "dkSetWeapon(, 'Sword.weapon')");
    Do(knight, "dkSetWeaponLevel(, 0)");
    EXPECT_EQ(knight.GetArmorLevel(), 0);
    EXPECT_EQ(knight.GetWeaponLevel(), 1);
    // The dead are dressed no more.
    knight.SetStateFlags(ECharacterStatus::Dead);
    Do(knight, "dkSetArmor(, 'Armor3Knight.model')");
    EXPECT_EQ(knight.GetArmorLevel(), 0);
    EXPECT_TRUE(m_asserts.Messages().empty());
    // A text id reads 0: nobody, silently.
    EXPECT_EQ(Lua("dkGetArmorLevel('x')"), "0");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterEquipmentTest, TheTrailAndTheShownStateFollowTheHand)
{
    CActorCharacter& unit = Spawn("Warrior.character");
    Do(unit, "dkSetWeaponTrail(, 0, true)");
    EXPECT_TRUE(unit.GetHand(0)->IsTrailOn());
    Do(unit, "dkSetWeaponTrail(, 0, false)");
    EXPECT_FALSE(unit.GetHand(0)->IsTrailOn());
    Do(unit, "dkHideWeapon(, 0)");
    // Reads the object in the hand directly, which relies on the sword the warrior is spawned
    // with.
    EXPECT_FALSE(unit.GetHand(0)->GetObject()->AreNodesVisible());
    Do(unit, "dkShowWeapon(, 0)");
    EXPECT_TRUE(unit.GetHand(0)->GetObject()->AreNodesVisible());
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterEquipmentTest, BadHandsIdsAndArgumentsShowTheirTextsAndChangeNothing)
{
    CActorCharacter& unit = Spawn("Warrior.character");
    const std::string id = std::to_string(unit.GetId());
    struct Case
    {
        std::string call;
        std::string result;
        std::vector<std::string> messages;
    };
    // The rows share one warrior and run in order, so the row asking about hand 0 also checks the
    // rows before it. A hand outside 0 and 1 or an unknown id is silent, while a missing or
    // wrongly typed argument shows a text. dkHasWeapon without a hand reports that and answers for
    // hand 0.
    const Case cases[] = {
        {"dkEquipWeapon(" + id + ", 'Bow', 2)", "", {}},
        {"dkEquipWeapon(" + id + ", 'Bow', -1)", "", {}},
        {"dkHasWeapon(" + id + ", 2)", "false", {}},
        {"dkHasWeapon(" + id + ", -1)", "false", {}},
        {"dkUnequipWeapon(" + id + ", 2)", "", {}},
        {"dkUnequipWorldObject(" + id + ", -1)", "", {}},
        {"dkShowWeapon(" + id + ", 2)", "", {}},
        {"dkSetWeaponTrail(" + id + ", -1, true)", "", {}},
        {"dkEquipWeapon(999, 'Bow', 0)", "", {}},
        {"dkHasWeapon(999, 0)", "false", {}},
        // The wrong hands left the sword where it was.
        {"dkHasWeapon(" + id + ", 0)", "true", {}},
        {"dkEquipWeapon(" + id + ", 'Bow')", "", {"dkEquipWeapon: Bad arguments"}},
        {"dkEquipWeaponWithBoneName(" + id + ", 'Bow', 2)", "", {"dkEquipWeaponWithBoneName: Bad arguments"}},
        {"dkHasWeapon(" + id + ")", "true", {"dkHasWeapon: Bad arguments"}},
        {"dkSetArmor(" + id + ")", "", {"dkSetArmor: Bad arguments"}},
        {"dkSetArmorLevel(" + id + ", 0)", "", {"dkSetArmorLevel: Bad arguments"}},
        {"dkGetArmorLevel()", "0", {"dkGetArmorLevel: Bad arguments"}},
        {"dkSetWeaponLevel(" + id + ", 'x')", "", {"dkSetWeaponLevel: Bad arguments"}},
        {"dkSetWeaponTrail(" + id + ", 0, 1)", "", {"dkSetWeaponTrail: Bad arguments"}},
        {"dkHideWeapon()", "", {"dkHideWeapon: Bad arguments"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        // J joins what a call returns, so a call that returns nothing gives the empty string.
        EXPECT_EQ(Lua("J(" + c.call + ")"), c.result);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
}
} // namespace
