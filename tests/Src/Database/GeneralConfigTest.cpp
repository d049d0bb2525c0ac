// The general configuration sheet: every field written by the sheet tool reads back through
// the manager, the sample data builds and loads, and the record rules of tables hold.
#include <gtest/gtest.h>

#include "Common/Assert.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/SheetTestFolder.h"
#include "Src/Database/Sheets/DataSheet_AvatarLevel.h"
#include "Src/Database/Sheets/DataSheet_CharacterCombo.h"
#include "Src/Database/Sheets/DataSheet_CharacterComboList.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Difficulty.h"
#include "Src/Database/Sheets/DataSheet_DungeonLevel.h"
#include "Src/Database/Sheets/DataSheet_MushMatConv.h"
#include "Src/Database/Sheets/DataSheet_TeamColor.h"
#include "Src/Database/Sheets/DataSheet_TreasureLevel.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "tools/sheets/SheetDatabases.h"

using namespace Gnar;

namespace
{
// Pairs a field's name in the source text with a pointer to the member it should land in. One list
// of such pairs then drives writing the source, checking the loaded sheet and checking a freshly
// constructed one.
struct IntField
{
    const char* name;
    int32_t CDataSheet_Config::*member;
};
struct NumberField
{
    const char* name;
    float CDataSheet_Config::*member;
};
struct TextField
{
    const char* name;
    CSheetText CDataSheet_Config::*member;
};

// Builds the name and the member pointer from one token, so the two cannot drift apart. The braces
// carry no type, which lets the same macro fill the number and text lists as well. A field put in
// a list of the wrong type does not compile.
#define INT_FIELD(name)                                                                                      \
    {                                                                                                        \
#name, &CDataSheet_Config::name                                                                      \
    }
// A field's position decides its test value, 100 + 7 * position counted from 1: BasePrecision gets
// 107 and TooltipDelay, the 24th, gets 268. The writing and reading loops both walk this array, so
// entries can be added or moved without touching either loop.
const IntField kIntFields[] = {
    INT_FIELD(BasePrecision),
    INT_FIELD(BaseCriticalChance),
    INT_FIELD(CriticalDamageMultiplier),
    INT_FIELD(TankAggroMultiplier),
    INT_FIELD(ExtraAttackRadius),
    INT_FIELD(MaxMana),
    INT_FIELD(MonsterLimitBase),
    INT_FIELD(ThresholdBase),
    INT_FIELD(Integer9),
    INT_FIELD(SquadXPFactor),
    INT_FIELD(Integer11),
    INT_FIELD(ThresholdCount),
    INT_FIELD(Integer13),
    INT_FIELD(LevelUpHealthPercent),
    INT_FIELD(StorehouseSpace),
    INT_FIELD(TreasureSpace),
    INT_FIELD(TrainingXP),
    INT_FIELD(MushPerMeal),
    INT_FIELD(HPPerMeal),
    INT_FIELD(OtherRoomsCraft),
    INT_FIELD(MonsterDenTreasureGain),
    INT_FIELD(SquadRepsPerMember),
    INT_FIELD(PrisonerDropQty),
    INT_FIELD(TooltipDelay),
};
// Values run from 1.25 for SpawnPoints to 16.25 for AgressMalusStart. A quarter is exact in binary
// floating point, so the test can compare with plain equality.
const NumberField kNumberFields[] = {
    INT_FIELD(SpawnPoints),      INT_FIELD(MonsterDenWaitTime),
    INT_FIELD(PrisonerTime),     INT_FIELD(Number4),
    INT_FIELD(Number5),          INT_FIELD(TransportTime),
    INT_FIELD(RaidRefreshTime),  INT_FIELD(AggressPerSecond),
    INT_FIELD(TrainLossAggress), INT_FIELD(ShockLossAggress),
    INT_FIELD(EatGainAggress),   INT_FIELD(PrisonerTrainAggress),
    INT_FIELD(Number13),         INT_FIELD(LevelUpAggress),
    INT_FIELD(AgressBonusStart), INT_FIELD(AgressMalusStart),
};
// Each text field gets the word "text" and its own name as its value, so a mix-up of two fields
// names both of them in the failure message.
const TextField kTextFields[] = {
    INT_FIELD(DiffuseSuffix), INT_FIELD(SpecularSuffix), INT_FIELD(NormalSuffix),
    INT_FIELD(Text4),         INT_FIELD(TrailSuffix),    INT_FIELD(SkinEffectSuffix),
    INT_FIELD(NoiseSuffix),   INT_FIELD(CloudSuffix),    INT_FIELD(SpecialTrailTexture),
    INT_FIELD(TrailTexture),  INT_FIELD(GameModelFile),
};
#undef INT_FIELD

// A source that gives every field of the configuration a value of its own.
std::string ConfigSource()
{
    std::string source = "sheet \"GeneralConfig.config\" Config {\n";
    int value = 1;
    // The counter rises once per field and must do so in the same way in the test that reads the
    // values back, which repeats this formula.
    for (const IntField& field : kIntFields)
        source += std::string(field.name) + " " + std::to_string(100 + 7 * value++) + "\n";
    value = 1;
    for (const NumberField& field : kNumberFields)
        source += std::string(field.name) + " " + std::to_string(value++) + ".25\n";
    for (const TextField& field : kTextFields)
        source += std::string(field.name) + " \"text " + field.name + "\"\n";
    // Tables are written out by hand to cover particular cases: an absent entry between two
    // present ones, tables with no entries, lists nested inside records, colour channels outside 0
    // to 255 and an empty text between two others. The last brace closes the sheet opened at the
    // top of this function.
    source += R"(
        AvatarXP [ 0 10 30 ]
        AvatarLevels [ { Health 11 Damage 12 Armor 13 } none { Health 21 Damage 22 Armor 23 } ]
        CharacterCombos [ { Lists [ { Characters [ ] } ] Skills [ ] } ]
        SquadSkills [ ]
        MonsterDenCharacters [ ]
        TreasureLevels [ { Treasure 500 Squads 1 } { Treasure 1500 Squads 2 } ]
        Spells [ ]
        DungeonLevels [ { Text1 "first" Reputation 40 NbHeroMin 1 NbHeroMax 3 RandLevel [ 4 5 6 ] MaxWorkersBonus 2 MaxTrapsBonus 1 } ]
        UnlockPrices [ 100 200 300 ]
        TeamColors [ { Name "grey" Red 128 Green 129 Blue 130 } { Name "odd" Red 511 Green -1 Blue 0 } ]
        DungeonLordColors [ ]
        BuildableRooms [ ]
        TrailTextures [ "cut" "" "blunt" ]
        Difficulties [ { Integer1 1 HealthBonus 10 DamageBonus 20 Integer4 4 } ]
        LoadingTexts [ "hint.one" ]
        MushMatConversions [ { Item 1 Cost 50 Gain 25 } ]
    })";
    return source;
}

