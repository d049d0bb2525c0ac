// Lookups beside GetSheet: recipe products by recipe type, the collection of scenario sheets,
// and the flag encoding every record reader shares.
#include <gtest/gtest.h>

#include "Common/Assert.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Achievement.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_RecipeCharacter.h"
#include "Src/Database/Sheets/DataSheet_RecipeTrap.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Support/AssertCapture.h"
#include "tools/sheets/SheetDatabases.h"

using namespace Gnar;
using SheetTest::CRecord;

namespace
{
// Each test runs on a new instance, so the data folder and the manager are not shared between
// tests.
class SheetLookupTest : public SheetTest::CSheetClassTest
{
};

// Writes the product name, an int, the ingredient count and then three values per ingredient. Two
// ingredients give 1, 1, 2.5, 1, 2, 2.5, and none leave just the count of 0.
SheetTool::SheetRecord Recipe(int32_t classId, const std::string& name, const std::string& product,
                              int ingredients)
{
    CRecord record(classId);
    record.Text(product).Int(3).Int(ingredients);
    for (int i = 0; i < ingredients; ++i)
        record.Int(1).Int(i + 1).Float(2.5f);
    return record.As(name);
}

TEST_F(SheetLookupTest, RecipeProductsComeByRecipeTypeAndId)
{
    // The lookups below use id 1 for the character recipe and id 2 for the trap recipe; id 7
    // belongs to neither.
    Load({Recipe(SheetClass_RecipeCharacter, "a.recipecharacter", "nobody.character", 2),
          Recipe(SheetClass_RecipeTrap, "b.recipetrap", "", 0)});
    // Collects failed asserts from here on, so the test can compare the messages and their number.
    Common::CAssertCapture asserts;
    const TSheetRecords<CDataSheet_Ingredients>* ingredients = nullptr;

    // A recipe whose product names no sheet gives no name, but its ingredients.
    EXPECT_EQ(GetRecipeProduct<CDataSheet_RecipeCharacter>(1, ingredients), nullptr);
    // Null is also the result for a recipe that is not found. The ingredient list tells the two
    // apart: it is set only when the recipe was found.
    ASSERT_NE(ingredients, nullptr);
    ASSERT_EQ(ingredients->Count(), 2);
    EXPECT_EQ(ingredients->GetAt(1)->Amount, 2.5f);
    EXPECT_EQ(asserts.Count(), 0u);

    // The id of another recipe class or of no sheet is not found, and the list is not written.
    const TSheetRecords<CDataSheet_Ingredients>* untouched = nullptr;
    // Id 2 exists but is a trap recipe, so this logs the class mismatch and then "Recipe not
    // found". Id 7 below logs just the second message, which makes three in all.
    EXPECT_EQ(GetRecipeProduct<CDataSheet_RecipeCharacter>(2, untouched), nullptr);
    EXPECT_EQ(GetRecipeProduct<CDataSheet_RecipeTrap>(7, untouched), nullptr);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(asserts.Messages(),
              std::vector<std::string>({"Read class Id does not match with data sheet class Id",
                                        "Recipe not found", "Recipe not found"}));
    // The same id succeeds with the right recipe type. The product is empty, so the result is
    // still null, but the list is set even though it has no ingredients.
    EXPECT_EQ(GetRecipeProduct<CDataSheet_RecipeTrap>(2, untouched), nullptr);
    EXPECT_NE(untouched, nullptr);
}

TEST_F(SheetLookupTest, ScenarioSheetsAreCollectedInNameOrder)
{
    // The sheets are stored with b before a to show that the result is sorted. "c.raid" has the
    // right class but another ending, "d.old.scenario" has an extra dot in its name, and
    // "e.scenario" is of another class; all three are left out.
    Load({CRecord(SheetClass_Scenario).Text("B").As("b.scenario"),
          CRecord(SheetClass_Scenario).Text("A").As("a.scenario"),
          CRecord(SheetClass_Scenario).Text("C").As("c.raid"),
          CRecord(SheetClass_Scenario).Text("D").As("d.old.scenario"),
          CRecord(SheetClass_Drop).Int(1).As("e.scenario")});
    Common::CAssertCapture asserts;
    Common::TArray<CDataSheet_Scenario*> scenarios;
    m_manager.CollectScenarioSheets(scenarios);
    // Asserted before the indexing below, which needs two entries.
    ASSERT_EQ(scenarios.Count(), 2);
    EXPECT_STREQ(scenarios[0]->GetName(), "a.scenario");
    EXPECT_STREQ(scenarios[0]->Title.Get(), "A");
    EXPECT_STREQ(scenarios[1]->GetName(), "b.scenario");
    EXPECT_TRUE(asserts.Contains("Read class Id does not match with data sheet class Id")); // e.scenario
}

TEST_F(SheetLookupTest, AFlagIsSetOnlyByTheValueOne)
{
    // A plain conversion from int to bool would make 2 and -1 true; the reader must not.
    const std::vector<std::pair<int32_t, bool>> cases = {{1, true}, {0, false}, {2, false}, {-1, false}};
    std::vector<SheetTool::SheetRecord> records;
    // Here the achievement is a sheet of its own, so its record starts with the name, without the
    // present flag that an entry of an achievement list has.
    for (size_t i = 0; i < cases.size(); ++i)
        records.push_back(CRecord(SheetClass_Achievement)
                              .Text("ach.name")
                              .Int(7)
                              .Int(3)
                              .Int(cases[i].first)
                              .Int(9)
                              .Text("img")
                              .As("flag" + std::to_string(i) + ".achievement"));
    Load(records);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].first);
        auto* achievement =
            Get<CDataSheet_Achievement>(("flag" + std::to_string(i) + ".achievement").c_str());
        ASSERT_NE(achievement, nullptr);
        EXPECT_EQ(achievement->Distinct, cases[i].second);
        EXPECT_EQ(achievement->Param, 9); // the fields after the flag stay in step
        EXPECT_STREQ(achievement->Image.Get(), "img");
    }
}
} // namespace

