// Weapons, models, skills, spells and effects: every field of records written field by field
// reads back through the manager, with damage tables, animations, attacks and references.
#include <gtest/gtest.h>

#include "Common/Assert.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_Attack.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_DamageStats.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Database/Sheets/DataSheet_WeaponSounds.h"
#include "Support/AssertCapture.h"

using namespace Gnar;
using SheetTest::CRecord;

namespace
{
// The axe record carries 300 damage entries against a capacity of 256, so 300 - 256 = 44 entries
// are dropped on reading and the weapon check expects exactly that many asserts.
constexpr int kStoredDamage = 300; // more than the weapon's table of 256 holds

// Writes a table of texts as a count followed by each name. The same layout serves plain texts,
// such as bone names, and references, which are stored as sheet names. An empty list writes only
// the count 0. Returning the record lets the caller go on chaining.
CRecord& EquipmentNames(CRecord& record, const std::vector<std::string>& names)
{
    record.Int(static_cast<int32_t>(names.size()));
    for (const std::string& name : names)
        record.Text(name);
    return record;
}

// Nothing in a record labels its fields, so the order of the calls here is the order in which the
// sheet classes read them. A value added, removed or swapped shifts every field after it, and the
// matching check below has to change with it.
std::vector<SheetTool::SheetRecord> EquipmentSheets()
{
    CRecord axe(SheetClass_Weapon);
    axe.Text("axe text").Text("weapon.axe").Text("axe_img");
    // Each entry is a present flag, a kind and a value. Kinds cycle through 1, 2, 3 and values
    // rise from 100, so entry 4 holds kind 2 and value 104 and a slip by one entry shows in both
    // fields.
    axe.Int(kStoredDamage);
    for (int i = 0; i < kStoredDamage; ++i)
        axe.Int(1).Int(1 + i % 3).Int(100 + i);
    // These values follow the overfull damage table on purpose: they read back correctly only if
    // the reader also consumes the entries it drops.
    axe.Int(-3).Float(1.25f).Float(150.5f);
    // No record named gone.character is returned below, so this name stands for a reference that
    // cannot be resolved.
    EquipmentNames(axe, {"Imp.character", "gone.character"});
    axe.Text("models/axe.mdl");
    EquipmentNames(axe, {"weapon_01", "hand_l"});
    EquipmentNames(axe, {"cleave.skill"});
    // The effect reference and its bone name come first, then the three offsets with a negative
    // one in the middle, then the bone value. All four integers differ, so an exchange of two
    // fields is noticed.
    axe.Text("Glow.fx").Text("NO_BONE").Int(1).Int(-2).Int(3).Int(4);
    // The second sound reference has an empty name, which must read back as no reference at all.
    axe.Text("Axe.weaponsounds").Text("");

    CRecord plate(SheetClass_Model);
    plate.Text("plate text").Text("model.plate").Text("plate_img");
    // The count of 3 includes the absent entry, which consists of its 0 flag alone. The kept
    // entries are kind 2 with value 40 and kind 3 with value 15.
    plate.Int(3).Int(1).Int(2).Int(40).Int(0).Int(1).Int(3).Int(15); // the absent entry takes no slot
    plate.Int(8);
    EquipmentNames(plate, {"Imp.character"});
    plate.Text("models/plate.mdl").Text("anims/plate");
    // An animation entry is a present flag, a name and a file. The attack table below has the same
    // shape, with the attack's name and then its script.
    plate.Int(2).Int(1).Text("walk").Text("plate_walk.anim").Int(1).Text("idle").Text("plate_idle.anim");
    plate.Float(2.5f);
    plate.Int(2).Int(1).Text("Attack").Text("AttackHeavy").Int(1).Text("Charge").Text("AttackCharge");
    // The model's effect reference is left empty while its bone and offsets are filled. Unlike the
    // weapon, the model stores no integer after the three offsets: the skill table follows
    // directly.
    plate.Text("").Text("bone_chest").Int(7).Int(8).Int(9);
    // The second skill has an empty name. It counts towards the table's size and reads back as a
    // null slot.
    EquipmentNames(plate, {"cleave.skill", ""});

    CRecord cleave(SheetClass_Skill);
    // The last two integers are the flags OnSelf and NoTarget. Writing 1 and 2 tells a test for
    // exactly 1 apart from a test for any value other than zero.
    cleave.Text("Cleave").Text("skill.cleave").Int(19).Int(350).Int(12).Int(1).Int(2).Text("cleave_img");
    cleave.Text("Glow.fx").Int(-4).Text("EffectCleave").Int(11).Int(22).Int(33);

    CRecord fireball(SheetClass_Spell);
    fireball.Text("spell.fireball").Int(3).Int(250).Float(12.5f).Text("CastFireball");
    // The first 3 is the count of the value table, holding 5, -6 and 7. The final 0 is the cast
    // limit, which comes after both image names.
    fireball.Int(3).Int(5).Int(-6).Int(7).Text("fireball_img").Text("fireball_wheel").Int(0);

    // References are resolved by these names, so they must match the texts written above letter
    // for letter. The character is written without any field, as it only has to exist as a target.
    // The three zeros of the weapon sounds are an empty table, an absent main sound and a second
    // empty table.
    return {
        axe.As("Axe.weapon"),
        plate.As("Plate.model"),
        cleave.As("cleave.skill"),
        fireball.As("Fireball.spell"),
        CRecord(SheetClass_FX).Text("Glow").Text("fx/glow.fx").As("Glow.fx"),
        CRecord(SheetClass_Character).As("Imp.character"),
        CRecord(SheetClass_WeaponSounds).Int(0).Int(0).Int(0).As("Axe.weaponsounds"),
    };
}

class EquipmentSheetsTest : public SheetTest::CSheetClassTest
{
protected:
    // Checks that a reference leads to the very object the manager returns for the name, not to an
    // equal copy. The null check comes first because a failed lookup would otherwise compare null
    // with null and pass. Its ASSERT leaves only this helper, and the calling check continues.
    template <typename T> void ExpectRef(CDataSheet* sheet, const char* name)
    {
        ASSERT_NE(sheet, nullptr) << name;
        EXPECT_EQ(sheet, Get<T>(name));
    }
};

TEST_F(EquipmentSheetsTest, EveryFieldReadsBackInItsPlace)
{
    Load(EquipmentSheets());
    // The capture starts after Load, so the expected count relies on the damage table being filled
    // when the weapon is fetched. It is shared by all the checks, and an assert raised before the
    // weapon counts its own would raise the total.
    Common::CAssertCapture asserts;
    RunChecks({
        {"Axe.weapon",
         [&]
         {
             auto* axe = Get<CDataSheet_Weapon>("Axe.weapon");
             ASSERT_NE(axe, nullptr);
             EXPECT_EQ(axe->GetSheetClassId(), 2);
             EXPECT_STREQ(axe->Text1.Get(), "axe text");
             EXPECT_STREQ(axe->Name.Get(), "weapon.axe");
             EXPECT_STREQ(axe->Image.Get(), "axe_img");
             // The first 256 damage entries are kept, each dropped one asserted.
             ASSERT_EQ(axe->DamageStats.Count(), 256);
             EXPECT_EQ(asserts.Count(), static_cast<size_t>(kStoredDamage - 256));
             // Entries 0 to 2 cover one full cycle of kinds, and 255 is the last slot that fits:
             // kind 1 + 255 % 3 = 1, value 100 + 255 = 355.
             for (int i : {0, 1, 2, 255})
             {
                 const CDataSheet_DamageStats* damage = axe->DamageStats.GetAt(i);
                 EXPECT_EQ(damage->GetSheetClassId(), 1);
                 EXPECT_EQ(damage->Kind, 1 + i % 3) << i;
                 EXPECT_EQ(damage->Value, 100 + i) << i;
             }
             // Had reading stopped after 256 entries, this field would hold the present flag 1 of
             // entry 256 instead of -3.
             EXPECT_EQ(axe->Integer1, -3);
             EXPECT_EQ(axe->AttackPeriod, 1.25f);
             EXPECT_EQ(axe->Range, 150.5f);
             ASSERT_EQ(axe->Characters.Count(), 2);
             ExpectRef<CDataSheet_Character>(axe->Characters.GetAt(0), "Imp.character");
             // An unresolved reference keeps its slot as null, so later entries do not move up and
             // the count still matches the record.
             EXPECT_EQ(axe->Characters.GetAt(1), nullptr);
             EXPECT_STREQ(axe->ModelFile.Get(), "models/axe.mdl");
             EXPECT_EQ(axe->AttachBones.Capacity(), 128);
             ASSERT_EQ(axe->AttachBones.Count(), 2);
             EXPECT_STREQ(axe->AttachBones.GetAt(0), "weapon_01");
             EXPECT_STREQ(axe->AttachBones.GetAt(1), "hand_l");
             ASSERT_EQ(axe->Skills.Count(), 1);
             ExpectRef<CDataSheet_Skill>(axe->Skills.GetAt(0), "cleave.skill");
             ExpectRef<CDataSheet_FX>(axe->Fx.Get(), "Glow.fx");
             EXPECT_STREQ(axe->FxBone.Get(), "NO_BONE");
             EXPECT_EQ(axe->FxOffsetX, 1);
             EXPECT_EQ(axe->FxOffsetY, -2);
             EXPECT_EQ(axe->FxOffsetZ, 3);
             EXPECT_EQ(axe->FxBoneValue, 4);
             ExpectRef<CDataSheet_WeaponSounds>(axe->Sounds.Get(), "Axe.weaponsounds");
             EXPECT_FALSE(axe->AltSounds);
         }},
        {"Plate.model",
         [&]
         {
             auto* plate = Get<CDataSheet_Model>("Plate.model");
             ASSERT_NE(plate, nullptr);
             EXPECT_EQ(plate->GetSheetClassId(), 5);
             EXPECT_STREQ(plate->Text1.Get(), "plate text");
             EXPECT_STREQ(plate->Name.Get(), "model.plate");
             EXPECT_STREQ(plate->Image.Get(), "plate_img");
             // Three entries are stored and two are kept. The entry behind the absent one moves up
             // to index 1.
             ASSERT_EQ(plate->DamageStats.Count(), 2);
             EXPECT_EQ(plate->DamageStats.GetAt(0)->Kind, 2);
             EXPECT_EQ(plate->DamageStats.GetAt(0)->Value, 40);
             EXPECT_EQ(plate->DamageStats.GetAt(1)->Kind, 3);
             EXPECT_EQ(plate->DamageStats.GetAt(1)->Value, 15);
             EXPECT_EQ(plate->Integer1, 8);
             ASSERT_EQ(plate->Characters.Count(), 1);
             ExpectRef<CDataSheet_Character>(plate->Characters.GetAt(0), "Imp.character");
             EXPECT_STREQ(plate->ModelFile.Get(), "models/plate.mdl");
             EXPECT_STREQ(plate->AnimationSet.Get(), "anims/plate");
             ASSERT_EQ(plate->Animations.Count(), 2);
             EXPECT_EQ(plate->Animations.GetAt(0)->GetSheetClassId(), 4);
             EXPECT_STREQ(plate->Animations.GetAt(0)->Name.Get(), "walk");
             EXPECT_STREQ(plate->Animations.GetAt(0)->File.Get(), "plate_walk.anim");
             EXPECT_STREQ(plate->Animations.GetAt(1)->Name.Get(), "idle");
             EXPECT_STREQ(plate->Animations.GetAt(1)->File.Get(), "plate_idle.anim");
             EXPECT_EQ(plate->AnimationSpeed, 2.5f);
             ASSERT_EQ(plate->Attacks.Count(), 2);
             EXPECT_EQ(plate->Attacks.GetAt(0)->GetSheetClassId(), 3);
             // The script is looked up by the attack's name. A name that is not in the table, and
             // a null name, both yield AttackDefault rather than null, so those two cases are
             // checked beside the two stored attacks.
             EXPECT_STREQ(plate->GetCombatScript("Attack"), "AttackHeavy");
             EXPECT_STREQ(plate->GetCombatScript("Charge"), "AttackCharge");
             EXPECT_STREQ(plate->GetCombatScript("Kick"), "AttackDefault");
             EXPECT_STREQ(plate->GetCombatScript(nullptr), "AttackDefault");
             // An empty effect name leaves the reference unset without disturbing the bone and
             // offsets stored behind it.
             EXPECT_FALSE(plate->Fx);
             EXPECT_STREQ(plate->FxBone.Get(), "bone_chest");
             EXPECT_EQ(plate->FxOffsetX, 7);
             EXPECT_EQ(plate->FxOffsetY, 8);
             EXPECT_EQ(plate->FxOffsetZ, 9);
             ASSERT_EQ(plate->Skills.Count(), 2);
             ExpectRef<CDataSheet_Skill>(plate->Skills.GetAt(0), "cleave.skill");
             // A table of references keeps a null slot for an empty name, in contrast to the
             // damage table, where an absent entry leaves no slot.
             EXPECT_EQ(plate->Skills.GetAt(1), nullptr);
         }},
        {"cleave.skill",
         [&]
         {
             auto* skill = Get<CDataSheet_Skill>("cleave.skill");
             ASSERT_NE(skill, nullptr);
             EXPECT_EQ(skill->GetSheetClassId(), 7);
             EXPECT_STREQ(skill->ScriptName.Get(), "Cleave");
             EXPECT_STREQ(skill->Name.Get(), "skill.cleave");
             EXPECT_EQ(skill->Trigger, 19);
             EXPECT_EQ(skill->Radius, 350);
             EXPECT_EQ(skill->Cooldown, 12);
             EXPECT_TRUE(skill->OnSelf);
             EXPECT_FALSE(skill->NoTarget); // stored as 2
             EXPECT_STREQ(skill->Image.Get(), "cleave_img");
             ExpectRef<CDataSheet_FX>(skill->Fx.Get(), "Glow.fx");
             EXPECT_EQ(skill->Integer4, -4);
             EXPECT_STREQ(skill->EffectFunction.Get(), "EffectCleave");
             EXPECT_EQ(skill->EffectParam1, 11);
             EXPECT_EQ(skill->EffectParam2, 22);
             EXPECT_EQ(skill->EffectParam3, 33);
         }},
        {"Fireball.spell",
         [&]
         {
             auto* spell = Get<CDataSheet_Spell>("Fireball.spell");
             ASSERT_NE(spell, nullptr);
             EXPECT_EQ(spell->GetSheetClassId(), 6);
             EXPECT_STREQ(spell->Name.Get(), "spell.fireball");
             EXPECT_EQ(spell->SpellKind, 3);
             EXPECT_EQ(spell->ManaCost, 250);
             EXPECT_EQ(spell->Cooldown, 12.5f);
             EXPECT_STREQ(spell->CastFunction.Get(), "CastFireball");
             EXPECT_EQ(spell->Values.Capacity(), 128);
             ASSERT_EQ(spell->Values.Count(), 3);
             EXPECT_EQ(spell->Values.GetAt(0), 5);
             EXPECT_EQ(spell->Values.GetAt(1), -6);
             EXPECT_EQ(spell->Values.GetAt(2), 7);
             EXPECT_STREQ(spell->Image.Get(), "fireball_img");
             EXPECT_STREQ(spell->WheelImage.Get(), "fireball_wheel");
             EXPECT_EQ(spell->CastLimit, 0);
         }},
        {"Glow.fx",
         [&]
         {
             auto* fx = Get<CDataSheet_FX>("Glow.fx");
             ASSERT_NE(fx, nullptr);
             EXPECT_EQ(fx->GetSheetClassId(), 55);
             EXPECT_STREQ(fx->Name.Get(), "Glow");
             EXPECT_STREQ(fx->File.Get(), "fx/glow.fx");
         }},
    });
    // A record that ends before its class has read all its fields is logged with its class id.
    // Testing the ids of the weapon, model, skill and spell shows that each of these layouts was
    // written in full, while a message about another class, such as the character without fields,
    // does not matter here.
    EXPECT_FALSE(m_log.Contains("(class id 2) is shorter"));
    EXPECT_FALSE(m_log.Contains("(class id 5) is shorter"));
    EXPECT_FALSE(m_log.Contains("(class id 7) is shorter"));
    EXPECT_FALSE(m_log.Contains("(class id 6) is shorter"));
}
} // namespace