class GeneralConfigTest : public ::testing::Test
{
protected:
    // Builds the databases of the sources with the sheet tool and starts the manager on them.
    void Build(const std::vector<SheetTool::SourceSheet>& sheets)
    {
        // Building yields two databases, a table of contents and the contents, and both have to be
        // in the folder before the manager is initialised.
        SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Default", sheets);
        // The first error is only streamed when the check fails, so front() is not called on an
        // empty list. A failure leaves this helper before anything is written or initialised, but
        // does not end the test that called it.
        ASSERT_TRUE(built.errors.empty()) << built.errors.front();
        m_folder.Write(*built.tableOfContents);
        m_folder.Write(*built.contents);
        m_manager.Init(&m_language);
    }
    void BuildSource(const std::string& source)
    {
        std::vector<SheetTool::SourceSheet> sheets;
        SheetTool::CSourceParser parser(source, "config.sheets");
        // A parse error stops here with the parser's message, and Build is not reached with a
        // partial list of sheets.
        ASSERT_TRUE(parser.ParseSheets(sheets)) << parser.Error();
        Build(sheets);
    }

    // Members are destroyed in reverse order. The manager therefore goes first, while the language
    // context whose address it was given and the folder still exist; keep this order when adding
    // members.
    SheetTest::CWorkFolder m_folder;
    LanguageContext m_language;
    DataSheetManager m_manager;
};

