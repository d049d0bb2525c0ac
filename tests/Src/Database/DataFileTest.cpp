// The sheet database reader: the file format field by field, key maps, cells, the registry,
// and refusal of damaged files at every byte.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "Src/Database/CellRef.h"
#include "Src/Database/DataFile.h"
#include "Src/Database/DataFileRegistry.h"
#include "Src/Database/DataSheetReadSerializer.h"
#include "Src/Database/DataSheetWriteSerializer.h"
#include "tools/sheets/DatabaseBuilder.h"

using namespace Gnar;
using namespace Gnar::DataSheetSerializer;

namespace
{
// Builds database files byte by byte, reads them back through DataFile, and checks both what is
// accepted and what is refused. The Raw structs describe a file as stored, Encode turns them into
// bytes, and Read hands those bytes to a fresh DataFile. Since the structs hold plain numbers and
// nothing is checked on the way out, they can also describe files that contradict themselves. The
// round trip, truncation and corruption tests start from SampleDatabase instead, whose bytes come
// from the builder. The last tests cover cells, the file registry and the read serializer on their
// own.
struct RawColumn
{
    std::string name;
    uint8_t flag;
    // A plain integer, so that types the reader does not know can be written. The cases below use
    // 0 for an int of 4 bytes, 1 for a single byte and 3 for a text, which is stored as a 4-byte
    // blob index. Types such as 6 and -1 take no room.
    int32_t type;
    int32_t count;
};

struct RawTable
{
    std::string name;
    std::vector<RawColumn> columns;
    std::vector<uint8_t> rows;
    // Index of the column that the key map is built from; -1 means no key map.
    int32_t key = -1;
    std::optional<int32_t> rowDataSize; // stored size when it is not the row bytes' count
};

struct RawFile
{
    std::vector<RawTable> tables;
    // Only sizes are stored. The reader derives each blob's offset by adding up the sizes before
    // it.
    std::vector<int32_t> blobSizes;
    std::vector<uint8_t> data;
    std::string tag = "MARROWHOLDING_DSMGR";
    std::string version = "2010121601";
};

RawTable Tab(std::string name, std::vector<RawColumn> columns, std::vector<uint8_t> rows, int32_t key = -1,
             std::optional<int32_t> rowDataSize = std::nullopt)
{
    RawTable table;
    table.name = std::move(name);
    table.columns = std::move(columns);
    table.rows = std::move(rows);
    table.key = key;
    table.rowDataSize = rowDataSize;
    return table;
}

RawFile File(std::vector<RawTable> tables, std::vector<int32_t> blobSizes = {},
             std::vector<uint8_t> data = {})
{
    RawFile file;
    file.tables = std::move(tables);
    file.blobSizes = std::move(blobSizes);
    file.data = std::move(data);
    return file;
}

// Gives row bytes in the byte order of the file, four for each value, so Ints({7, 8}) is 8 bytes
// long.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values)
{
    DataSheetWriteSerializer out;
    for (int32_t value : values)
        out.WriteInt(value);
    return out.Bytes();
}

// Writes the layout that the reader expects. The tag and the version come first as bare characters
// without a length, then the table count and the tables. Each table holds its name, its columns,
// the row data size, the row bytes and the key column. The blob count, the blob sizes, the data
// size and the data block end the file. As blobs come after the tables, text keys can only be
// resolved once the whole file has been read.
std::vector<uint8_t> Encode(const RawFile& file)
{
    DataSheetWriteSerializer out;
    out.Bytes().insert(out.Bytes().end(), file.tag.begin(), file.tag.end());
    out.Bytes().insert(out.Bytes().end(), file.version.begin(), file.version.end());
    out.WriteInt(static_cast<int32_t>(file.tables.size()));
    for (const RawTable& table : file.tables)
    {
        out.WriteText(table.name.data(), static_cast<int32_t>(table.name.size()));
        out.WriteInt(static_cast<int32_t>(table.columns.size()));
        for (const RawColumn& column : table.columns)
        {
            out.WriteText(column.name.data(), static_cast<int32_t>(column.name.size()));
            out.Bytes().push_back(column.flag);
            out.WriteInt(column.type);
            out.WriteInt(column.count);
        }
        // The stored size may differ from the bytes that follow it, which is how the negative size
        // case is made.
        out.WriteInt(table.rowDataSize.value_or(static_cast<int32_t>(table.rows.size())));
        out.Bytes().insert(out.Bytes().end(), table.rows.begin(), table.rows.end());
        out.WriteInt(table.key);
    }
    out.WriteInt(static_cast<int32_t>(file.blobSizes.size()));
    for (int32_t size : file.blobSizes)
        out.WriteInt(size);
    out.WriteInt(static_cast<int32_t>(file.data.size()));
    out.Bytes().insert(out.Bytes().end(), file.data.begin(), file.data.end());
    return out.Bytes();
}

// Reads bytes into a fresh file; the result and the file.
struct ReadResult
{
    bool ok;
    // Handed back after a failed read too, so that the damaged flag can be checked. Table pointers
    // taken from the file are good only while this owner lives.
    std::unique_ptr<DataFile> file;
};

ReadResult Read(const std::vector<uint8_t>& bytes)
{
    auto file = std::make_unique<DataFile>("test.db");
    DataSheetReadSerializer serializer(bytes.data(), bytes.size());
    const bool ok = file->Serialize(serializer);
    return {ok, std::move(file)};
}

// Accepted means that Serialize returns true and the file is not marked damaged. That includes a
// file with an unknown tag or version.
struct AcceptedCase
{
    const char* what;
    RawFile file;
    std::function<void(const DataFile&)> check;
};

std::vector<AcceptedCase> AcceptedCases()
{
    std::vector<AcceptedCase> cases;
    // The int takes 4 bytes, the three bytes take 3 and the two texts take 8, so the offsets are
    // 0, 4 and 7 without padding and a row is 15 bytes long. The 30 row bytes make 2 rows.
    cases.push_back(
        {"int, byte and text columns lie back to back",
         File({Tab("T", {{"i", 0, 0, 1}, {"b", 0, 1, 3}, {"t", 0, 3, 2}}, std::vector<uint8_t>(30, 0))}),
         [](const DataFile& file)
         {
             const Table* table = file.FindTable("T");
             ASSERT_NE(table, nullptr);
             EXPECT_EQ(table->columns[0].offset, 0);
             EXPECT_EQ(table->columns[1].offset, 4);
             EXPECT_EQ(table->columns[2].offset, 7);
             EXPECT_EQ(table->rowSize, 15);
             EXPECT_EQ(table->rowCount, 2);
         }});
    // Both unknown columns get offset 4 and add nothing, so the last int also starts at 4 and the
    // row is 8 bytes long. Reading 8 from it shows that the cell is found behind them.
    cases.push_back(
        {"unknown cell types take no room",
         File({Tab("T", {{"a", 0, 0, 1}, {"u", 0, 6, 5}, {"n", 0, -1, 2}, {"b", 0, 0, 1}}, Ints({7, 8}))}),
         [](const DataFile& file)
         {
             const Table* table = file.FindTable("T");
             ASSERT_NE(table, nullptr);
             EXPECT_EQ(table->columns[1].offset, 4);
             EXPECT_EQ(table->columns[2].offset, 4);
             EXPECT_EQ(table->columns[3].offset, 4);
             EXPECT_EQ(table->rowSize, 8);
             int32_t value = 0;
             EXPECT_TRUE(CellRef(table, 0, 3).ReadInt(value));
             EXPECT_EQ(value, 8);
         }});
    // With a row size of 0 there is nothing to divide by, so the row count is 0. The 8 row bytes
    // must still be skipped, or table U would be read from the wrong position.
    cases.push_back({"a table without columns has no rows; its row bytes are passed over",
                     File({Tab("T", {}, Ints({1, 2})), Tab("U", {{"a", 0, 0, 1}}, Ints({5}))}),
                     [](const DataFile& file)
                     {
                         EXPECT_EQ(file.FindTable("T")->rowSize, 0);
                         EXPECT_EQ(file.FindTable("T")->rowCount, 0);
                         ASSERT_NE(file.FindTable("U"), nullptr);
                         EXPECT_EQ(file.FindTable("U")->rowCount, 1);
                     }});
    {
        // The stored size of 10 already counts the two bytes added below. 10 / 4 gives 2 rows with
        // 2 bytes left over, and the key 12 is found in row 1.
        RawTable partial = Tab("T", {{"a", 0, 0, 1}}, Ints({11, 12}), 0, 10);
        partial.rows.push_back(0xAA); // a partial third row
        partial.rows.push_back(0xBB);
        cases.push_back({"the row count is the row data size divided by the row size", File({partial}),
                         [](const DataFile& file)
                         {
                             const Table* table = file.FindTable("T");
                             ASSERT_NE(table, nullptr);
                             EXPECT_EQ(table->rowCount, 2);
                             EXPECT_EQ(table->keyColumn, 0);
                             EXPECT_EQ(table->FindIntKey(12), 1);
                         }});
    }
    cases.push_back({"of two tables with one name the index keeps the later",
                     File({Tab("T", {{"a", 0, 0, 1}}, Ints({1})),
                           Tab("T", {{"a", 0, 0, 1}, {"b", 0, 0, 1}}, Ints({2, 3}))}),
                     [](const DataFile& file)
                     {
                         EXPECT_EQ(file.tables.size(), 2u);
                         ASSERT_NE(file.FindTable("T"), nullptr);
                         EXPECT_EQ(file.FindTable("T")->columns.size(), 2u);
                         EXPECT_EQ(file.FindTable("missing"), nullptr);
                     }});
    // Sizes 5, 0 and 8 give the offsets 0, 5 and 5. The empty blob shares its offset with the next
    // one.
    cases.push_back({"blobs begin at the running sum of the sizes before them",
                     File({}, {5, 0, 8}, std::vector<uint8_t>(13, 1)),
                     [](const DataFile& file)
                     {
                         ASSERT_EQ(file.blobs.size(), 3u);
                         EXPECT_EQ(file.blobs[0].offset, 0);
                         EXPECT_EQ(file.blobs[1].offset, 5);
                         EXPECT_EQ(file.blobs[2].offset, 5);
                         EXPECT_EQ(file.blobs[2].size, 8);
                     }});
    cases.push_back({"a key column of -1 builds no key map", File({Tab("T", {{"a", 0, 0, 1}}, Ints({4}))}),
                     [](const DataFile& file)
                     {
                         EXPECT_FALSE(file.FindTable("T")->keysBuilt);
                         EXPECT_TRUE(file.FindTable("T")->intKeys.empty());
                     }});
    cases.push_back({"a flag byte of 0 is false and any other true; a name of length 0 is empty",
                     File({Tab("T", {{"", 0, 0, 1}, {"b", 7, 0, 1}}, {})}),
                     [](const DataFile& file)
                     {
                         EXPECT_FALSE(file.FindTable("T")->columns[0].flag);
                         EXPECT_TRUE(file.FindTable("T")->columns[1].flag);
                         EXPECT_EQ(file.FindTable("T")->columns[0].name, "");
                         EXPECT_EQ(file.FindTable("T")->FindColumn("b"), 1);
                         EXPECT_EQ(file.FindTable("T")->FindColumn("c"), -1);
                     }});
    {
        // Each row is a blob index and an int, so the names of the three rows are blobs 0, 1 and
        // 0, that is a, b and a. Row 2 replaces row 0 under the key a. The blob sizes of 2 count
        // the terminating zero.
        RawFile keys = File({Tab("K", {{"name", 0, 3, 1}, {"v", 0, 0, 1}}, Ints({0, 10, 1, 11, 0, 12}), 0)},
                            {2, 2}, {'a', 0, 'b', 0});
        cases.push_back({"text keys map to their row, a repeated key to the later row", keys,
                         [](const DataFile& file)
                         {
                             const Table* table = file.FindTable("K");
                             EXPECT_TRUE(table->keysBuilt);
                             EXPECT_EQ(table->FindTextKey("a"), 2);
                             EXPECT_EQ(table->FindTextKey("b"), 1);
                             EXPECT_EQ(table->FindTextKey("c"), -1);
                             EXPECT_STREQ(CellRef(table, 1, 0).ReadText(), "b");
                         }});
    }
    {
        // Another tag is not damage: the read succeeds and only the flag tells. The version is not
        // judged in this case, so its flag stays false although its text becomes UnknownVersion.
        RawFile tag;
        tag.tag = "MARROWHOLDING_DSMGX";
        cases.push_back({"a wrong format tag sets the unknown-format flag and reads no table", tag,
                         [](const DataFile& file)
                         {
                             EXPECT_TRUE(file.unknownFormat);
                             EXPECT_FALSE(file.unknownVersion);
                             EXPECT_EQ(file.formatTag, "UnknownFormat");
                             EXPECT_EQ(file.version, "UnknownVersion");
                             EXPECT_TRUE(file.tables.empty());
                         }});
    }
    {
        // The file holds a valid table, so the empty table list shows that reading stopped at the
        // version.
        RawFile version = File({Tab("T", {{"a", 0, 0, 1}}, Ints({1}))});
        version.version = "2010121602";
        cases.push_back({"a wrong version keeps the stored tag and reads no table", version,
                         [](const DataFile& file)
                         {
                             EXPECT_FALSE(file.unknownFormat);
                             EXPECT_TRUE(file.unknownVersion);
                             EXPECT_EQ(file.formatTag, "MARROWHOLDING_DSMGR");
                             EXPECT_EQ(file.version, "UnknownVersion");
                             EXPECT_TRUE(file.tables.empty());
                         }});
    }
    return cases;
}

TEST(DataFileFormat, ReadsEachCaseAsTheFormatSays)
{
    for (const AcceptedCase& c : AcceptedCases())
    {
        SCOPED_TRACE(c.what);
        ReadResult result = Read(Encode(c.file));
        EXPECT_TRUE(result.ok);
        EXPECT_FALSE(result.file->damaged);
        c.check(*result.file);
    }
}

TEST(DataFileFormat, ConstructionGivesTheCurrentTagAndVersion)
{
    const DataFile file("a.db");
    EXPECT_EQ(file.formatTag, "MARROWHOLDING_DSMGR");
    EXPECT_EQ(file.version, "2010121601");
    EXPECT_FALSE(file.unknownFormat || file.unknownVersion);
}

// Each file has one contradiction that the reader must catch. A refused file has to end up marked
// as damaged and without tables or blobs, even where the fault shows only after the tables were
// read.
TEST(DataFileFormat, RefusesFilesThatContradictThemselves)
{
    struct Case
    {
        const char* what;
        RawFile file;
    };
    // The cell names blob 3, but the only blob has index 0.
    RawFile badKeyBlob = File({Tab("K", {{"name", 0, 3, 1}}, Ints({3}), 0)}, {2}, {'a', 0});
    RawFile keyWithoutNul = File({Tab("K", {{"name", 0, 3, 1}}, Ints({0}), 0)}, {2}, {'a', 'b'});
    // The table has one column, so 0 is the only valid key column and 1 is just past it.
    RawFile keyBeyondColumns = File({Tab("T", {{"a", 0, 0, 1}}, Ints({1}), 1)});
    RawFile negativeCount = File({Tab("T", {{"a", 0, 0, -1}}, {})});
    RawFile negativeRowSize = File({Tab("T", {{"a", 0, 0, 1}}, {}, -1, -4)});
    // The sizes add up to 7, while the data block holds 3 bytes.
    RawFile blobsPastData = File({}, {3, 4}, {1, 2, 3});
    RawFile negativeBlob = File({}, {-1}, {});
    // 0x40000000 ints of 4 bytes are 0x100000000 bytes, one more than 32 bits can hold. Cut to 32
    // bits, each column would seem to take 0 bytes, so the size has to be checked in a wider type.
    RawFile hugeCell = File({Tab("T", {{"a", 0, 0, 0x40000000}, {"b", 0, 0, 0x40000000}}, {})});
    const std::vector<Case> cases = {
        {"a text key naming no blob", badKeyBlob},
        {"a text key blob without a terminator", keyWithoutNul},
        {"a key column beyond the columns", keyBeyondColumns},
        {"a negative element count", negativeCount},
        {"a negative row data size", negativeRowSize},
        {"blob sizes beyond the data block", blobsPastData},
        {"a negative blob size", negativeBlob},
        {"a row size beyond 32 bits", hugeCell},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReadResult result = Read(Encode(c.file));
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.file->damaged);
        EXPECT_TRUE(result.file->tables.empty());
        EXPECT_TRUE(result.file->blobs.empty());
    }
}

