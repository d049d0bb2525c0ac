// The engine file tool: sources parsed and refused by line, META blocks in bytes, engine
// files written and read back through the game's link code, and blocks that only dump as
// bytes.
#include <gtest/gtest.h>

#include <vector>

#include "Common/Utils/ByteOrder.h"
#include "Support/LogCapture.h"
#include "tools/zef/LinkSource.h"

using namespace ZefTool;

namespace
{
const char kSource[] = "# two records\n"
                       "flag 251\n"
                       "persistent 0\n"
                       "record 1 09 08 07   # raw bytes\n"
                       "meta 0\n"
                       "entry 2 Cc\n"
                       "entry 0 aa bb\n"
                       "end\n"
                       "record 3\n";

LinkSource Parsed(const std::string& text)
{
    LinkSource source;
    std::string error;
    EXPECT_TRUE(ParseLinkSource(text, source, error)) << error;
    return source;
}
} // namespace

TEST(LinkSourceTest, ASourceGivesItsFlagPersistenceAndRecords)
{
    const LinkSource source = Parsed(kSource);
    EXPECT_EQ(source.flag, 251);
    EXPECT_FALSE(source.persistent);
    ASSERT_EQ(source.records.size(), 3u);
    EXPECT_EQ(source.records[0].bytes, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_TRUE(source.records[1].meta);
    // Entries come in index order whatever order the source gives them in.
    ASSERT_EQ(source.records[1].entries.size(), 2u);
    EXPECT_EQ(source.records[1].entries[0].first, 0);
    EXPECT_EQ(source.records[1].entries[0].second, (std::vector<uint8_t>{0xAA, 0xBB}));
    EXPECT_EQ(source.records[1].entries[1].first, 2);
    EXPECT_EQ(source.records[2].type, 3);
    EXPECT_TRUE(source.records[2].bytes.empty());
    EXPECT_EQ(Parsed(FormatLinkSource(source)), source);
}

TEST(LinkSourceTest, BadSourcesAreRefusedWithTheirLine)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"flag 256\n", "line 1: expected flag, persistent, record or meta"},
        {"flag\n", "line 1: expected flag, persistent, record or meta"},
        {"\npersistent 2\n", "line 2: expected flag, persistent, record or meta"},
        {"record 1 0g\n", "line 1: record bytes are two hex digits each"},
        {"record 1 abc\n", "line 1: record bytes are two hex digits each"},
        {"meta 0 01\n", "line 1: a meta line has only its type"},
        {"meta 0\nentry 65536 01\nend\n", "line 2: expected entry <index 0..65535> or end"},
        {"meta 0\nentry -1 01\nend\n", "line 2: expected entry <index 0..65535> or end"},
        {"meta 0\nentry 1 01\nentry 1 02\nend\n", "line 3: entry given twice"},
        {"meta 0\nentry 0 01\n", "line 2: meta block without end"},
        {"meta 0\nrecord 1 01\nend\n", "line 2: expected entry <index 0..65535> or end"},
    };
    for (const Case& c : cases)
    {
        LinkSource source;
        std::string error;
        EXPECT_FALSE(ParseLinkSource(c.text, source, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(LinkSourceTest, AMetaBlockIsLaidOutInBytes)
{
    const LinkSource source = Parsed(kSource);
    const std::vector<uint8_t> expected = {
        0,    0,    0,    0,    // marker: little-endian, three unused bytes
        0x41, 0x54, 0x45, 0x4D, // magic 0x4D455441, little-endian
        2,    0,    0,    0,    // last index
        3,    0,    0,    0,    // data size
        0,    0,    0,    0,    // entry 0 at 0
        0xFF, 0xFF, 0xFF, 0xFF, // entry 1 missing
        2,    0,    0,    0,    // entry 2 at 2
        0xAA, 0xBB, 0xCC,       // data
    };
    EXPECT_EQ(BuildMetaBlock(source.records[1]), expected);
    SourceRecord empty;
    empty.meta = true;
    EXPECT_EQ(BuildMetaBlock(empty),
              (std::vector<uint8_t>{0, 0, 0, 0, 0x41, 0x54, 0x45, 0x4D, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST(LinkSourceTest, EngineFilesReadBackAsTheirSource)
{
    const LinkSource source = Parsed(kSource);
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteLinkSource(source, file));
    // The header of a link file with flag 251.
    ASSERT_GE(file.size(), 11u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 11),
              (std::vector<uint8_t>{'Z', 'E', 'F', 1, 1, 12, 0xFB, 0xFB, 0x47, 0xAF, 0x99}));
    LinkSource read;
    std::string error;
    ASSERT_TRUE(ReadLinkSource(file, read, error)) << error;
    EXPECT_EQ(read, source);
}

TEST(LinkSourceTest, BlocksTheEntriesCannotRebuildDumpAsBytes)
{
    // Big-endian, entries stored out of index order, and a block too short for its table.
    std::vector<uint8_t> bigEndian = {1, 0, 0, 0, 0x4D, 0x45, 0x54, 0x41, 0, 0, 0,
                                      0, 0, 0, 0, 1,    0,    0,    0,    0, 7};
    std::vector<uint8_t> reordered = {0, 0, 0, 0, 0x41, 0x54, 0x45, 0x4D, 1, 0, 0, 0, 2,
                                      0, 0, 0, 1, 0,    0,    0,    0,    0, 0, 0, 5, 6};
    std::vector<uint8_t> shortTable = {0, 0, 0, 0, 0x41, 0x54, 0x45, 0x4D, 9, 0, 0, 0, 0, 0, 0, 0};
    for (const std::vector<uint8_t>& block : {bigEndian, reordered, shortTable})
    {
        LinkSource source;
        source.records.push_back(SourceRecord{0, false, block, {}});
        std::vector<uint8_t> file;
        ASSERT_TRUE(WriteLinkSource(source, file));
        Common::CLogCapture log;
        LinkSource read;
        std::string error;
        ASSERT_TRUE(ReadLinkSource(file, read, error)) << error;
        EXPECT_EQ(read, source);
    }
}

TEST(LinkSourceTest, FilesTheReaderRefusesAreNotDumped)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteLinkSource(Parsed(kSource), file));
    std::vector<uint8_t> otherVersion = file;
    otherVersion[5] = 11;
    const std::vector<uint8_t> cut(file.begin(), file.end() - 1);
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {otherVersion, "not a link engine file of version 1.1.12"},
        {std::vector<uint8_t>(file.begin(), file.begin() + 5), "not a link engine file of version 1.1.12"},
        {cut, "the link payload is damaged"},
    };
    for (const Case& c : cases)
    {
        Common::CLogCapture log;
        LinkSource read;
        std::string error;
        EXPECT_FALSE(ReadLinkSource(c.bytes, read, error));
        EXPECT_EQ(error, c.error);
    }
}