TEST_F(GeneralConfigTest, EveryFieldReadsBackAsWritten)
{
    BuildSource(ConfigSource());
    // Fetched through the class's own name constant here and through the literal name at the end
    // of the test, where both must give the same object.
    auto* config = GetSheet<CDataSheet_Config>(&m_manager, CDataSheet_Config::kSheetName);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetSheetClassId(), 68);
    EXPECT_STREQ(config->GetName(), "GeneralConfig.config");

    // Restarts the sequence used by ConfigSource, so the first field is expected to be 107, the
    // next 114 and so on.
    int value = 1;
    for (const IntField& field : kIntFields)
        EXPECT_EQ(config->*field.member, 100 + 7 * value++) << field.name;
    value = 1;
    // The expected number is rebuilt from the same counter: 1 gives 1.25, 2 gives 2.25, matching
    // the text written to the source.
    for (const NumberField& field : kNumberFields)
        EXPECT_EQ(config->*field.member, static_cast<float>(value++) + 0.25f) << field.name;
    for (const TextField& field : kTextFields)
        EXPECT_STREQ((config->*field.member).Get(), (std::string("text ") + field.name).c_str())
            << field.name;

    ASSERT_EQ(config->AvatarXP.Count(), 3);
    EXPECT_EQ(config->AvatarXP.GetAt(2), 30);
    ASSERT_EQ(config->AvatarLevels.Count(), 2); // the absent one takes no slot
    // Index 1 is the third entry of the source, with Health 21, because the absent entry between
    // them was skipped.
    EXPECT_EQ(config->AvatarLevels.GetAt(1)->Health, 21);
    EXPECT_EQ(config->AvatarLevels.GetAt(1)->Armor, 23);
    EXPECT_EQ(config->AvatarLevels.GetAt(0)->GetSheetClassId(), 10);
    // A record embedded in another sheet has a class id but an empty sheet name, unlike the
    // configuration itself.
    EXPECT_STREQ(config->AvatarLevels.GetAt(0)->GetName(), "");
    ASSERT_EQ(config->CharacterCombos.Count(), 1);
    EXPECT_EQ(config->CharacterCombos.GetAt(0)->Lists.Count(), 1);
    // The combo holds one list that has no characters: the outer count of 1 and the inner count of
    // 0 are separate, and an empty inner list does not remove the outer entry.
    EXPECT_EQ(config->CharacterCombos.GetAt(0)->Lists.GetAt(0)->Characters.Count(), 0);
    ASSERT_EQ(config->TreasureLevels.Count(), 2);
    EXPECT_EQ(config->TreasureLevels.GetAt(1)->Treasure, 1500);
    EXPECT_EQ(config->TreasureLevels.GetAt(1)->Squads, 2);
    ASSERT_EQ(config->DungeonLevels.Count(), 1);
    const CDataSheet_DungeonLevel* level = config->DungeonLevels.GetAt(0);
    EXPECT_STREQ(level->Text1.Get(), "first");
    EXPECT_EQ(level->Reputation, 40);
    EXPECT_EQ(level->NbHeroMin, 1);
    EXPECT_EQ(level->NbHeroMax, 3);
    ASSERT_EQ(level->RandLevel.Count(), 3);
    EXPECT_EQ(level->RandLevel.GetAt(0), 4);
    EXPECT_EQ(level->MaxWorkersBonus, 2);
    EXPECT_EQ(level->MaxTrapsBonus, 1);
    ASSERT_EQ(config->UnlockPrices.Count(), 3);
    EXPECT_EQ(config->UnlockPrices.GetAt(1), 200);
    ASSERT_EQ(config->TeamColors.Count(), 2);
    EXPECT_STREQ(config->TeamColors.GetAt(0)->Name.Get(), "grey");
    // The channels are packed as alpha, red, green, blue with full alpha: 128, 129 and 130 are
    // 0x80, 0x81 and 0x82.
    EXPECT_EQ(config->TeamColors.GetAt(0)->GetColor(), 0xFF808182u);
    // Channels keep their low eight bits and are not clamped. Red 511 is 0x1FF and becomes 0xFF,
    // green -1 also becomes 0xFF, and blue stays 0. Clamping would have turned the green channel
    // into 0.
    EXPECT_EQ(config->TeamColors.GetAt(1)->GetColor(), 0xFFFFFF00u);
    ASSERT_EQ(config->TrailTextures.Count(), 3);
    // An empty text is an entry like any other: it keeps its slot, and "blunt" stays at index 2.
    EXPECT_STREQ(config->TrailTextures.GetAt(1), "");
    EXPECT_STREQ(config->TrailTextures.GetAt(2), "blunt");
    ASSERT_EQ(config->Difficulties.Count(), 1);
    EXPECT_EQ(config->Difficulties.GetAt(0)->Integer1, 1);
    EXPECT_EQ(config->Difficulties.GetAt(0)->HealthBonus, 10);
    EXPECT_EQ(config->Difficulties.GetAt(0)->DamageBonus, 20);
    EXPECT_EQ(config->Difficulties.GetAt(0)->Integer4, 4);
    ASSERT_EQ(config->LoadingTexts.Count(), 1);
    EXPECT_STREQ(config->LoadingTexts.GetAt(0), "hint.one");
    ASSERT_EQ(config->MushMatConversions.Count(), 1);
    EXPECT_EQ(config->MushMatConversions.GetAt(0)->Item, 1);
    EXPECT_EQ(config->MushMatConversions.GetAt(0)->Cost, 50);
    EXPECT_EQ(config->MushMatConversions.GetAt(0)->Gain, 25);
    // The tables hold different element types, and a braced list in a loop needs a single one,
    // hence the casts to their common base. Count is all that is needed from each.
    for (const CSheetTable* empty : {static_cast<const CSheetTable*>(&config->SquadSkills),
                                     static_cast<const CSheetTable*>(&config->MonsterDenCharacters),
                                     static_cast<const CSheetTable*>(&config->Spells),
                                     static_cast<const CSheetTable*>(&config->DungeonLordColors),
                                     static_cast<const CSheetTable*>(&config->BuildableRooms)})
        EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(GetSheet<CDataSheet_Config>(&m_manager, "GeneralConfig.config"), config);
}