// The builder supplies the text tables, and Mixed adds a set flag, an integer key and a column of
// the unknown type 9, so the tests that use these bytes cover those as well.
std::vector<uint8_t> SampleDatabase()
{
    auto toc = SheetTool::BuildTableOfContents("x_toc.db", {"a.weapon", "b.config"}, "abc", {"c.skill"});
    // A table of every cell kind, keyed by integers, besides the text tables.
    Table& mixed = toc->AddTable("Mixed");
    for (const Column& column : {Column{"i", true, CellInt, 2, 0}, Column{"b", false, CellByte, 3, 0},
                                 Column{"v", false, CellValue, 1, 0}, Column{"x", false, 9, 4, 0}})
        mixed.AddColumn(column);
    mixed.keyColumn = 0;
    std::vector<uint8_t> rows(30, 9);
    // Makes the first key 0x09090901, as the lowest byte comes first, where untouched bytes would
    // give 0x09090909. A following row made up of nines thus has another key.
    rows[0] = 1;
    mixed.SetRows(rows);
    return SheetTool::WriteDatabase(*toc);
}

// Equal bytes mean that the reader keeps everything the writer needs, including column flags and
// the type and count of a column that takes no room.
TEST(DataFileFormat, WritingWhatWasReadGivesTheSameBytes)
{
    const std::vector<uint8_t> bytes = SampleDatabase();
    ReadResult result = Read(bytes);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(SheetTool::WriteDatabase(*result.file), bytes);
    const Table* entries = result.file->FindTable("Entries");
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->FindTextKey("b.config"), 1);
    EXPECT_STREQ(CellRef(result.file->FindTable("Dependencies"), 0, 0).ReadText(), "c.skill");
}

