// Characters, squad pets, dungeon lords with their parts, textures, effects and upgrades, and
// dungeon-lord colours: every field of records written field by field reads back through the
// manager, with sub-records in order and references resolved.
#include <gtest/gtest.h>

#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_AvatarLevel.h"
#include "Src/Database/Sheets/DataSheet_Behaviours.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_DLTexture.h"
#include "Src/Database/Sheets/DataSheet_DungeonLord.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordColor.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordPart.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_FXAttached.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Database/Sheets/DataSheet_SquadPet.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"

using namespace Gnar;
using SheetTest::CRecord;

namespace
{
// Writes a set of unit sheets as plain runs of values and checks that the manager reads each value
// back. UnitSheets builds the records with CRecord, using UnitNames and Pairs for counted lists;
// the test loads them and then runs one check per sheet, with the two colour sheets sharing one.
// The records carry no field names, so the order of the writes is the layout, and a value changed
// in UnitSheets needs the same change in its check. ExpectRef, ExpectTexts and ExpectPairs hold
// the shared comparisons.
CRecord& UnitNames(CRecord& record, const std::vector<std::string>& names)
{
    // The count goes first so that the reader knows how many texts follow. Unlike in Pairs, the
    // names have no present flag: two names become 2, name, name, and an empty list is a lone 0.
    record.Int(static_cast<int32_t>(names.size()));
    for (const std::string& name : names)
        record.Text(name);
    return record;
}

// A table of two-text sub-records (behaviours, animations), each with its present flag.
CRecord& Pairs(CRecord& record, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    record.Int(static_cast<int32_t>(pairs.size()));
    for (const auto& [name, file] : pairs)
        record.Int(1).Text(name).Text(file);
    return record;
}

// The sheets refer to each other by name, whatever their place in the list: Imp.character names
// Minus.dungeonlord, which stands further down. The names gone.skill and gone.dungeonlordpart have
// no record here, and the null checks in the test depend on that.
std::vector<SheetTool::SheetRecord> UnitSheets()
{
    CRecord imp(SheetClass_Character);
    imp.Int(3).Text("char.imp").Text("AIImp").Text("imp_portrait").Text("imp_button");
    // Six floats fill Speed, Range, Number3, Aura, ScanRange and MaxAgressiveness, then come the
    // flag, DeathXP 45 and Health 250. All six floats differ, so two swapped fields would fail
    // their checks.
    imp.Float(1.5f).Float(120).Float(3.25f).Float(4.5f).Float(600).Float(80).Int(1).Int(45).Int(250);
    Pairs(imp, {{"Idle", "ImpIdle"}, {"Flee", "ImpFlee"}});
    UnitNames(imp, {"bite.skill", "gone.skill"});
    UnitNames(imp, {"leather.model", "plate.model"});
    // Weapons is only a count of 0, so the name of the dungeon lord follows at once.
    UnitNames(imp, {});
    imp.Text("Minus.dungeonlord").Float(0.75f).Int(2).Int(3).Int(10).Int(-20).Int(5).Int(99).Int(12);

    CRecord pet(SheetClass_SquadPet);
    pet.Text("pet.bat").Text("bat_img").Text("models/bat.mdl").Text("anims/bat");
    Pairs(pet, {{"fly", "bat_fly.anim"}});
    pet.Text("bite.skill");

    CRecord legs(SheetClass_DungeonLordPart);
    legs.Text("legs text").Int(1).Int(2).Int(1).Text("leather.model").Int(3).Text("models/legs.mdl");
    // The leading 2 is the number of attached effects. Each one is a present flag, an effect name
    // and a bone, so a flag left out would shift every value after it.
    legs.Int(2).Int(1).Text("Glow.fx").Text("bone_foot").Int(1).Text("").Text("bone_knee");
    legs.Int(2);
    legs.Int(1);
    // The innermost call writes first, because its result is the record that the next call works
    // on: diffuse as 2 and two texts, then specular as 1 and one text, then normal as 3 and three
    // texts.
    UnitNames(UnitNames(UnitNames(legs, {"red_d0", "red_d1"}), {"red_s0"}), {"red_n0", "red_n1", "red_n2"});
    legs.Int(1);
    // Two zero counts stand before the normal texture, so an empty list still has to take its
    // place in the layout.
    UnitNames(UnitNames(UnitNames(legs, {}), {}), {"blue_n0"});

    CRecord upgrade(SheetClass_DungeonLordUpgrade);
    upgrade.Text("upgrade.fire").Text("upgrade.fire.desc").Text("fire_img");
    UnitNames(upgrade, {"Legs.dungeonlordpart"});
    upgrade.Text("bite.skill").Text("fireball.spell").Text("axe.weapon").Text("Imp.character");
    // After kind 7 and group 4, the 2 is the number of avatar levels. Each level is a present
    // flag, then health, damage and armour: 1, 500, 20, 10 is the first and 1, 600, 24, 12 the
    // second.
    upgrade.Int(7).Int(4).Int(2).Int(1).Int(500).Int(20).Int(10).Int(1).Int(600).Int(24).Int(12);

    CRecord lord(SheetClass_DungeonLord);
    lord.Text("lord text");
    UnitNames(lord, {"Legs.dungeonlordpart", "gone.dungeonlordpart"});
    lord.Int(-5);

    return {
        imp.As("Imp.character"),
        pet.As("Bat.squadpet"),
        legs.As("Legs.dungeonlordpart"),
        upgrade.As("Fire.dungeonlordupgrade"),
        lord.As("Minus.dungeonlord"),
        CRecord(SheetClass_DungeonLordColor)
            .Text("color.red.name")
            .Text("red_img")
            .Int(1)
            .As("Red.dungeonlordcolor"),
        CRecord(SheetClass_DungeonLordColor)
            .Text("color.gold.name")
            .Text("gold_img")
            .Int(2)
            .As("Gold.dungeonlordcolor"),
        // Referenced sheets of their classes; their own fields are left out.
        CRecord(SheetClass_Skill).As("bite.skill"),
        CRecord(SheetClass_Model).As("leather.model"),
        CRecord(SheetClass_Model).As("plate.model"),
        CRecord(SheetClass_FX).As("Glow.fx"),
        CRecord(SheetClass_Spell).As("fireball.spell"),
        CRecord(SheetClass_Weapon).As("axe.weapon"),
    };
}

// Adds comparison helpers to the fixture that supplies Load, Get and RunChecks. They return void,
// as gtest's ASSERT macros require, and a failed ASSERT ends only the helper, so the check that
// called it goes on.
class UnitSheetsTest : public SheetTest::CSheetClassTest
{
protected:
    template <typename T> void ExpectRef(CDataSheet* sheet, const char* name)
    {
        // Null is ruled out first, since the comparison below would also pass if both sides were
        // null, and GetName needs an object.
        ASSERT_NE(sheet, nullptr) << name;
        // Compares addresses, so the reference has to be the very object that Get returns for this
        // name and not one with equal fields.
        EXPECT_EQ(sheet, Get<T>(name));
        EXPECT_STREQ(sheet->GetName(), name);
    }

