// Metadata blocks: byte order made little-endian once, entry lookup and its bounds.
#include <gtest/gtest.h>

#include <vector>

#include "Support/LogCapture.h"
#include "ZorRenderer/MetaData.h"

namespace ZorRenderer
{
namespace
{
// Shifts the bytes out one at a time, so the result does not depend on the host's byte order. The
// block must already reach at + 4 bytes; nothing is grown here.
void Put(std::vector<unsigned char>& block, size_t at, uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        block[at + size_t(i)] = uint8_t(value >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// A block with the given entry offsets and a data area of dataSize bytes valued 0, 1, 2...
std::vector<unsigned char> Block(const std::vector<int32_t>& offsets, uint32_t dataSize, bool bigEndian)
{
    // A 16-byte header, 4 bytes for each offset, then the data: two offsets and 8 data bytes give
    // 32.
    std::vector<unsigned char> block(16 + 4 * offsets.size() + dataSize, 0);
    block[0] = bigEndian ? 1 : 0;
    Put(block, 4, MetaData::kMagic, bigEndian);
    // The header holds the last index and not the count: two offsets store 1, an empty table
    // stores -1.
    Put(block, 8, uint32_t(int32_t(offsets.size()) - 1), bigEndian);
    Put(block, 12, dataSize, bigEndian);
    for (size_t i = 0; i < offsets.size(); ++i)
        Put(block, 16 + 4 * i, uint32_t(offsets[i]), bigEndian);
    // Data bytes are the same in both byte orders, as only the header fields and the table are
    // swapped.
    for (uint32_t i = 0; i < dataSize; ++i)
        block[16 + 4 * offsets.size() + i] = uint8_t(i);
    return block;
}
} // namespace

TEST(MetaDataTest, BigEndianBlockIsSwappedInPlaceOnce)
{
    std::vector<unsigned char> block = Block({0, 4}, 8, true);
    const std::vector<unsigned char> little = Block({0, 4}, 8, false);
    EXPECT_EQ(block[4], 'M');
    {
        const MetaData meta(block.data(), block.size());
        EXPECT_TRUE(meta.IsValid());
        EXPECT_EQ(meta.GetLastIndex(), 1);
        EXPECT_EQ(meta.GetDataSize(), 8u);
    }
    // Equality also covers byte 0, so the swap must clear the byte order mark. Otherwise a second
    // reader would swap the numbers back.
    EXPECT_EQ(block, little);
    EXPECT_EQ(block[4], 'A'); // the magic now reads little-endian
    const MetaData again(block.data(), block.size());
    EXPECT_EQ(block, little);
    ASSERT_NE(again.GetEntry(1, 4), nullptr);
    // Header, two table entries, then the entry's own offset of 4.
    EXPECT_EQ(again.GetEntry(1, 4), block.data() + 16 + 8 + 4);
}

TEST(MetaDataTest, EntryLookupTable)
{
    // Entries at 0, 8, missing, 30, -2 in a 32-byte data area.
    const std::vector<int32_t> offsets = {0, 8, -1, 30, -2};
    const size_t data = 16 + 4 * offsets.size();
    // An entry must end inside the 32 data bytes: 8 + 24 fits and 8 + 25 does not, 30 + 2 fits and
    // 30 + 3 does not. Negative offsets give null, as do the indices 5 and -1 even at size 0.
    const struct
    {
        int32_t index;
        uint32_t size;
        long expected; // offset into the data area, -1 for null
    } cases[] = {
        {0, 32, 0}, {1, 24, 8}, {1, 25, -1}, {2, 1, -1},  {3, 2, 30},
        {3, 3, -1}, {4, 1, -1}, {5, 0, -1},  {-1, 0, -1}, {0, 0, 0},
    };
    for (const bool big : {false, true})
    {
        std::vector<unsigned char> block = Block(offsets, 32, big);
        const MetaData meta(block.data(), block.size());
        for (const auto& c : cases)
        {
            const unsigned char* entry = meta.GetEntry(c.index, c.size);
            if (c.expected < 0)
                EXPECT_EQ(entry, nullptr) << c.index << " " << c.size;
            else
                EXPECT_EQ(entry, block.data() + data + size_t(c.expected)) << c.index << " " << c.size;
        }
    }
}

TEST(MetaDataTest, NoEntriesWithLastIndexMinusOne)
{
    std::vector<unsigned char> block = Block({}, 16, false);
    const MetaData meta(block.data(), block.size());
    EXPECT_TRUE(meta.IsValid());
    // Index -1 equals the stored last index here and must still be refused.
    for (const int32_t index : {-1, 0, 1})
        EXPECT_EQ(meta.GetEntry(index, 0), nullptr);
}

TEST(MetaDataTest, UnsoundBlocksYieldNothingAndStayUntouched)
{
    // Spoils one field of an otherwise valid big-endian block. A reader that swapped before
    // checking would leave traces in it.
    const auto withField = [](size_t at, uint32_t value)
    {
        std::vector<unsigned char> block = Block({0}, 8, true);
        Put(block, at, value, true);
        return block;
    };
    std::vector<unsigned char> cut = Block({0}, 8, true);
    cut.resize(15); // shorter than the header
    // A last index of 1 claims two table entries: 16 + 8 + 8 = 32 bytes in a block of 28. The huge
    // values must not slip through by overflowing such a sum.
    const std::vector<std::vector<unsigned char>> blocks = {
        withField(4, 0x4154454D), // magic in the wrong order
        withField(8, 1),          // a table longer than the block
        withField(8, uint32_t(-2)),
        withField(8, 0x7FFFFFFF),
        withField(12, 9), // a data area longer than the block
        withField(12, 0xFFFFFFFF),
        cut,
    };
    for (const std::vector<unsigned char>& original : blocks)
    {
        std::vector<unsigned char> block = original;
        Common::CLogCapture log;
        const MetaData meta(block.data(), block.size());
        EXPECT_FALSE(meta.IsValid());
        EXPECT_TRUE(log.Contains("Invalid data"));
        EXPECT_EQ(meta.GetEntry(0, 0), nullptr);
        EXPECT_EQ(block, original);
    }
}

TEST(MetaDataTest, NullBlock)
{
    Common::CLogCapture log;
    const MetaData meta(nullptr, 0);
    EXPECT_FALSE(meta.IsValid());
    EXPECT_TRUE(log.Contains("No Data"));
    log.Clear();
    // The constructor reports a null block, while this function returns null without logging; the
    // log is cleared first to tell the two apart.
    EXPECT_EQ(GetMetaEntry(nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    std::vector<unsigned char> block = Block({4}, 8, false);
    // Data starts at 16 + 4 = 20, and offset 4 with size 4 ends exactly at the end of the 8 data
    // bytes.
    EXPECT_EQ(GetMetaEntry(block.data(), block.size(), 0, 4), block.data() + 20 + 4);
}
} // namespace ZorRenderer