// Tries each prefix from the empty one to the one that lacks just the last byte. A cut inside the
// tag must fail the read too, unlike a complete tag that is wrong, which is accepted with a flag.
TEST(DataFileFormat, RefusesATruncatedFileAtEveryLength)
{
    const std::vector<uint8_t> bytes = SampleDatabase();
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        ReadResult result = Read(cut);
        EXPECT_FALSE(result.ok) << "length " << length;
        EXPECT_TRUE(result.file->tables.empty()) << "length " << length;
    }
}

TEST(DataFileFormat, SurvivesACorruptedByteAnywhere)
{
    const std::vector<uint8_t> bytes = SampleDatabase();
    int refused = 0;
    // The three masks invert the whole byte, its top bit and its lowest bit. In the last byte of a
    // stored int the top bit is the sign, so counts and sizes turn negative there.
    for (size_t at = 0; at < bytes.size(); ++at)
        for (uint8_t flip : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)})
        {
            std::vector<uint8_t> damaged = bytes;
            damaged[at] ^= flip;
            ReadResult result = Read(damaged);
            if (!result.ok)
            {
                ++refused;
                EXPECT_TRUE(result.file->tables.empty());
                // A refused file has no tables left to examine.
                continue;
            }
            // Whatever was accepted is consistent with itself.
            for (const Table& table : result.file->tables)
                EXPECT_EQ(table.rows.size(),
                          static_cast<size_t>(table.rowCount) * static_cast<size_t>(table.rowSize));
            // Widening both values before the addition keeps the sum from overflowing 32 bits, and
            // a negative value would become huge and fail the comparison.
            for (const Blob& blob : result.file->blobs)
                EXPECT_LE(static_cast<size_t>(blob.offset) + static_cast<size_t>(blob.size),
                          result.file->data.size());
        }
    // Without a single refusal, the checks for refused files above would never have run.
    EXPECT_GT(refused, 0);
}

