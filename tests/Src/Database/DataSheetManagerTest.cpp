// The sheet manager: table of contents, sheet ids, the content database, the cache, the
// class-id checks of record reading and the typed lookups.
#include <gtest/gtest.h>

#include "Common/Assert.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetTestFolder.h"
#include "Src/Database/Sheets/DataSheet_AvatarLevel.h"
#include "Src/Database/Sheets/DataSheet_Difficulty.h"
#include "Src/Database/Sheets/DataSheet_TreasureLevel.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace Gnar;
using SheetTest::CRecord;

namespace
{
// The order of the Int calls is the record layout: the first integer reads back as Treasure and
// the second as Squads, so swapping them here would break the value checks below. As attaches the
// name that a table of contents lists and lookups use.
SheetTool::SheetRecord Treasure(const std::string& name, int32_t treasure, int32_t squads)
{
    return CRecord(SheetClass_TreasureLevel).Int(treasure).Int(squads).As(name);
}

class DataSheetManagerTest : public ::testing::Test
{
protected:
    // Kept out of construction so that a test can first write its databases, choose its tables of
    // contents and start a log capture. Init reads the tables of contents, so anything they depend
    // on has to be in place before this call.
    void Init() { m_manager.Init(&m_language); }

    // Members are destroyed in reverse order, so the manager goes first, then the language object
    // whose address it received, then the folder holding the databases. Moving m_manager above
    // m_language would leave it alive after that object.
    SheetTest::CWorkFolder m_folder;
    LanguageContext m_language;
    DataSheetManager m_manager;
};

// Follows one sheet from id to cached object. Ids come from the table of contents alone, and the
// content database is opened only when a sheet is first asked for.
TEST_F(DataSheetManagerTest, GivesEachSheetItsIdAndReadsItOnceOnFirstLookup)
{
    SheetTest::WriteDefaultDatabases(m_folder,
                                     {Treasure("first.step", 10, 1), Treasure("second.step", 20, 2)});
    // Started before Init, because the line about the table of contents is logged before any sheet
    // is looked up.
    Common::CLogCapture log;
    Init();
    // Ids follow the position in the table of contents and start at 1, so the second record gets
    // 2. An unlisted name gives -1.
    EXPECT_EQ(m_manager.SheetNameToId("first.step"), 1);
    EXPECT_EQ(m_manager.SheetNameToId("second.step"), 2);
    EXPECT_EQ(m_manager.SheetNameToId("third.step"), -1);
    EXPECT_TRUE(log.Contains("On veut loader la db datasheet/Default_toc.db"));
    EXPECT_FALSE(log.Contains("On veut loader la db datasheet/Default.db")); // not before the first lookup

    auto* second = GetSheet<CDataSheet_TreasureLevel>(&m_manager, "second.step");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Treasure, 20);
    EXPECT_EQ(second->Squads, 2);
    EXPECT_STREQ(second->GetName(), "second.step");
    EXPECT_EQ(second->GetSheetClassId(), 51);
    EXPECT_TRUE(log.Contains("On veut loader la db datasheet/Default.db"));

    // Comparing pointers rather than values proves that lookups by name and by id share one cached
    // object, and that a repeated lookup builds no new one.
    EXPECT_EQ(GetSheet<CDataSheet_TreasureLevel>(&m_manager, "second.step"), second);
    EXPECT_EQ(GetSheetById<CDataSheet_TreasureLevel>(&m_manager, 2), second);
    EXPECT_EQ(m_manager.FindCached(2), second);
    EXPECT_EQ(GetSheet<CDataSheet_TreasureLevel>(&m_manager, "unknown.step"), nullptr);
    // A null manager, an unknown name and the id -1 all give null, so the result of SheetNameToId
    // can go straight into GetSheetById.
    EXPECT_EQ(GetSheet<CDataSheet_TreasureLevel>(nullptr, "second.step"), nullptr);
    EXPECT_EQ(GetSheetById<CDataSheet_TreasureLevel>(&m_manager, -1), nullptr);
    EXPECT_EQ(GetSheetById<CDataSheet_TreasureLevel>(&m_manager, 1)->Treasure, 10);
}

