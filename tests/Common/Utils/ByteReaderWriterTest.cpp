// The byte reader and writer: every width in both byte orders, byte for byte, and reads that
// do not fit failing without touching what lies past the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Common/Utils/ByteReader.h"
#include "Common/Utils/ByteWriter.h"

using Common::CByteReader;
using Common::CByteWriter;

namespace
{
// The casts choose how many bytes each call writes: 1 + 2 + 4 + 8 + 4 + 2 = 21. The reads in the
// test must follow the same order and widths, since nothing in the bytes marks a type.
void WriteSample(CByteWriter& writer)
{
    writer.Write(uint8_t(0xA1));
    writer.Write(int16_t(-2));
    writer.Write(uint32_t(0x01020304));
    writer.Write(int64_t(0x1122334455667788));
    writer.Write(2.5f);
    writer.WriteBytes("ok", 2);
}
} // namespace

TEST(ByteReaderWriter, EveryWidthInBothOrdersByteForByte)
{
    // The expected bytes are spelled out: -2 is 0xFFFE and 2.5f is 0x40200000, each reversed in
    // the little-endian row. Single bytes and the "ok" from WriteBytes are the same in both.
    const struct
    {
        bool bigEndian;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {false, {0xA1, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x88, 0x77, 0x66, 0x55,
                 0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x20, 0x40, 'o',  'k'}},
        {true, {0xA1, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0x11, 0x22, 0x33, 0x44,
                0x55, 0x66, 0x77, 0x88, 0x40, 0x20, 0x00, 0x00, 'o',  'k'}},
    };
    for (const auto& c : cases)
    {
        CByteWriter writer(c.bigEndian);
        WriteSample(writer);
        EXPECT_EQ(writer.GetBytes(), c.bytes) << c.bigEndian;

        // Reads the expected table and not the writer's output, so the same mistake in reader and
        // writer cannot cancel out.
        CByteReader reader(c.bytes.data(), c.bytes.size(), c.bigEndian);
        uint8_t u8 = 0;
        int16_t i16 = 0;
        uint32_t u32 = 0;
        int64_t i64 = 0;
        float f = 0;
        char text[2] = {};
        EXPECT_TRUE(reader.Read(u8) && reader.Read(i16) && reader.Read(u32) && reader.Read(i64) &&
                    reader.Read(f) && reader.ReadBytes(text, 2));
        EXPECT_EQ(u8, 0xA1);
        EXPECT_EQ(i16, -2);
        EXPECT_EQ(u32, 0x01020304u);
        EXPECT_EQ(i64, 0x1122334455667788);
        EXPECT_EQ(f, 2.5f);
        EXPECT_EQ(std::string(text, 2), "ok");
        EXPECT_EQ(reader.GetRemaining(), 0u);
        EXPECT_FALSE(reader.HasFailed());
    }
}

TEST(ByteReaderWriter, AReadThatDoesNotFitFailsAndReadsNothing)
{
    // The sixth byte lies past the reader's end: it must never be read.
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 0xEE};
    CByteReader reader(bytes, 5);
    uint32_t word = 0;
    ASSERT_TRUE(reader.Read(word));
    uint16_t cut = 0x7777;
    // Four of the five bytes are used, so one is left where two are needed. The position stays at
    // 4.
    EXPECT_FALSE(reader.Read(cut));
    EXPECT_EQ(cut, 0) << "the output is zero, not half read";
    EXPECT_EQ(reader.GetPosition(), 4u);
    EXPECT_TRUE(reader.HasFailed());
    uint8_t last = 9;
    // One byte is still left and would fit, but the earlier failure makes this read fail and zero
    // its output too.
    EXPECT_FALSE(reader.Read(last)) << "a failed reader stays failed";
    EXPECT_EQ(last, 0);

    CByteReader blocks(bytes, 5);
    uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Six bytes are asked of five: none are copied, not even those that exist, and the six asked
    // for are zeroed.
    EXPECT_FALSE(blocks.ReadBytes(out, 6));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[5], 0);
    EXPECT_EQ(out[6], 9) << "nothing past the count";
    EXPECT_FALSE(CByteReader(bytes, 5).Skip(6));
    EXPECT_FALSE(CByteReader(nullptr, 5).Read(word)) << "no data holds no bytes";
}

TEST(ByteReaderWriter, WriteAtChangesOnlyBytesAlreadyWritten)
{
    CByteWriter writer;
    writer.Write(uint32_t(0));
    writer.Write(uint16_t(0xBEEF));
    EXPECT_TRUE(writer.WriteAt(0, uint32_t(0xCAFEF00D)));
    // Six bytes are written, and 4 + 4 = 8 would pass them. A refused write changes nothing, so
    // 0xBEEF is still there at the end.
    EXPECT_FALSE(writer.WriteAt(4, uint32_t(1))) << "would run past the end";
    EXPECT_FALSE(writer.WriteAt(9, uint8_t(1)));
    EXPECT_EQ(writer.GetBytes(), (std::vector<uint8_t>{0x0D, 0xF0, 0xFE, 0xCA, 0xEF, 0xBE}));
}