namespace
{
// Sheets written by the sheet tool from their readable source.
void LoadSources(SheetTest::CWorkFolder& folder, DataSheetManager& manager, LanguageContext& language,
                 const std::string& source)
{
    // Parses the source, builds the two databases, writes them and then starts the manager, which
    // needs the files in place. A failed assert leaves only this function, so the calling test
    // goes on with a manager that was not started.
    std::vector<SheetTool::SourceSheet> sheets;
    SheetTool::CSourceParser parser(source, "cycle.sheets");
    ASSERT_TRUE(parser.ParseSheets(sheets)) << parser.Error();
    SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Default", sheets);
    ASSERT_TRUE(built.errors.empty()) << built.errors.front();
    folder.Write(*built.tableOfContents);
    folder.Write(*built.contents);
    manager.Init(&language);
}

TEST_F(SheetLookupTest, ReferencesThatFormACycleResolveToTheSameObjects)
{
    // There are two loops here: knight and sword name each other, and so do axe and squire. The
    // axe also leads back to the knight, which joins the loops.
    LoadSources(m_folder, m_manager, m_language, R"(
        sheet "knight.character" Character { Name "knight" Weapons [ "sword.weapon" "axe.weapon" ] }
        sheet "sword.weapon" Weapon { Name "sword" Characters [ "knight.character" ] }
        sheet "axe.weapon" Weapon { Name "axe" Characters [ "knight.character" "squire.character" ] }
        sheet "squire.character" Character { Name "squire" Weapons [ "axe.weapon" ] }
    )");
    auto* knight = Get<CDataSheet_Character>("knight.character");
    ASSERT_NE(knight, nullptr);
    ASSERT_EQ(knight->Weapons.Count(), 2);
    CDataSheet_Weapon* sword = knight->Weapons.GetAt(0);
    CDataSheet_Weapon* axe = knight->Weapons.GetAt(1);
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(axe, nullptr);
    EXPECT_STREQ(sword->Name.Get(), "sword");
    // The way back must end at the same knight object the test started from, not at a second copy
    // read through the sword.
    EXPECT_EQ(sword->Characters.GetAt(0), knight);
    ASSERT_EQ(axe->Characters.Count(), 2);
    EXPECT_EQ(axe->Characters.GetAt(0), knight);
    CDataSheet_Character* squire = axe->Characters.GetAt(1);
    ASSERT_NE(squire, nullptr);
    EXPECT_EQ(squire->Weapons.GetAt(0), axe);
    // Every sheet was read once and is named after its read.
    EXPECT_EQ(Get<CDataSheet_Weapon>("sword.weapon"), sword);
    EXPECT_EQ(Get<CDataSheet_Character>("squire.character"), squire);
    EXPECT_STREQ(knight->GetName(), "knight.character");
    EXPECT_STREQ(axe->GetName(), "axe.weapon");
    EXPECT_STREQ(squire->Name.Get(), "squire");
}
} // namespace

namespace
{
// Following each reference by recursion would go about 10,000 levels deep here and could exhaust
// the stack. Looking up the first character must bring in the chain without that.
TEST_F(SheetLookupTest, ALongChainOfReferencesIsReadWithoutNesting)
{
    // Characters and weapons naming the next one: 10,000 sheets in one chain.
    constexpr int kPairs = 5000;
    std::string source;
    for (int i = 0; i < kPairs; ++i)
    {
        const std::string n = std::to_string(i);
        source += "sheet \"c" + n + ".character\" Character { Name \"c" + n + "\" Weapons [ \"w" + n +
                  ".weapon\" ] }\n";
        source += "sheet \"w" + n + ".weapon\" Weapon { Name \"w" + n + "\" Characters [ ";
        // The last weapon gets an empty list, which ends the chain: c0, w0, c1, w1 and so on up to
        // c4999, w4999.
        if (i + 1 < kPairs)
            source += "\"c" + std::to_string(i + 1) + ".character\" ";
        source += "] }\n";
    }
    LoadSources(m_folder, m_manager, m_language, source);
    const CDataSheet_Character* character = Get<CDataSheet_Character>("c0.character");
    int pairs = 0;
    const CDataSheet_Weapon* last = nullptr;
    // Walks the chain one pair at a time. It stops early if a link is missing, and the pair count
    // below would then fall short of 5,000.
    while (character && character->Weapons.Count() == 1)
    {
        ++pairs;
        last = character->Weapons.GetAt(0);
        ASSERT_NE(last, nullptr) << pairs;
        // The last weapon names no character, so this gives null and ends the loop after w4999.
        character = last->Characters.Count() == 1 ? last->Characters.GetAt(0) : nullptr;
    }
    EXPECT_EQ(pairs, kPairs);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->Name.Get(), ("w" + std::to_string(kPairs - 1)).c_str());
    // A lookup by name from the middle of the chain must give the same object as the reference to
    // it.
    EXPECT_EQ(Get<CDataSheet_Character>("c4000.character")->Weapons.GetAt(0),
              Get<CDataSheet_Weapon>("w4000.weapon"));
}
} // namespace
