// Sounds, cameras, skin effects, menu scenes, ambient-occlusion and cloud settings, shaders
// and credits: every field of records written field by field reads back through the manager.
#include <gtest/gtest.h>

#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Camera.h"
#include "Src/Database/Sheets/DataSheet_Clouds.h"
#include "Src/Database/Sheets/DataSheet_CreditGroup.h"
#include "Src/Database/Sheets/DataSheet_CreditItem.h"
#include "Src/Database/Sheets/DataSheet_Credits.h"
#include "Src/Database/Sheets/DataSheet_MenuScene.h"
#include "Src/Database/Sheets/DataSheet_SSAO.h"
#include "Src/Database/Sheets/DataSheet_Shader.h"
#include "Src/Database/Sheets/DataSheet_SkinEffectData.h"
#include "Src/Database/Sheets/DataSheet_SkinEffects.h"
#include "Src/Database/Sheets/DataSheet_Sound.h"
#include "Src/Database/Sheets/DataSheet_SoundGroup.h"
#include "Src/Database/Sheets/DataSheet_WeaponSounds.h"

using namespace Gnar;
using SheetTest::CRecord;

namespace
{
// Expected values of one sound. The same constants are used to write the records and to check
// them, so a value is stated once.
struct SoundValues
{
    const char* name;
    const char* file;
    int32_t loopStart;
    int32_t loopEnd;
};

// Writes the four fields without a present flag. The caller writes the flag first, because the
// main sound of a weapon and the entries of a table both use this layout.
CRecord& Sound(CRecord& record, const SoundValues& sound)
{
    return record.Text(sound.name).Text(sound.file).Int(sound.loopStart).Int(sound.loopEnd);
}

// A table of sounds, each with its present flag.
CRecord& Sounds(CRecord& record, const std::vector<SoundValues>& sounds)
{
    // The count comes before the entries, so an empty list is the single integer 0 and whatever
    // follows it is read next.
    record.Int(static_cast<int32_t>(sounds.size()));
    for (const SoundValues& sound : sounds)
        Sound(record.Int(1), sound);
    return record;
}

const SoundValues kClick = {"ui_click", "sounds/ui/click.wav", 0, 0};
// Both loop points are set and differ from each other, so reading them in the wrong order is
// noticed. Sounds with zeros in both could not show that.
const SoundValues kMusic = {"menu_music", "sounds/music/menu.ogg", 1500, 92000};
const SoundValues kHit = {"sword_hit", "sounds/sword_hit.wav", 0, 0};
const SoundValues kCritical = {"sword_crit", "sounds/sword_crit.wav", 10, 20};
const SoundValues kSwing1 = {"sword_swing1", "sounds/swing1.wav", 0, 0};
const SoundValues kSwing2 = {"sword_swing2", "sounds/swing2.wav", 3, 4};
const SoundValues kArrow = {"arrow", "sounds/arrow.wav", 0, 0};

// One line of the credits: its text and the style number stored with it.
struct CreditValues
{
    const char* text;
    int32_t style;
};
// The reading test has the sizes written out, two groups of three items each, so changing the
// shape of this table means changing its loops and counts too.
const std::vector<std::vector<CreditValues>> kCredits = {
    {{"Vorlund", 1}, {"Design", 2}, {"A. Designer", 3}},
    {{"Thanks", 2}, {"Everyone", 4}, {"The end", 5}},
};

// Every record is written in the reading order of its class, with tables as a count and entries
// that begin with a present flag. Tables of references are the exception: they hold names only.
std::vector<SheetTool::SheetRecord> PresentationSheets()
{
    CRecord group(SheetClass_SoundGroup);
    Sounds(group, {kClick, kMusic});
    // The middle name has no record, which puts an unresolved reference between two good ones and
    // shows whether the third stays in its place.
    group.Int(3).Text("sword.weaponsounds").Text("gone.weaponsounds").Text("bow.weaponsounds");

    CRecord sword(SheetClass_WeaponSounds);
    // A weapon's sounds are a table, then one optional main sound with its own flag, then a second
    // table. Here all three parts are filled, each with different sounds, so none can be taken for
    // another.
    Sounds(sword, {kHit});
    Sound(sword.Int(1), kCritical);
    Sounds(sword, {kSwing1, kSwing2});

    CRecord bow(SheetClass_WeaponSounds);
    // The first table is empty as well, so this record holds a sound only in its last part, the
    // opposite of the sword's full one.
    Sounds(bow, {});
    bow.Int(0); // no main sound: the second table follows at once
    Sounds(bow, {kArrow});

    CRecord camera(SheetClass_Camera);
    // Seven numbers, in order: minimum and maximum distance, start height, pitch, minimum and
    // maximum pitch, scroll speed. All differ, so an exchange of two shows.
    camera.Float(300).Float(2500).Float(1200).Float(55).Float(20).Float(85).Float(1.5f);

    CRecord effects(SheetClass_SkinEffects);
    effects.Int(3);
    for (int i = 0; i < 3; ++i)
    {
        // Each effect is a present flag, a name and eight numbers of the form i * 10 + k + 0.5.
        // Effect 2 runs from 20.5 to 27.5, so a number shows both its effect and its place in it.
        effects.Int(1).Text("skin_effect_" + std::to_string(i));
        for (int k = 0; k < 8; ++k)
            effects.Float(static_cast<float>(i * 10 + k) + 0.5f);
    }

    CRecord credits(SheetClass_Credits);
    // Two levels of tables: the number of groups, then for each group a flag and its number of
    // items, then for each item a flag, its text and its style.
    credits.Int(static_cast<int32_t>(kCredits.size()));
    for (const auto& items : kCredits)
    {
        credits.Int(1).Int(static_cast<int32_t>(items.size()));
        for (const CreditValues& item : items)
            credits.Int(1).Text(item.text).Int(item.style);
    }

    // The names given here are the ones the checks ask for, and some of them must equal the
    // kSheetName constants of their classes. The second camera is given only two of its seven
    // numbers. The SSAO and cloud records have the same content and differ only in their class.
    return {
        group.As("UI.soundgroup"),
        sword.As("sword.weaponsounds"),
        bow.As("bow.weaponsounds"),
        camera.As("camera_play.camera"),
        CRecord(SheetClass_Camera).Float(100).Float(200).As("short.camera"),
        effects.As("SkinEffects.skineffects"),
        CRecord(SheetClass_MenuScene)
            .Text("menu/main_scene")
            .Float(255)
            .Float(128)
            .Float(0)
            .As("MainMenuScene.menuscene"),
        CRecord(SheetClass_SSAO).Text("noise").As("SSAO.ssao"),
        CRecord(SheetClass_Clouds).Text("noise").As("Clouds.clouds"),
        CRecord(SheetClass_Shader).Text("Cloud").Text("second").Text("USE_FOG=1").As("Cloud.shader"),
        credits.As("Credits.credits"),
    };
}

// Compares one sound with its expected values, for table entries and for the main sound alike. The
// pointer is checked before any field is read, and the trace adds the sound's name to later
// failures.
void ExpectSound(const CDataSheet_Sound* sound, const SoundValues& expected)
{
    ASSERT_NE(sound, nullptr);
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(sound->GetSheetClassId(), 18);
    // The sheet name of an embedded sound is empty. Its own Name is a separate field read from the
    // record.
    EXPECT_STREQ(sound->GetName(), "");
    EXPECT_STREQ(sound->Name.Get(), expected.name);
    EXPECT_STREQ(sound->File.Get(), expected.file);
    EXPECT_EQ(sound->LoopStart, expected.loopStart);
    EXPECT_EQ(sound->LoopEnd, expected.loopEnd);
}

// Checks capacity and count before going through the entries. A wrong count ends the helper, so
// the loop does not index past the table. With nothing expected, the loop is skipped and the table
// must simply be empty.
void ExpectSounds(const TSheetRecords<CDataSheet_Sound>& table, const std::vector<SoundValues>& expected)
{
    EXPECT_EQ(table.Capacity(), 256);
    ASSERT_EQ(table.Count(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectSound(table.GetAt(static_cast<int>(i)), expected[i]);
}

class PresentationSheetsTest : public SheetTest::CSheetClassTest
{
};

TEST_F(PresentationSheetsTest, EveryFieldReadsBackInItsPlace)
{
    // All the records are loaded once and shared by the checks, each of which fetches its sheets
    // by name.
    Load(PresentationSheets());
    RunChecks({
        {"UI.soundgroup",
         [&]
         {
             auto* group = Get<CDataSheet_SoundGroup>("UI.soundgroup");
             ASSERT_NE(group, nullptr);
             EXPECT_EQ(group->GetSheetClassId(), 20);
             ExpectSounds(group->Sounds, {kClick, kMusic});
             ASSERT_EQ(group->WeaponSounds.Count(), 3);
             EXPECT_EQ(group->WeaponSounds.Capacity(), 512);
             EXPECT_EQ(group->WeaponSounds.GetAt(0), Get<CDataSheet_WeaponSounds>("sword.weaponsounds"));
             // The comparison above would also hold if both sides were null, so the reference is
             // checked against null separately. The third entry is treated the same way.
             EXPECT_NE(group->WeaponSounds.GetAt(0), nullptr);
             // The missing sheet leaves null at index 1, and the bow's sounds stay at index 2.
             EXPECT_EQ(group->WeaponSounds.GetAt(1), nullptr);
             EXPECT_EQ(group->WeaponSounds.GetAt(2), Get<CDataSheet_WeaponSounds>("bow.weaponsounds"));
             EXPECT_NE(group->WeaponSounds.GetAt(2), nullptr);
         }},
        {"sword.weaponsounds",
         [&]
         {
             auto* sounds = Get<CDataSheet_WeaponSounds>("sword.weaponsounds");
             ASSERT_NE(sounds, nullptr);
             EXPECT_EQ(sounds->GetSheetClassId(), 19);
             ExpectSounds(sounds->Sounds, {kHit});
             // The main sound is a member of the sheet and not a pointer, so its address is passed
             // to the shared helper.
             ExpectSound(&sounds->MainSound, kCritical);
             ExpectSounds(sounds->Sounds2, {kSwing1, kSwing2});
         }},
        {"bow.weaponsounds",
         [&]
         {
             auto* sounds = Get<CDataSheet_WeaponSounds>("bow.weaponsounds");
             ASSERT_NE(sounds, nullptr);
             ExpectSounds(sounds->Sounds, {});
             // With no main sound stored, the member still exists with its class id, while its
             // texts stay null and its loop end stays 0. Users of the class have to look at the
             // fields, as there is no pointer to test.
             EXPECT_EQ(sounds->MainSound.GetSheetClassId(), 18);
             EXPECT_TRUE(sounds->MainSound.Name.IsNull());
             EXPECT_TRUE(sounds->MainSound.File.IsNull());
             EXPECT_EQ(sounds->MainSound.LoopEnd, 0);
             ExpectSounds(sounds->Sounds2, {kArrow});
         }},
        {"camera_play.camera",
         [&]
         {
             auto* camera = Get<CDataSheet_Camera>("camera_play.camera");
             ASSERT_NE(camera, nullptr);
             EXPECT_EQ(camera->GetSheetClassId(), 17);
             EXPECT_EQ(camera->MinDistance, 300.0f);
             EXPECT_EQ(camera->MaxDistance, 2500.0f);
             EXPECT_EQ(camera->StartHeight, 1200.0f);
             EXPECT_EQ(camera->Pitch, 55.0f);
             EXPECT_EQ(camera->MinPitch, 20.0f);
             EXPECT_EQ(camera->MaxPitch, 85.0f);
             EXPECT_EQ(camera->ScrollSpeed, 1.5f);
         }},
        {"short.camera", // a record cut short keeps the defaults of what it lacks
         [&]
         {
             auto* camera = Get<CDataSheet_Camera>("short.camera");
             ASSERT_NE(camera, nullptr);
             EXPECT_EQ(camera->MinDistance, 100.0f);
             EXPECT_EQ(camera->MaxDistance, 200.0f);
             // The record ends after two numbers. The fields it lacks stay at 0, the sheet is
             // still returned, and the lack is reported in the log with the camera's class id.
             EXPECT_EQ(camera->StartHeight, 0.0f);
             EXPECT_EQ(camera->ScrollSpeed, 0.0f);
             EXPECT_TRUE(m_log.Contains("(class id 17) is shorter than its fields"));
         }},
        {"SkinEffects.skineffects",
         [&]
         {
             auto* effects = Get<CDataSheet_SkinEffects>(CDataSheet_SkinEffects::kSheetName);
             ASSERT_NE(effects, nullptr);
             EXPECT_EQ(effects->GetSheetClassId(), 62);
             EXPECT_EQ(effects->Effects.Capacity(), 256);
             ASSERT_EQ(effects->Effects.Count(), 3);
             for (int i = 0; i < 3; ++i)
             {
                 const CDataSheet_SkinEffectData* effect = effects->Effects.GetAt(i);
                 ASSERT_NE(effect, nullptr);
                 EXPECT_EQ(effect->GetSheetClassId(), 61);
                 // The right side is a std::string, so this compares the characters and not the
                 // pointers.
                 EXPECT_EQ(effect->Name.Get(), "skin_effect_" + std::to_string(i));
                 // The eight stored numbers are split over two arrays of four. For effect 1 the
                 // first array holds 10.5 to 13.5 and the second 14.5 to 17.5, hence the k + 4 in
                 // the second comparison.
                 for (int k = 0; k < 4; ++k)
                 {
                     EXPECT_EQ(effect->EffectParams1[k], static_cast<float>(i * 10 + k) + 0.5f) << i << k;
                     EXPECT_EQ(effect->EffectParams2[k], static_cast<float>(i * 10 + k + 4) + 0.5f) << i << k;
                 }
             }
         }},
        {"MainMenuScene.menuscene",
         [&]
         {
             auto* scene = Get<CDataSheet_MenuScene>("MainMenuScene.menuscene");
             ASSERT_NE(scene, nullptr);
             EXPECT_EQ(scene->GetSheetClassId(), 63);
             EXPECT_STREQ(scene->SceneFile.Get(), "menu/main_scene");
             EXPECT_EQ(scene->LightRed, 255.0f);
             EXPECT_EQ(scene->LightGreen, 128.0f);
             EXPECT_EQ(scene->LightBlue, 0.0f);
         }},
        {"SSAO.ssao and Clouds.clouds", // one layout, two classes
         [&]
         {
             auto* ssao = Get<CDataSheet_SSAO>(CDataSheet_SSAO::kSheetName);
             auto* clouds = Get<CDataSheet_Clouds>(CDataSheet_Clouds::kSheetName);
             ASSERT_NE(ssao, nullptr);
             ASSERT_NE(clouds, nullptr);
             EXPECT_EQ(ssao->GetSheetClassId(), 64);
             EXPECT_EQ(clouds->GetSheetClassId(), 65);
             EXPECT_STREQ(ssao->Texture.Get(), "noise");
             EXPECT_STREQ(clouds->Texture.Get(), "noise");
             // The class is part of the lookup: asking for an existing sheet as another class
             // gives null, even though both classes have the same fields and the record would read
             // without trouble.
             EXPECT_EQ(Get<CDataSheet_Clouds>("SSAO.ssao"), nullptr);
         }},
        {"Cloud.shader",
         [&]
         {
             auto* shader = Get<CDataSheet_Shader>("Cloud.shader");
             ASSERT_NE(shader, nullptr);
             EXPECT_EQ(shader->GetSheetClassId(), 70);
             // Three texts in a row, each different, so that their order is what this check is
             // about.
             EXPECT_STREQ(shader->EffectName.Get(), "Cloud");
             EXPECT_STREQ(shader->Text2.Get(), "second");
             EXPECT_STREQ(shader->Defines.Get(), "USE_FOG=1");
         }},
        {"Credits.credits",
         [&]
         {
             auto* credits = Get<CDataSheet_Credits>(CDataSheet_Credits::kSheetName);
             ASSERT_NE(credits, nullptr);
             EXPECT_EQ(credits->GetSheetClassId(), 73);
             EXPECT_EQ(credits->Groups.Capacity(), 256);
             ASSERT_EQ(credits->Groups.Count(), 2);
             // The groups and items are compared by index with the table that wrote them, so their
             // stored order must survive reading. The count checks before each loop keep the
             // indexing within both.
             for (int g = 0; g < 2; ++g)
             {
                 const CDataSheet_CreditGroup* group = credits->Groups.GetAt(g);
                 ASSERT_NE(group, nullptr);
                 EXPECT_EQ(group->GetSheetClassId(), 72);
                 EXPECT_EQ(group->Items.Capacity(), 256);
                 ASSERT_EQ(group->Items.Count(), 3);
                 for (int i = 0; i < 3; ++i)
                 {
                     const CDataSheet_CreditItem* item = group->Items.GetAt(i);
                     ASSERT_NE(item, nullptr);
                     EXPECT_EQ(item->GetSheetClassId(), 71);
                     EXPECT_STREQ(item->Text.Get(), kCredits[g][i].text);
                     EXPECT_EQ(item->Style, kCredits[g][i].style);
                 }
             }
         }},
    });
}
} // namespace