// Covers the two pure calculations, which need neither files nor Init.
TEST_F(DataSheetManagerTest, NamesTheContentDatabaseAfterItsTableOfContents)
{
    EXPECT_EQ(DataSheetManager::ContentDatabaseName("datasheet/Default_toc.db"), "datasheet/Default.db");
    EXPECT_EQ(DataSheetManager::ContentDatabaseName("datasheet/Default.db"), "");
    // The suffix "_toc.db" (7 characters) becomes ".db" (3), so 252 letters give 255 characters,
    // the longest accepted result. One letter more gives 256 and an empty name, as does an input
    // without the suffix.
    EXPECT_EQ(DataSheetManager::ContentDatabaseName(std::string(252, 'a') + "_toc.db").size(), 255u);
    EXPECT_EQ(DataSheetManager::ContentDatabaseName(std::string(253, 'a') + "_toc.db"), ""); // 256 characters
    EXPECT_EQ(DataSheetManager::MakeSheetId(0, 0), 1);
    // The database index sits above the low 24 bits and the row is stored plus one: index 1, row 4
    // gives 0x01000000 + 5. Because of the added one, row 0 of database 0 is 1 and not 0.
    EXPECT_EQ(DataSheetManager::MakeSheetId(1, 4), 0x01000005);
}

TEST_F(DataSheetManagerTest, ASecondTableOfContentsGivesIdsOfItsIndex)
{
    SheetTest::WriteDefaultDatabases(m_folder, {Treasure("a.step", 1, 1)});
    std::vector<SheetTool::SheetRecord> second;
    for (int i = 0; i < 5; ++i)
        second.push_back(Treasure("b" + std::to_string(i) + ".step", 100 + i, i));
    // Repeats a name from the default database with other values, so that the value read later
    // tells which of the two records was used. It is row 5 here, hence id 0x01000006.
    second.push_back(Treasure("a.step", 7, 7));
    // The names must stand in the same order as the records in the content database, since an id
    // carries only a row. The checksum must equal that of the default table, "c0ffee", or neither
    // table would register its sheets.
    auto toc = SheetTool::BuildTableOfContents(
        "datasheet/Extra_toc.db", {"b0.step", "b1.step", "b2.step", "b3.step", "b4.step", "a.step"}, "c0ffee",
        {});
    m_folder.Write(*toc);
    m_folder.Write(*SheetTool::BuildContents("datasheet/Extra.db", second));
    // The position in this list becomes the database index in the ids, so the extra table has
    // index 1. It is set before Init, which reads the list.
    m_manager.SetTableOfContents({"datasheet/Default_toc.db", "datasheet/Extra_toc.db"});
    Common::CLogCapture log;
    Init();
    EXPECT_EQ(m_manager.SheetNameToId("b4.step"), 0x01000005);
    // The later entry wins and the duplicate is reported with both databases.
    EXPECT_EQ(m_manager.SheetNameToId("a.step"), 0x01000006);
    EXPECT_TRUE(
        log.Contains("(DataSheetManager) ERROR: The Sheet 'a.step' is present in more than one database "
                     "(in 'datasheet/Default_toc.db' and 'datasheet/Extra_toc.db')"));
    ASSERT_NE(GetSheet<CDataSheet_TreasureLevel>(&m_manager, "b4.step"), nullptr);
    // Row 4 was written with 100 + 4, so 104 shows that both the index and the row of the id were
    // decoded correctly.
    EXPECT_EQ(GetSheet<CDataSheet_TreasureLevel>(&m_manager, "b4.step")->Treasure, 104);
    EXPECT_EQ(GetSheet<CDataSheet_TreasureLevel>(&m_manager, "a.step")->Treasure, 7);
}