TEST_F(GeneralConfigTest, ConstructionLeavesEveryFieldEmpty)
{
    // Built directly, without a manager or a record, so what is seen here are the defaults that a
    // field keeps when nothing is read into it.
    CDataSheet_Config config;
    EXPECT_EQ(config.GetSheetClassId(), 68);
    EXPECT_STREQ(config.GetName(), "");
    for (const IntField& field : kIntFields)
        EXPECT_EQ(config.*field.member, 0) << field.name;
    for (const NumberField& field : kNumberFields)
        EXPECT_EQ(config.*field.member, 0.0f) << field.name;
    for (const TextField& field : kTextFields)
        EXPECT_TRUE((config.*field.member).IsNull()) << field.name;
    // Capacity belongs to the individual table and is set at construction, before any entry
    // exists.
    EXPECT_EQ(config.AvatarXP.Capacity(), 128);
    EXPECT_EQ(config.AvatarLevels.Capacity(), 256);
    EXPECT_EQ(config.SquadSkills.Capacity(), 512);
    EXPECT_EQ(config.LoadingTexts.Capacity(), 128);
    EXPECT_EQ(config.TeamColors.Count(), 0);
}

TEST_F(GeneralConfigTest, TheSampleDataBuildsAndLoads)
{
    std::vector<SheetTool::SourceSheet> sheets;
    std::string error;
    // The configuration refers to sheets of the other sample sources: they are built together.
    ASSERT_TRUE(SheetTool::ParseSheetFiles(SheetTest::SampleSheetSources(), sheets, error)) << error;
    // The log is captured from before the build up to the check below, which covers building the
    // databases and starting the manager on them.
    Common::CLogCapture log;
    Build(sheets);
    EXPECT_FALSE(log.Contains("ERROR"));
    auto* config = GetSheet<CDataSheet_Config>(&m_manager, "GeneralConfig.config");
    ASSERT_NE(config, nullptr);
    // A few values of the sample are pinned: an integer, a negative fraction, the size of a table
    // and a colour. Editing these in the sample sources means editing them here too.
    EXPECT_EQ(config->BasePrecision, 75);
    EXPECT_EQ(config->AggressPerSecond, -0.5f);
    EXPECT_EQ(config->Difficulties.Count(), 8);
    // 0xC8 is 200 and 0x1E is 30, so the second team colour has red 200, green 30 and blue 30.
    EXPECT_EQ(config->TeamColors.GetAt(1)->GetColor(), 0xFFC81E1Eu);
}

