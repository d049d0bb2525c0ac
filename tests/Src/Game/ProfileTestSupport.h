// A fixture for the profile and campaign tests: the sample sheets plus cards of each tier, with
// a sheet manager started on them.
#pragma once

#include <string>
#include <vector>

#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_PackageCard.h"
#include "tools/sheets/SheetDatabases.h"

namespace ProfileSheets
{
// Cards of tiers 1 to 3 beside the sample's own.
inline const char* const kExtraSheets = R"(
sheet "TierOneA.packagecard" PackageCard { Name "card.one_a" CardList 1 Image "one_a" Text3 "" }
sheet "TierTwoA.packagecard" PackageCard { Name "card.two_a" CardList 2 Image "two_a" Text3 "" }
sheet "TierTwoB.packagecard" PackageCard { Name "card.two_b" CardList 2 Image "two_b" Text3 "" }
sheet "TierTwoC.packagecard" PackageCard { Name "card.two_c" CardList 2 Image "two_c" Text3 "" }
sheet "TierTwoD.packagecard" PackageCard { Name "card.two_d" CardList 2 Image "two_d" Text3 "" }
sheet "TierThreeA.packagecard" PackageCard { Name "card.three_a" CardList 3 Image "three_a" Text3 "" }
)";

// Builds sheet databases from the sample sources and six extra cards, writes them to the fixture's
// folder and starts the sheet manager on them, so that tests can fetch cards by name through Card.
class CProfileSheetsTest : public SheetTest::CSheetClassTest
{
protected:
    void SetUp() override
    {
        // Both parsers append to this one list, so the sample and the extra cards end up in the
        // same databases.
        std::vector<SheetTool::SourceSheet> sources;
        std::string error;
        ASSERT_TRUE(SheetTool::ParseSheetFiles(SheetTest::SampleSheetSources(), sources, error)) << error;
        SheetTool::CSourceParser extra(kExtraSheets, "extra.sheets");
        ASSERT_TRUE(extra.ParseSheets(sources)) << extra.Error();
        SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Default", sources);
        // Checked before the two databases are dereferenced. The message is evaluated only on
        // failure, so front() isn't called on an empty list.
        ASSERT_TRUE(built.errors.empty()) << built.errors.front();
        m_folder.Write(*built.tableOfContents);
        m_folder.Write(*built.contents);
        // Comes last, since the manager needs both files in place.
        m_manager.Init(&m_language);
    }

    Gnar::CDataSheet_PackageCard* Card(const char* name) { return Get<Gnar::CDataSheet_PackageCard>(name); }
};
} // namespace ProfileSheets