    void ExpectTexts(const CSheetTextTable& table, const std::vector<std::string>& texts)
    {
        // Text tables hold 128 entries, against 256 for the sub-record tables in ExpectPairs and
        // 512 for the reference list Weapons. The capacity is checked for empty tables too.
        EXPECT_EQ(table.Capacity(), 128);
        // This has to be an ASSERT, because the loop below indexes the table up to the expected
        // size.
        ASSERT_EQ(table.Count(), static_cast<int>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(table.GetAt(static_cast<int>(i)), texts[i]);
    }

    // T is deduced from the table, so the same helper serves behaviours and animations; an element
    // type needs Name and File members to be used here.
    template <typename T>
    void ExpectPairs(const TSheetRecords<T>& table,
                     const std::vector<std::pair<std::string, std::string>>& pairs)
    {
        EXPECT_EQ(table.Capacity(), 256);
        ASSERT_EQ(table.Count(), static_cast<int>(pairs.size()));
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            // The expected class id comes from the element type of the table, so a sub-record
            // created as another class would fail even with the right texts.
            EXPECT_EQ(table.GetAt(static_cast<int>(i))->GetSheetClassId(), TSheetClassId<T>::value);
            EXPECT_EQ(table.GetAt(static_cast<int>(i))->Name.Get(), pairs[i].first);
            EXPECT_EQ(table.GetAt(static_cast<int>(i))->File.Get(), pairs[i].second);
        }
    }
};

TEST_F(UnitSheetsTest, EveryFieldReadsBackInItsPlace)
{
    // Loading comes before the checks, since each of them looks up its sheets with Get.
    Load(UnitSheets());
    RunChecks({
        {"Imp.character",
         [&]
         {
             auto* imp = Get<CDataSheet_Character>("Imp.character");
             ASSERT_NE(imp, nullptr);
             // The literal 15 pins the class number apart from SheetClass_Character, with which
             // the record is written. If that constant were renumbered, the record would follow it
             // and this check would fail.
             EXPECT_EQ(imp->GetSheetClassId(), 15);
             EXPECT_EQ(imp->CharacterType, 3);
             EXPECT_STREQ(imp->Name.Get(), "char.imp");
             EXPECT_STREQ(imp->AIFunction.Get(), "AIImp");
             EXPECT_STREQ(imp->Image.Get(), "imp_portrait");
             EXPECT_STREQ(imp->ButtonImage.Get(), "imp_button");
             EXPECT_EQ(imp->Speed, 1.5f);
             EXPECT_EQ(imp->Range, 120.0f);
             EXPECT_EQ(imp->Number3, 3.25f);
             EXPECT_EQ(imp->Aura, 4.5f);
             EXPECT_EQ(imp->ScanRange, 600.0f);
             EXPECT_EQ(imp->MaxAgressiveness, 80.0f);
             EXPECT_TRUE(imp->UsesAgressiveness);
             EXPECT_EQ(imp->DeathXP, 45);
             EXPECT_EQ(imp->Health, 250);
             ExpectPairs(imp->Behaviours, {{"Idle", "ImpIdle"}, {"Flee", "ImpFlee"}});
             ASSERT_EQ(imp->Skills.Count(), 2);
             ExpectRef<CDataSheet_Skill>(imp->Skills.GetAt(0), "bite.skill");
             // An unknown name keeps its slot as a null: gone.skill leaves the count at 2, so code
             // that walks such a list has to test each entry.
             EXPECT_EQ(imp->Skills.GetAt(1), nullptr);
             ASSERT_EQ(imp->Armours.Count(), 2);
             ExpectRef<CDataSheet_Model>(imp->Armours.GetAt(0), "leather.model");
             ExpectRef<CDataSheet_Model>(imp->Armours.GetAt(1), "plate.model");
             EXPECT_EQ(imp->Weapons.Count(), 0);
             // The capacity belongs to the table and not to its contents, so it is 512 here with
             // no weapon in the list.
             EXPECT_EQ(imp->Weapons.Capacity(), 512);
             ExpectRef<CDataSheet_DungeonLord>(imp->DungeonLord.Get(), "Minus.dungeonlord");
             EXPECT_EQ(imp->Scale, 0.75f);
             EXPECT_EQ(imp->Faction, 2);
             EXPECT_EQ(imp->JobType, 3);
             EXPECT_EQ(imp->Attraction1, 10);
             EXPECT_EQ(imp->Attraction2, -20);
             EXPECT_EQ(imp->MenuSlot, 5);
             EXPECT_EQ(imp->Integer9, 99);
             EXPECT_EQ(imp->DestructionRep, 12);
         }},
        {"Bat.squadpet",
         [&]
         {
             auto* pet = Get<CDataSheet_SquadPet>("Bat.squadpet");
             ASSERT_NE(pet, nullptr);
             EXPECT_EQ(pet->GetSheetClassId(), 16);
             EXPECT_STREQ(pet->Name.Get(), "pet.bat");
             EXPECT_STREQ(pet->Image.Get(), "bat_img");
             EXPECT_STREQ(pet->ModelFile.Get(), "models/bat.mdl");
             EXPECT_STREQ(pet->AnimationSet.Get(), "anims/bat");
             ExpectPairs(pet->Animations, {{"fly", "bat_fly.anim"}});
             ExpectRef<CDataSheet_Skill>(pet->Skill.Get(), "bite.skill");
         }},
        {"Legs.dungeonlordpart",
         [&]
         {
             auto* part = Get<CDataSheet_DungeonLordPart>("Legs.dungeonlordpart");
             ASSERT_NE(part, nullptr);
             EXPECT_EQ(part->GetSheetClassId(), 12);
             EXPECT_STREQ(part->Text1.Get(), "legs text");
             EXPECT_EQ(part->Slot, 1);
             EXPECT_EQ(part->BodyKind, 2);
             EXPECT_EQ(part->Variant, 1);
             ExpectRef<CDataSheet_Model>(part->Model.Get(), "leather.model");
             EXPECT_EQ(part->ModelVariant, 3);
             EXPECT_STREQ(part->ModelFile.Get(), "models/legs.mdl");
             // The entries are used below without a null test, so the count has to be certain
             // first.
             ASSERT_EQ(part->AttachedFx.Count(), 2);
             const CDataSheet_FXAttached* foot = part->AttachedFx.GetAt(0);
             EXPECT_EQ(foot->GetSheetClassId(), 9);
             ExpectRef<CDataSheet_FX>(foot->Fx.Get(), "Glow.fx");
             EXPECT_STREQ(foot->Bone.Get(), "bone_foot");
             EXPECT_FALSE(part->AttachedFx.GetAt(1)->Fx);
             EXPECT_STREQ(part->AttachedFx.GetAt(1)->Bone.Get(), "bone_knee");
             ASSERT_EQ(part->SkinTextures.Count(), 2);
             EXPECT_EQ(part->SkinTextures.Capacity(), 256);
             const CDataSheet_DLTexture* red = part->SkinTextures.GetAt(0);
             EXPECT_EQ(red->GetSheetClassId(), 8);
             ExpectTexts(red->DiffuseTextures, {"red_d0", "red_d1"});
             ExpectTexts(red->SpecularTextures, {"red_s0"});
             ExpectTexts(red->NormalTextures, {"red_n0", "red_n1", "red_n2"});
             const CDataSheet_DLTexture* blue = part->SkinTextures.GetAt(1);
             ExpectTexts(blue->DiffuseTextures, {});
             ExpectTexts(blue->SpecularTextures, {});
             ExpectTexts(blue->NormalTextures, {"blue_n0"});
         }},
        {"Fire.dungeonlordupgrade",
         [&]
         {
             auto* upgrade = Get<CDataSheet_DungeonLordUpgrade>("Fire.dungeonlordupgrade");
             ASSERT_NE(upgrade, nullptr);
             EXPECT_EQ(upgrade->GetSheetClassId(), 11);
             EXPECT_STREQ(upgrade->Name.Get(), "upgrade.fire");
             EXPECT_STREQ(upgrade->Description.Get(), "upgrade.fire.desc");
             EXPECT_STREQ(upgrade->Image.Get(), "fire_img");
             ASSERT_EQ(upgrade->Parts.Count(), 1);
             ExpectRef<CDataSheet_DungeonLordPart>(upgrade->Parts.GetAt(0), "Legs.dungeonlordpart");
             ExpectRef<CDataSheet_Skill>(upgrade->Skill.Get(), "bite.skill");
             ExpectRef<CDataSheet_Spell>(upgrade->Spell.Get(), "fireball.spell");
             ExpectRef<CDataSheet_Weapon>(upgrade->Weapon.Get(), "axe.weapon");
             // From here the references run on through the imp to Minus.dungeonlord and from there
             // to Legs.dungeonlordpart, so renaming one of these records breaks checks in several
             // sheets.
             ExpectRef<CDataSheet_Character>(upgrade->Character.Get(), "Imp.character");
             EXPECT_EQ(upgrade->UpgradeKind, 7);
             EXPECT_EQ(upgrade->UpgradeGroup, 4);
             ASSERT_EQ(upgrade->AvatarLevels.Count(), 2);
             const CDataSheet_AvatarLevel* first = upgrade->AvatarLevels.GetAt(0);
             const CDataSheet_AvatarLevel* second = upgrade->AvatarLevels.GetAt(1);
             EXPECT_EQ(first->GetSheetClassId(), 10);
             EXPECT_EQ(first->Health, 500);
             EXPECT_EQ(first->Damage, 20);
             EXPECT_EQ(first->Armor, 10);
             EXPECT_EQ(second->Health, 600);
             EXPECT_EQ(second->Damage, 24);
             EXPECT_EQ(second->Armor, 12);
         }},
        {"Minus.dungeonlord",
         [&]
         {
             auto* lord = Get<CDataSheet_DungeonLord>("Minus.dungeonlord");
             ASSERT_NE(lord, nullptr);
             EXPECT_EQ(lord->GetSheetClassId(), 13);
             EXPECT_STREQ(lord->Text1.Get(), "lord text");
             ASSERT_EQ(lord->Parts.Count(), 2);
             ExpectRef<CDataSheet_DungeonLordPart>(lord->Parts.GetAt(0), "Legs.dungeonlordpart");
             // As with the skills, the part without a record stays in the list as a null and the
             // part before it keeps index 0.
             EXPECT_EQ(lord->Parts.GetAt(1), nullptr);
             EXPECT_EQ(lord->Integer1, -5);
         }},
        {"dungeon-lord colours",
         [&]
         {
             auto* red = Get<CDataSheet_DungeonLordColor>("Red.dungeonlordcolor");
             auto* gold = Get<CDataSheet_DungeonLordColor>("Gold.dungeonlordcolor");
             ASSERT_NE(red, nullptr);
             ASSERT_NE(gold, nullptr);
             EXPECT_EQ(red->GetSheetClassId(), 57);
             EXPECT_STREQ(red->Name.Get(), "color.red.name");
             EXPECT_STREQ(red->Image.Get(), "red_img");
             EXPECT_TRUE(red->Hidden);
             EXPECT_STREQ(gold->Name.Get(), "color.gold.name");
             // The 2 reads as false while the 1 of the red sheet reads as true, so the flag is a
             // test for 1. A reader changed to accept any nonzero value would fail here.
             EXPECT_FALSE(gold->Hidden); // stored as 2
         }},
    });
    // These look for single classes and not for any short record, because sheets such as Glow.fx
    // are written with a class id and nothing else. A value left out of the imp, part or upgrade
    // record is what they are there to catch.
    EXPECT_FALSE(m_log.Contains("(class id 15) is shorter"));
    EXPECT_FALSE(m_log.Contains("(class id 12) is shorter"));
    EXPECT_FALSE(m_log.Contains("(class id 11) is shorter"));
}
} // namespace