TEST_F(GeneralConfigTest, TablesKeepTheirCapacityAndTheFieldsAfterThemInStep)
{
    // A dungeon level with 130 random levels (capacity 128), then two integers.
    SheetTest::CRecord record(SheetClass_DungeonLevel);
    // In reading order: an empty Text1, then reputation 1, minimum 2 and maximum 3, then the
    // table's count of 130.
    record.Text("").Int(1).Int(2).Int(3).Int(130);
    // Each entry equals its own index, so the value found in a slot tells which stored entry
    // landed there.
    for (int i = 0; i < 130; ++i)
        record.Int(i);
    record.Int(77).Int(88);
    SheetTest::WriteDefaultDatabases(m_folder, {record.As("big.level")});
    m_manager.Init(&m_language);
    // Capturing starts before the sheet is fetched, since fetching it is what fills the table and
    // raises the asserts.
    Common::CAssertCapture asserts;
    auto* level = GetSheet<CDataSheet_DungeonLevel>(&m_manager, "big.level");
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(level->Text1.IsNull()); // a text of length 0 is empty, not null
    EXPECT_STREQ(level->Text1.Get(), "");
    EXPECT_EQ(level->RandLevel.Count(), 128);
    EXPECT_EQ(level->RandLevel.GetAt(127), 127);
    // The reader must pass over the two surplus entries. If it stopped at the capacity, these two
    // fields would read 128 and 129, the entries left in the record, instead of 77 and 88.
    EXPECT_EQ(level->MaxWorkersBonus, 77);
    EXPECT_EQ(level->MaxTrapsBonus, 88);
    // One assert for each entry that did not fit: 130 - 128 = 2.
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_TRUE(asserts.Contains("Cannot add more elements"));
}

TEST_F(GeneralConfigTest, AbsentReferencesAndOverlongCountsStayEmpty)
{
    // Holds a record together with the table sizes expected after reading it; the text labels
    // failures of that case.
    struct Case
    {
        const char* what;
        SheetTest::CRecord record;
        int lists;
        int skills;
    };
    std::vector<Case> cases;
    // One list naming a missing and an empty character, and a skill of an empty name.
    cases.push_back({"missing names", SheetTest::CRecord(SheetClass_CharacterCombo), 1, 1});
    // In order: one list, its present flag, two character names, then one skill with its name. The
    // expected sizes count these entries although none of the names leads to a sheet.
    cases.back().record.Int(1).Int(1).Int(2).Text("nobody.character").Text("").Int(1).Text("");
    // A count far beyond the record reads nothing of it.
    cases.push_back({"count beyond the record", SheetTest::CRecord(SheetClass_CharacterCombo), 0, 0});
    // The count is the largest 32-bit signed integer. The 1 behind it stands where the first
    // list's present flag would be, and the expected sizes of 0 say that neither table gains an
    // entry from it.
    cases.back().record.Int(0x7FFFFFFF).Int(1);
    std::vector<SheetTool::SheetRecord> records;
    // The sheet name is made from the case's index and rebuilt the same way for the lookup below:
    // combo0.combo, combo1.combo.
    for (size_t i = 0; i < cases.size(); ++i)
        records.push_back(cases[i].record.As("combo" + std::to_string(i) + ".combo"));
    SheetTest::WriteDefaultDatabases(m_folder, records);
    m_manager.Init(&m_language);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        auto* combo =
            GetSheet<CDataSheet_CharacterCombo>(&m_manager, ("combo" + std::to_string(i) + ".combo").c_str());
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->Lists.Count(), cases[i].lists);
        ASSERT_EQ(combo->Skills.Count(), cases[i].skills);
        // Only a case with a list has slots to look into; the other would index an empty table.
        if (cases[i].lists > 0)
        {
            ASSERT_EQ(combo->Lists.GetAt(0)->Characters.Count(), 2);
            // Both names leave a null slot, whether no sheet has that name or the name is empty.
            // Code that walks these tables has to expect null entries.
            EXPECT_EQ(combo->Lists.GetAt(0)->Characters.GetBase(0), nullptr);
            EXPECT_EQ(combo->Lists.GetAt(0)->Characters.GetBase(1), nullptr);
            EXPECT_EQ(combo->Skills.GetBase(0), nullptr);
        }
    }
}
} // namespace
