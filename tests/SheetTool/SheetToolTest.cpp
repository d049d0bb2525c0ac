// The sheet tool: the record bytes it writes from sources, its error messages, and the raw
// and sheet dumps that write back to the same bytes.
#include <gtest/gtest.h>

#include "Src/Database/DataSheetReadSerializer.h"
#include "Src/Database/DataSheetWriteSerializer.h"
#include "tools/sheets/RawDatabaseText.h"
#include "tools/sheets/SheetDatabases.h"
#include "tools/sheets/SheetRecordDumper.h"

using namespace SheetTool;

namespace
{
// Builds sheet databases from source text and compares them with expected records, or with what
// their own dump builds again. Text goes through the parser into SourceSheet values, then through
// BuildSheetDatabases into a content database and a table of contents, and back to text through
// the dumpers. This helper is for sources that must parse, as it fails the running test otherwise;
// the syntax test calls the parser itself. The parser reports a failure by its return value, the
// builder by a list of errors in its result.
std::vector<SourceSheet> Parse(const std::string& text)
{
    std::vector<SourceSheet> sheets;
    CSourceParser parser(text, "test.sheets");
    EXPECT_TRUE(parser.ParseSheets(sheets)) << parser.Error();
    return sheets;
}

// The record of the first sheet of the built content database.
std::vector<uint8_t> RecordOf(const BuiltDatabases& built, int row = 0)
{
    const uint8_t* start = nullptr;
    int32_t size = 0;
    const auto* table = built.contents->FindTable("Contents");
    const int32_t column = table->FindColumn("DataStream");
    // The DataStream cell does not hold the record itself but a 4-byte blob index, found at the
    // column's offset within the row. The index is read first and then exchanged for the blob's
    // start and size.
    Gnar::DataSheetReadSerializer rows(table->RowData(row) + table->GetColumn(column)->offset, 4);
    int32_t blob = -1;
    rows.SerializeInt(blob);
    EXPECT_TRUE(built.contents->GetBlob(blob, start, size));
    // The bytes are copied out, so the result stays valid after the databases are gone.
    return std::vector<uint8_t>(start, start + size);
}

// Lets an expected record be written as one chain of calls, because Int and Text return the object
// itself. It uses the same write serializer class for integers and texts as its base, so the cases
// need not spell out how a text's length is stored.
class CBytes : public Gnar::DataSheetWriteSerializer
{
public:
    CBytes& Int(int32_t value)
    {
        WriteInt(value);
        return *this;
    }
    CBytes& Text(const std::string& text)
    {
        WriteText(text.data(), static_cast<int32_t>(text.size()));
        return *this;
    }
};

TEST(SheetTool, WritesRecordsInTheClassesFieldOrder)
{
    struct Case
    {
        const char* source;
        // A record starts with the number of its class, here 50, 60 or 51, followed by the fields
        // in the class's order, not in the order of the source.
        std::vector<uint8_t> record;
    };
    // In the first case the source gives NbHeroMin, RandLevel, Text1 and Reputation, yet after the
    // 50 the record holds "ab", -5, then 16 for 0x10, a 0 for a missing field, and the table as
    // its count 2 with 1 and -2. In the second case each entry of Lists has a flag in front: 1 and
    // the record's content, or a lone 0 for none. In the third, 4294967295 does not fit a signed
    // integer and is stored with the same 32 bits as -1.
    const std::vector<Case> cases = {
        // Missing fields are written as 0, an empty text or an empty table.
        {R"(sheet "a.level" DungeonLevel { NbHeroMin 0x10 RandLevel [ 1 -2 ] Text1 "ab" Reputation -5 })",
         CBytes().Int(50).Text("ab").Int(-5).Int(16).Int(0).Int(2).Int(1).Int(-2).Int(0).Int(0).Bytes()},
        // Sub-records behind present flags, references as names.
        {R"(sheet "c.combo" CharacterCombo { Lists [ { Characters [ "a.character" "" ] } none ] Skills [ "s.skill" ] })",
         CBytes()
             .Int(60)
             .Int(2)
             .Int(1)
             .Int(2)
             .Text("a.character")
             .Text("")
             .Int(0)
             .Int(1)
             .Text("s.skill")
             .Bytes()},
        {R"(sheet "t.step" TreasureLevel { Treasure 4294967295 Squads -2147483648 })",
         CBytes().Int(51).Int(-1).Int(INT32_MIN).Bytes()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        BuiltDatabases built = BuildSheetDatabases("x", Parse(c.source));
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(built.errors.empty()) << built.errors.front();
        EXPECT_EQ(RecordOf(built), c.record);
    }
}

TEST(SheetTool, ListsReferencedSheetsAsDependencies)
{
    // The combo refers to two sheets, of which b.character is given in the same source and
    // a.character is not. Both become dependencies, but only the absent one causes a warning, and
    // that is no error. The class of a referenced sheet is not checked either: b.character is a
    // TreasureLevel here.
    BuiltDatabases built = BuildSheetDatabases(
        "datasheet/Default",
        Parse(R"(sheet "c.combo" CharacterCombo { Lists [ { Characters [ "b.character" "a.character" ] } ] }
                 sheet "b.character" TreasureLevel { })"));
    ASSERT_TRUE(built.errors.empty());
    EXPECT_EQ(built.tableOfContents->name, "datasheet/Default_toc.db");
    EXPECT_EQ(built.contents->name, "datasheet/Default.db");
    const auto* dependencies = built.tableOfContents->FindTable("Dependencies");
    ASSERT_EQ(dependencies->rowCount, 2);
    // The first four bytes of a dependency row are the blob index of the sheet's name. Row 0 names
    // a.character although the source lists b.character first.
    EXPECT_STREQ(
        built.tableOfContents->GetBlobText(Gnar::DataSheetSerializer::LoadInt32(dependencies->RowData(0))),
        "a.character");
    ASSERT_EQ(built.warnings.size(), 1u);
    EXPECT_EQ(built.warnings[0], "sheet a.character is referenced but not given");
    // One entry for each of the two sheets given; the sheet that is merely referenced gets none.
    EXPECT_EQ(built.tableOfContents->FindTable("Entries")->rowCount, 2);
    EXPECT_EQ(SchemaChecksum().size(), 8u);
}

TEST(SheetTool, ReportsSourceErrorsWithTheirPlace)
{
    struct Case
    {
        const char* source;
        const char* error;
    };
    // These sources are well formed, so they pass the parser and fail in the builder, where field
    // names, value types, ranges and duplicate sheet names are checked against the classes.
    const std::vector<Case> cases = {
        {R"(sheet "x" TreasureLevel { Treasure 1 Gold 2 })",
         "test.sheets:1 x (line 1): the class has no field Gold"},
        {R"(sheet "x" TreasureLevel { Treasure "1" })", "field Treasure takes an integer"},
        {R"(sheet "x" TreasureLevel { Treasure 1.5 })", "field Treasure takes an integer, not '1.5'"},
        {R"(sheet "x" TreasureLevel { Treasure 99999999999 })", "takes an integer, not '99999999999'"},
        {R"(sheet "x" Nothing { })", "test.sheets:1: no sheet class Nothing"},
        {R"(sheet "x" TreasureLevel { } sheet "x" AvatarLevel { })",
         "sheet x is also given at test.sheets:1"},
        {R"(sheet "x" CharacterCombo { Lists [ 5 ] })", "field Lists takes records in { } or none"},
        {R"(sheet "x" CharacterCombo { Skills [ skill ] })",
         "a sheet name in quotes is expected, not 'skill'"},
        {R"(sheet "x" Config { SpawnPoints fast })", "field SpawnPoints takes a number, not 'fast'"},
        {R"(sheet "x" Config { TrailTextures [ 1 ] })", "field TrailTextures takes texts in quotes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        BuiltDatabases built = BuildSheetDatabases("x", Parse(c.source));
        ASSERT_FALSE(built.errors.empty());
        // The expected text is searched for inside the first error, so a case may leave out the
        // place in front of it.
        EXPECT_NE(built.errors.front().find(c.error), std::string::npos) << built.errors.front();
    }

    // The text is left open at the bracket so that the loop can add 129 entries, one more than the
    // field holds; the closing brackets are added in the call below.
    std::string randLevel = R"(sheet "x" DungeonLevel { RandLevel [)";
    for (int i = 0; i < 129; ++i)
        randLevel += " 1";
    BuiltDatabases overfull = BuildSheetDatabases("x", Parse(randLevel + " ] }"));
    // Exactly one error is expected for the whole field.
    ASSERT_EQ(overfull.errors.size(), 1u);
    EXPECT_NE(overfull.errors[0].find("field RandLevel holds at most 128 entries, not 129"),
              std::string::npos);
}

TEST(SheetTool, ReportsSyntaxErrorsWithTheirLine)
{
    struct Case
    {
        const char* source;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"sheet \"x\" TreasureLevel {\n Treasure 1\n Treasure 2 }",
         "test.sheets:3: field 'Treasure' is given twice"},
        {"sheet \"x\" TreasureLevel { Treasure 1", "test.sheets:1: unexpected end of text"},
        {"sheet \"x\" TreasureLevel { Name \"open }", "test.sheets:1: text without its closing quote"},
        {"sheets \"x\" TreasureLevel { }", "test.sheets:1: 'sheet' is expected, not 'sheets'"},
        {"sheet x TreasureLevel { }", "a sheet name in quotes is expected"},
        {"sheet \"x\" TreasureLevel { Treasure }", "a value is missing before '}'"},
        {"sheet \"x\" TreasureLevel { Name \"a\\qb\" }", "unknown escape \\q"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        std::vector<SourceSheet> sheets;
        // The parser is used directly because Parse would fail the test on a source that does not
        // parse.
        CSourceParser parser(c.source, "test.sheets");
        EXPECT_FALSE(parser.ParseSheets(sheets));
        EXPECT_NE(parser.Error().find(c.error), std::string::npos) << parser.Error();
    }
}

TEST(SheetTool, TextsKeepEveryByteThroughQuotes)
{
    // Covers a quote, a backslash, a line break, a tab, two control bytes and the two UTF-8 bytes
    // of an accented letter. The byte 0x01 is added as a single character, apart from the literals
    // around it.
    const std::string text = std::string("a\"b\\c\nd\te") + '\x01' + "\x7f\xc3\xa9";
    const std::string quoted = QuoteText(text);
    // Quote, backslash, line break and tab get short escapes, 0x01 and 0x7f become \x with two
    // digits, and the UTF-8 bytes c3 a9 pass unchanged.
    EXPECT_EQ(quoted, "\"a\\\"b\\\\c\\nd\\te\\x01\\x7f\xc3\xa9\"");
    // The quoted text serves as a sheet name, which brings it back through the parser's own
    // handling of escapes.
    std::vector<SourceSheet> sheets = Parse("sheet " + quoted + " TreasureLevel { }");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, text);
    EXPECT_EQ(FormatNumber(30.0f), "30");
    EXPECT_EQ(FormatNumber(-0.5f), "-0.5");
    // The float nearest to 0.1 is about 0.100000001; the short form is written, not those digits.
    EXPECT_EQ(FormatNumber(0.1f), "0.1");
}

std::vector<SourceSheet> SampleSheets()
{
    std::vector<SourceSheet> sheets;
    std::string error;
    // The source folder is a string literal from the build, joined to the path by the compiler, so
    // the test does not depend on the working directory.
    EXPECT_TRUE(ParseSheetFiles({VORLUND_SOURCE_DIR "/data/datasheet/GeneralConfig.sheets"}, sheets, error))
        << error;
    return sheets;
}

TEST(SheetTool, DumpedSheetsBuildTheSameDatabase)
{
    // The round trip is source, database, text, database. The second database is compared with the
    // first as written bytes, so a value that the dump loses or rounds shows up even if the text
    // looks right.
    BuiltDatabases built = BuildSheetDatabases("datasheet/Default", SampleSheets());
    ASSERT_TRUE(built.errors.empty());
    std::string text;
    std::string error;
    ASSERT_TRUE(DumpSheets(*built.contents, text, error)) << error;
    // The fixed pieces pin the layout: fields are indented by four spaces, and a small record
    // inside a table is put on one line at eight.
    EXPECT_NE(text.find("sheet \"GeneralConfig.config\" Config {\n    BasePrecision 75\n"),
              std::string::npos);
    EXPECT_NE(text.find("    AggressPerSecond -0.5\n"), std::string::npos);
    EXPECT_NE(text.find("        { Health 500 Damage 20 Armor 10 }\n"), std::string::npos);
    BuiltDatabases again = BuildSheetDatabases("datasheet/Default", Parse(text));
    ASSERT_TRUE(again.errors.empty());
    EXPECT_EQ(WriteDatabase(*again.contents), WriteDatabase(*built.contents));
    // The table of contents is compared too, since it is built from the sheets along with the
    // contents.
    EXPECT_EQ(WriteDatabase(*again.tableOfContents), WriteDatabase(*built.tableOfContents));
}

TEST(SheetTool, DumpsAShortRecordWithAnError)
{
    // Class 51 has two integers, as the TreasureLevel case above shows, but one follows here. The
    // reader must stop at the record's end and name the sheet instead of reading on.
    const std::vector<uint8_t> record = CBytes().Int(51).Int(7).Bytes();
    CTextOut out;
    std::string error;
    EXPECT_FALSE(DumpSheetRecord("s.step", record.data(), record.size(), out, error));
    EXPECT_EQ(error, "sheet s.step: the record is shorter than its fields");
    const std::vector<uint8_t> unknown = CBytes().Int(99).Bytes();
    EXPECT_FALSE(DumpSheetRecord("u.step", unknown.data(), unknown.size(), out, error));
    // The comparison is exact, so the new reason must replace the one left in the string by the
    // call before.
    EXPECT_EQ(error, "sheet u.step: no sheet class with a reader has the id 99");
}

TEST(SheetTool, RawDumpsWriteBackToTheSameBytes)
{
    BuiltDatabases built = BuildSheetDatabases("datasheet/Default", SampleSheets());
    // A table made by hand adds what the sheet databases may not contain: several column types and
    // counts in one row, a flagged column, a binary blob and an empty one.
    auto mixed = std::make_unique<DataFile>("mixed.db");
    auto& table = mixed->AddTable("Mixed");
    using Gnar::DataSheetSerializer::Column;
    // The first four values of a column are its name, flag, type and count, as the dump line
    // checked below prints them for "i": flag 1, type 0, count 2.
    for (const Column& column :
         {Column{"i", true, 0, 2, 0}, Column{"b", false, 1, 3, 0}, Column{"v", false, 2, 1, 0},
          Column{"x", false, 9, 4, 0}, Column{"t", false, 3, 1, 0}})
        table.AddColumn(column);
    table.keyColumn = 0;
    std::vector<uint8_t> rows;
    // Fills two whole rows. Byte i is i * 37 modulo 256, so byte 7 is 259 - 256 = 3; neighbouring
    // bytes differ, and a shifted or swapped cell changes the result.
    for (int i = 0; i < 2 * table.rowSize; ++i)
        rows.push_back(static_cast<uint8_t>(i * 37));
    table.SetRows(rows);
    // The length is passed because the blob has a zero byte in the middle, where a C string would
    // end after one byte.
    mixed->AddBlob("\x01\x00\x02", 3);
    mixed->AddBlob("", 0);
    mixed->AddTextBlob("plain \"text\"");
    for (DataFile* file : {built.tableOfContents.get(), built.contents.get(), mixed.get()})
    {
        SCOPED_TRACE(file->name);
        const std::vector<uint8_t> bytes = WriteDatabase(*file);
        std::string error;
        // The name is handed over separately and not taken from the dump.
        std::unique_ptr<DataFile> parsed = ParseRawDatabase(DumpRawDatabase(*file), file->name, error);
        ASSERT_NE(parsed, nullptr) << error;
        EXPECT_EQ(WriteDatabase(*parsed), bytes);
    }
    const std::string dump = DumpRawDatabase(*mixed);
    EXPECT_NE(dump.find("{ name \"i\" flag 1 type 0 count 2 }"), std::string::npos) << dump;
    // The binary blob is dumped as hex digits and the text blob in quotes, so both kinds can be
    // told apart when read back.
    EXPECT_NE(dump.find("hex:010002\n"), std::string::npos);
    EXPECT_NE(dump.find("\"plain \\\"text\\\"\"\n"), std::string::npos);
}

TEST(SheetTool, RefusesRawTextThatIsNoDatabase)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // The table cases each break one rule: a column of count 2 needs two cells but gets one, a
    // byte cell gets 256 where 255 is the most, and key 3 points into a table without columns. A
    // hex blob needs pairs of digits, so a single 0 is refused as well as letters beyond f.
    const std::vector<Case> cases = {
        {"base { }", "'database' is expected"},
        {"database { version \"1\" tables [ ] blobs [ ] }", "a text format is expected"},
        {"database { format \"a\" version \"b\" tables [ { name \"T\" columns [ { name \"c\" flag 0 type 1 "
         "count 2 } ] "
         "key 0 rows [ [ 1 ] ] } ] blobs [ ] }",
         "the row has too few cells"},
        {"database { format \"a\" version \"b\" tables [ { name \"T\" columns [ { name \"c\" flag 0 type 1 "
         "count 1 } ] "
         "key 0 rows [ [ 256 ] ] } ] blobs [ ] }",
         "a byte cell holds 0 to 255"},
        {"database { format \"a\" version \"b\" tables [ { name \"T\" columns [ ] key 3 rows [ ] } ] blobs [ "
         "] }",
         "the key column is not a column of the table"},
        {"database { format \"a\" version \"b\" tables [ ] blobs [ hex:0 ] }",
         "a blob is a text in quotes or hex:"},
        {"database { format \"a\" version \"b\" tables [ ] blobs [ hex:zz ] }", "'zz' is no hex byte"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string error;
        // A refusal gives a null pointer and puts its reason into the string; no partly read
        // database is returned.
        EXPECT_EQ(ParseRawDatabase(c.text, "raw.txt", error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
} // namespace