// Only a table of contents is written, as both reports come from Init and need no content
// database.
TEST_F(DataSheetManagerTest, ReportsDuplicatesAndMissingDependencies)
{
    auto toc = SheetTool::BuildTableOfContents("datasheet/Default_toc.db", {"x.step", "y.step", "x.step"},
                                               "c0ffee", {"y.step", "gone.skill"});
    m_folder.Write(*toc);
    Common::CLogCapture log;
    Init();
    // "x.step" stands in rows 0 and 2. The later row wins here too, giving 2 + 1 = 3, and the
    // message names the same database twice because both entries come from it.
    EXPECT_EQ(m_manager.SheetNameToId("x.step"), 3);
    EXPECT_TRUE(
        log.Contains("(DataSheetManager) ERROR: The Sheet 'x.step' is present in more than one database "
                     "(in 'datasheet/Default_toc.db' and 'datasheet/Default_toc.db')"));
    EXPECT_TRUE(log.Contains("(DataSheetManager) ERROR: The Sheet 'gone.skill' is referenced by database "
                             "'datasheet/Default_toc.db' but can not be found in any database."));
    // A dependency that the same table lists counts as found, so only "gone.skill" is reported.
    EXPECT_FALSE(log.Contains("The Sheet 'y.step' is referenced"));
}