TEST(CellRef, ChecksEveryIndex)
{
    // A row is a 4-byte blob index and two single bytes. The 12 bytes thus make two rows: blob 0
    // with 1 and 2, then blob 5 with 3 and 4.
    RawFile file = File({Tab("T", {{"n", 0, 3, 1}, {"b", 0, 1, 2}}, {0, 0, 0, 0, 1, 2, 5, 0, 0, 0, 3, 4})},
                        {3}, {'h', 'i', 0});
    ReadResult result = Read(Encode(file));
    ASSERT_TRUE(result.ok);
    const Table* table = result.file->FindTable("T");
    EXPECT_STREQ(CellRef(table, 0, 0).ReadText(), "hi");
    EXPECT_EQ(CellRef(table, 1, 0).ReadText(), nullptr); // blob 5 does not exist
    EXPECT_EQ(CellRef(table, 2, 0).Row(), -1);
    EXPECT_EQ(CellRef(table, 0, 9).Column(), -1);
    int32_t value = 0;
    EXPECT_FALSE(CellRef(table, 0, 1).ReadInt(value)); // two bytes hold no int32
    const uint8_t* start = nullptr;
    int32_t size = 0;
    EXPECT_TRUE(CellRef(table, 0, 0).ReadBlob(start, size));
    // The size counts the terminating zero, so hi is 3 bytes long.
    EXPECT_EQ(size, 3);
    EXPECT_EQ(CellRef(nullptr, 0, 0).ReadText(), nullptr);
}