// Both the format tag and the version have to match before a table is accepted. A mismatch in
// either leaves the manager without ids, so lookups fail just as they do for unknown names.
TEST_F(DataSheetManagerTest, ATableOfContentsOfAnotherStorageRegistersNothing)
{
    struct Case
    {
        const char* what;
        std::string tag;
        std::string version;
        // The status line expected for the case. An unknown tag makes the version unknown as well,
        // while a known tag is still printed beside an unknown version.
        const char* listed;
    };
    const std::vector<Case> cases = {
        {"wrong tag", "MARROWHOLDING_DSMGX", "2010121601",
         "KO datasheet/Default_toc.db: Obsolete Version= "
         "'UnknownFormat UnknownVersion'"},
        {"wrong version", "MARROWHOLDING_DSMGR", "2009010101",
         "KO datasheet/Default_toc.db: Obsolete Version= "
         "'MARROWHOLDING_DSMGR UnknownVersion'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Writes a valid pair first; the altered table then replaces the valid one under the same
        // name. The order matters, as writing the defaults last would undo the change. The content
        // database stays valid, so the refusal comes from the table alone.
        SheetTest::WriteDefaultDatabases(m_folder, {Treasure("a.step", 1, 1)});
        auto toc = SheetTool::BuildTableOfContents("datasheet/Default_toc.db", {"a.step"}, "c0ffee", {});
        toc->formatTag = c.tag;
        toc->version = c.version;
        m_folder.Write(*toc);
        Common::CLogCapture log;
        // Each case gets its own language, manager and log capture, so ids or messages from the
        // previous case cannot satisfy the checks of this one.
        LanguageContext language;
        DataSheetManager manager;
        manager.Init(&language);
        EXPECT_TRUE(
            log.Contains("(DataSheetManager) ERROR: The DataSheet's database 'datasheet/Default_toc.db' "
                         "use a different database storage thant the current application.\n"));
        EXPECT_TRUE(
            log.Contains("\n(DataSheetManager) ERROR: All sheet's databases should have the same "
                         "data-structure but some use different definition of data. You should think of "
                         "doing an update or if you have local datasheet modification you should rebuild "
                         "some database.\n"));
        EXPECT_TRUE(log.Contains(c.listed));
        EXPECT_EQ(manager.SheetNameToId("a.step"), -1);
        EXPECT_EQ(GetSheet<CDataSheet_TreasureLevel>(&manager, "a.step"), nullptr);
    }
}

// The checksum of the first table is the one the others are compared with, so the first is listed
// as OK and the second as KO. One mismatch rejects the whole set: even "a.step" from the table
// marked OK gets no id.
TEST_F(DataSheetManagerTest, TablesOfContentsWithDifferentChecksumsRegisterNothing)
{
    SheetTest::WriteDefaultDatabases(m_folder, {Treasure("a.step", 1, 1)});
    m_folder.Write(*SheetTool::BuildTableOfContents("datasheet/Other_toc.db", {"b.step"}, "beef", {}));
    m_manager.SetTableOfContents({"datasheet/Default_toc.db", "datasheet/Other_toc.db"});
    Common::CLogCapture log;
    Init();
    EXPECT_TRUE(log.Contains("OK datasheet/Default_toc.db: MD5=c0ffee\n"));
    EXPECT_TRUE(log.Contains("KO datasheet/Other_toc.db: MD5=beef\n"));
    EXPECT_EQ(m_manager.SheetNameToId("a.step"), -1);
    EXPECT_TRUE(m_manager.GetSheetIds().empty());
}

// The two failures show at different moments: a missing table of contents during Init, a damaged
// content database only at the first sheet lookup.
TEST_F(DataSheetManagerTest, MissingOrDamagedDatabasesAreRefusedWithALogLine)
{
    Common::CLogCapture log;
    Init(); // no table of contents at all
    EXPECT_TRUE(log.Contains("(DataSheetManager) ERROR: Cannot read the DataSheet's database "
                             "'datasheet/Default_toc.db'.\n"));
    EXPECT_TRUE(m_manager.GetSheetIds().empty());

    // A table of contents whose content database is cut short.
    SheetTest::WriteDefaultDatabases(m_folder, {Treasure("a.step", 1, 1)});
    std::vector<uint8_t> content;
    ASSERT_TRUE(SheetTool::LoadBytes(m_folder.DataPath("datasheet/Default.db"), content));
    // Cutting three bytes off the end leaves the table of contents untouched, which is why the
    // name below still resolves to id 1 although its sheet cannot be read.
    content.resize(content.size() - 3);
    m_folder.WriteBytes("datasheet/Default.db", content);
    // A second manager is used because the fixture's one has already been initialised without a
    // table of contents.
    LanguageContext language;
    DataSheetManager manager;
    manager.Init(&language);
    EXPECT_EQ(manager.SheetNameToId("a.step"), 1);
    EXPECT_EQ(GetSheet<CDataSheet_TreasureLevel>(&manager, "a.step"), nullptr);
    EXPECT_TRUE(
        log.Contains("(DataSheetManager) ERROR: The DataSheet's database 'datasheet/Default.db' is damaged "
                     "and was not loaded.\n"));
    EXPECT_EQ(manager.GetRegistry()->FindIndex("datasheet/Default.db"), -1);
    // The one registered database is the table of contents; the content database that failed to
    // load leaves no entry behind.
    EXPECT_EQ(manager.GetRegistry()->Count(), 1);
}

// Refusals come in three kinds: a class id of zero or less, or no bytes at all, gives null without
// an assertion; an unknown positive id asserts and logs; a known id of another class only asserts.
TEST_F(DataSheetManagerTest, RefusesRecordsOfAnotherClassOrWithoutAClass)
{
    SheetTest::WriteDefaultDatabases(m_folder, {
                                                   Treasure("treasure.step", 5, 6),
                                                   CRecord(0).Int(1).As("zero.step"),
                                                   CRecord(-3).Int(1).As("negative.step"),
                                                   CRecord(74).Int(1).As("future.step"),
                                                   CRecord(SheetClass_Difficulty).Int(1).As("other.step"),
                                                   {"empty.step", {}},
                                               });
    Init();
    Common::CAssertCapture asserts;
    Common::CLogCapture log;
    for (const char* name : {"zero.step", "negative.step", "empty.step"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetSheet<CDataSheet_TreasureLevel>(&m_manager, name), nullptr);
        // A refused record must not stay in the cache, where a later lookup by id could find it.
        EXPECT_EQ(m_manager.FindCached(m_manager.SheetNameToId(name)), nullptr);
    }
    EXPECT_EQ(asserts.Count(), 0u);

    EXPECT_EQ(GetSheet<CDataSheet_TreasureLevel>(&m_manager, "future.step"), nullptr);
    EXPECT_TRUE(asserts.Contains("Read class Id does not match with data sheet class Id"));
    EXPECT_TRUE(log.Contains("Un-supported class id : 74\n"));
    EXPECT_EQ(m_manager.FindCached(m_manager.SheetNameToId("future.step")), nullptr);

    // The previous sheet left the same assertion text and the log line. Without clearing, the
    // first check below could pass on old messages and the second would fail on them.
    asserts.Clear();
    log.Clear();
    EXPECT_EQ(GetSheet<CDataSheet_TreasureLevel>(&m_manager, "other.step"), nullptr);
    EXPECT_TRUE(asserts.Contains("Read class Id does not match with data sheet class Id"));
    EXPECT_FALSE(log.Contains("Un-supported class id"));

    // A cached sheet asked for as another class is not handed out as that class.
    ASSERT_NE(GetSheet<CDataSheet_TreasureLevel>(&m_manager, "treasure.step"), nullptr);
    // The record is now cached, so the class has to be compared on the cached path too, both by
    // name and by id.
    EXPECT_EQ(GetSheet<CDataSheet_Difficulty>(&m_manager, "treasure.step"), nullptr);
    EXPECT_EQ(GetSheetById<CDataSheet_Difficulty>(&m_manager, m_manager.SheetNameToId("treasure.step")),
              nullptr);
}

// A record that ends early is still accepted, unlike one of the wrong class. Fields are filled in
// order until the data runs out: the single integer 40 goes to Health, while Damage and Armor stay
// 0.
TEST_F(DataSheetManagerTest, AShortRecordKeepsDefaultsForWhatIsMissing)
{
    SheetTest::WriteDefaultDatabases(m_folder, {CRecord(SheetClass_AvatarLevel).Int(40).As("short.level")});
    Init();
    Common::CLogCapture log;
    auto* level = GetSheet<CDataSheet_AvatarLevel>(&m_manager, "short.level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Health, 40);
    EXPECT_EQ(level->Damage, 0);
    EXPECT_EQ(level->Armor, 0);
    EXPECT_TRUE(
        log.Contains("(DataSheetManager) ERROR: The record of sheet 1 (class id 10) is shorter than its "
                     "fields; the missing fields keep their defaults.\n"));
}

// LoadSheet fills an object owned by the caller. It reports failure through its return value when
// the id has no database or no row behind it.
TEST_F(DataSheetManagerTest, LoadSheetFailsForIdsWithoutARecord)
{
    SheetTest::WriteDefaultDatabases(m_folder, {Treasure("a.step", 1, 1)});
    Init();
    CDataSheet_TreasureLevel sheet;
    EXPECT_FALSE(m_manager.LoadSheet(&sheet, -1, false));
    EXPECT_FALSE(m_manager.LoadSheet(&sheet, 0, false));          // row -1
    EXPECT_FALSE(m_manager.LoadSheet(&sheet, 2, false));          // beyond the rows
    EXPECT_FALSE(m_manager.LoadSheet(&sheet, 0x01000001, false)); // no database 1
    EXPECT_TRUE(m_manager.LoadSheet(&sheet, 1, false));
    EXPECT_EQ(sheet.Treasure, 1);
    // Loading into the caller's object does not put the sheet in the cache, unlike GetSheet.
    EXPECT_EQ(m_manager.FindCached(1), nullptr);
}

// Before Init the context has a default code and no registry. Init cuts "fra" to "fr" and creates
// a registry, which is still empty as no database has been loaded.
TEST(LanguageContext, KeepsTwoCharactersOfTheCode)
{
    LanguageContext context;
    EXPECT_STREQ(context.GetLanguage(), "wk");
    EXPECT_EQ(context.GetRegistry(), nullptr);
    context.Init("fra");
    EXPECT_STREQ(context.GetLanguage(), "fr");
    ASSERT_NE(context.GetRegistry(), nullptr);
    EXPECT_EQ(context.GetRegistry()->Count(), 0);
}
} // namespace