TEST(DataFileRegistry, CreatesEachNameOnceWithTheNextIndex)
{
    DataFileRegistry registry;
    DataFile* first = registry.Create("a.db");
    DataFile* second = registry.Create("b.db");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(second->index, 1);
    // A name already in use gives null and leaves the count at 2.
    EXPECT_EQ(registry.Create("a.db"), nullptr);
    EXPECT_EQ(registry.Count(), 2);
    EXPECT_EQ(registry.FindIndex("b.db"), 1);
    EXPECT_EQ(registry.FindIndex("c.db"), -1);
    EXPECT_EQ(registry.Get(2), nullptr);
    EXPECT_EQ(registry.Get(-1), nullptr);
    // Only the newest file can be removed, which keeps the indexes free of gaps. The order matters
    // here: once the second file is gone, the first would be the last one.
    EXPECT_FALSE(registry.RemoveLast(first));
    EXPECT_TRUE(registry.RemoveLast(second));
    EXPECT_EQ(registry.FindIndex("b.db"), -1);
}

TEST(DataSheetReadSerializer, ReadsLittleEndianAndStopsAtTheEnd)
{
    // Holds the int 0x12345678, the float 1.0 stored as 0x3F800000, a text with its length of 2 in
    // front, and one spare byte.
    const std::vector<uint8_t> bytes = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F,
                                        2,    0,    0,    0,    'o',  'k',  9};
    DataSheetReadSerializer serializer(bytes.data(), bytes.size());
    int32_t value = 0;
    float number = 0;
    std::string text;
    serializer.SerializeInt(value);
    serializer.SerializeFloat(number);
    serializer.SerializeString(text);
    EXPECT_EQ(value, 0x12345678);
    EXPECT_EQ(number, 1.0f);
    EXPECT_EQ(text, "ok");
    EXPECT_FALSE(serializer.HasFailed());
    serializer.SerializeInt(value); // one byte left
    // The variable held 0x12345678 before, so 0 shows that a failed read clears its target.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(serializer.HasFailed());

    // Claims a text of 0x7FFFFFFF bytes while one byte follows. The read must fail on the length
    // and empty the text, which still held ok.
    const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F, 'a'};
    DataSheetReadSerializer overlong(huge.data(), huge.size());
    overlong.SerializeString(text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(overlong.HasFailed());
}
} // namespace
