/*
 * Pins down the byte buffer: how it grows, how values are laid out, who owns the bytes, and what a
 * failed read or write leaves behind. Reading and writing share one position, so a test that fills
 * a buffer moves it back with SetPosition before reading. Outputs are often preset to a marker
 * such as "kept", which shows that a failed read did not touch them. The last test drives the
 * readers over damaged input and checks positions and sizes against the input length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ZorNet/Core/Buffer.h"

using namespace ZorNet;

namespace
{
// Copies the whole content from the start up to the size. The position plays no part, so a buffer
// can be compared halfway through reading.
std::vector<uint8_t> Bytes(const Buffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}
} // namespace

TEST(Buffer, GrowsTo16ThenDoubles)
{
    struct Case
    {
        uint32_t written;
        uint32_t capacity;
        uint32_t steps;
    };
    // Steps count the capacities passed through, not the writes. One write of 1200 bytes goes 16,
    // 32, 64, 128, 256, 512, 1024, 2048, which is 8 steps.
    const Case cases[] = {{1, 16, 1}, {16, 16, 1}, {17, 32, 2}, {33, 64, 3}, {100, 128, 4}, {1200, 2048, 8}};
    for (const Case& c : cases)
    {
        Buffer buffer;
        const std::vector<uint8_t> bytes(c.written, 7);
        ASSERT_TRUE(buffer.Write(c.written, bytes.data()));
        EXPECT_EQ(buffer.GetCapacity(), c.capacity) << c.written;
        EXPECT_EQ(buffer.GetGrowthSteps(), c.steps) << c.written;
        EXPECT_EQ(buffer.GetSize(), c.written);
        EXPECT_EQ(buffer.GetPosition(), c.written);
    }
    // Growing an existing buffer at least doubles it.
    Buffer buffer;
    buffer.WriteU8(1);
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 100; ++i)
    {
        buffer.WriteU8(2);
        // Records a capacity when it differs from the last one. With the first byte the buffer
        // ends at 101 bytes, which needs 128.
        if (capacities.empty() || capacities.back() != buffer.GetCapacity())
            capacities.push_back(buffer.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{16, 32, 64, 128}));
}

TEST(Buffer, LittleEndianValuesAndStringsLayout)
{
    Buffer buffer;
    ASSERT_TRUE(buffer.WriteU8(0xAB));
    ASSERT_TRUE(buffer.WriteU16(0x1234));
    ASSERT_TRUE(buffer.WriteU32(0xDEADBEEF));
    ASSERT_TRUE(buffer.WriteU64(0x0102030405060708ull));
    ASSERT_TRUE(buffer.WriteString("abc"));
    ASSERT_TRUE(buffer.WriteString(""));
    ASSERT_TRUE(buffer.WritePadding(2));
    // 0x1234 is stored as 0x34, 0x12. A string is a four-byte length and its characters with no
    // terminator, so "" is four zero bytes, and padding is written as 'x'.
    const std::vector<uint8_t> expected = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 8,  7, 6,
                                           5,    4,    3,    2,    1,    3,    0,    0,  0, 'a',
                                           'b',  'c',  0,    0,    0,    0,    'x',  'x'};
    EXPECT_EQ(Bytes(buffer), expected);

    ASSERT_TRUE(buffer.SetPosition(0));
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    // Starts non-empty so that reading a zero-length string has to clear it.
    std::string text, empty = "not empty";
    EXPECT_TRUE(buffer.ReadU8(u8));
    EXPECT_TRUE(buffer.ReadU16(u16));
    EXPECT_TRUE(buffer.ReadU32(u32));
    EXPECT_TRUE(buffer.ReadU64(u64));
    EXPECT_TRUE(buffer.ReadString(text));
    EXPECT_TRUE(buffer.ReadString(empty));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(empty, "");
    // The two bytes left are the padding: the position is 26 of 28.
    EXPECT_EQ(buffer.GetRemaining(), 2u);
}

TEST(Buffer, ViewsAreReadOnly)
{
    uint8_t bytes[4] = {1, 2, 3, 4};
    // With false as the third argument the buffer points at the caller's array; with true, as
    // below, it takes its own copy.
    Buffer view(bytes, 4, false, false);
    EXPECT_FALSE(view.OwnsData());
    EXPECT_TRUE(view.Write(0, bytes)) << "a write of 0 bytes succeeds on a view";
    EXPECT_FALSE(view.WriteU8(9));
    EXPECT_FALSE(view.WriteString("a"));
    uint32_t value = 0;
    // Reading all four bytes also shows that the refused writes did not move the position.
    EXPECT_TRUE(view.ReadU32(value));
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_EQ(bytes[0], 1) << "a failed write leaves the content unchanged";

    Buffer copied(bytes, 4, true, false);
    EXPECT_TRUE(copied.OwnsData());
    EXPECT_NE(copied.GetData(), bytes);
    // A copied array gets exactly its own length as capacity, not the 16 that a first write would
    // give, and counts as one growth step.
    EXPECT_EQ(copied.GetCapacity(), 4u);
    EXPECT_EQ(copied.GetGrowthSteps(), 1u);
}

TEST(Buffer, ReadsFailWithoutMovingWhenShort)
{
    Buffer buffer;
    const std::vector<uint8_t> ten(10, 5);
    buffer.Write(10, ten.data());
    ASSERT_TRUE(buffer.SetPosition(8));
    uint32_t u32 = 0;
    // Two bytes remain and four are needed. A refused read takes nothing, so the position stays at
    // 8 and the next one-byte read succeeds.
    EXPECT_FALSE(buffer.ReadU32(u32));
    EXPECT_EQ(buffer.GetPosition(), 8u);
    uint8_t u8 = 0;
    EXPECT_TRUE(buffer.ReadU8(u8));
    EXPECT_EQ(buffer.GetPosition(), 9u);
    // Reads stop at the size, not at the capacity of 16.
    uint16_t u16 = 0;
    EXPECT_FALSE(buffer.ReadU16(u16));
    // The size is 10: a position past it is refused even though the capacity would hold it.
    EXPECT_FALSE(buffer.SetPosition(11));
}

TEST(Buffer, LengthsThatWouldWrapThePositionAreRefused)
{
    Buffer buffer;
    const std::vector<uint8_t> ten(10, 5);
    buffer.Write(10, ten.data());
    buffer.SetPosition(8);
    uint8_t sink[16] = {};
    // 8 + 0xFFFFFFFC wraps to 4, which is inside the size: the read must still fail.
    EXPECT_FALSE(buffer.Read(0xFFFFFFFCu, sink));
    EXPECT_EQ(buffer.GetPosition(), 8u);

    Buffer text;
    // After the length the position is 4, and 4 + 0xFFFFFFFF wraps to 3, inside the five bytes.
    // The check must not be fooled by that sum.
    text.WriteU32(0xFFFFFFFFu);
    text.WriteU8('a');
    text.SetPosition(0);
    std::string out = "kept";
    EXPECT_FALSE(text.ReadString(out));
    EXPECT_EQ(out, "kept");

    Buffer grown;
    grown.WriteU8(1);
    // The sum 1 + 0xFFFFFFF8 still fits 32 bits, but the next doubled capacity, 2^32, does not.
    // The refusal has to come before any copying, since the source holds only ten bytes.
    EXPECT_FALSE(grown.Write(0xFFFFFFF8u, ten.data())) << "a growth that cannot fit 32 bits fails";
    EXPECT_EQ(grown.GetSize(), 1u);
}

TEST(Buffer, StringWithShortBodyFailsAfterTheLength)
{
    Buffer buffer;
    buffer.WriteU32(100);
    const std::vector<uint8_t> fifty(50, 'q');
    buffer.Write(50, fifty.data());
    buffer.SetPosition(0);
    std::string text = "kept";
    EXPECT_FALSE(buffer.ReadString(text));
    // The length was readable and stays consumed; the body, 50 bytes of the promised 100, is not.
    // A caller that wants to retry must move the position back by itself.
    EXPECT_EQ(buffer.GetPosition(), 4u);
    EXPECT_EQ(text, "kept");

    Buffer shortLength;
    shortLength.WriteU16(3);
    shortLength.SetPosition(0);
    EXPECT_FALSE(shortLength.ReadString(text));
    // Two bytes cannot hold the four-byte length, so here nothing is consumed.
    EXPECT_EQ(shortLength.GetPosition(), 0u);
}

TEST(Buffer, BufferInsideBuffer)
{
    Buffer inner;
    inner.WriteString("hi");
    Buffer outer;
    ASSERT_TRUE(inner.WriteTo(outer));
    // The outer length is 6: the inner string's own four-byte length plus two characters. The
    // whole inner content is written although its position already stands at the end.
    EXPECT_EQ(Bytes(outer), (std::vector<uint8_t>{6, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'}));

    outer.SetPosition(0);
    Buffer read;
    // Old content that ReadFrom must replace rather than append to.
    read.WriteU32(77);
    ASSERT_TRUE(read.ReadFrom(outer));
    EXPECT_EQ(Bytes(read), (std::vector<uint8_t>{2, 0, 0, 0, 'h', 'i'}));
    EXPECT_EQ(outer.GetPosition(), 10u);

    Buffer zero;
    zero.WriteU32(0);
    zero.SetPosition(0);
    ASSERT_TRUE(read.ReadFrom(zero)) << "a length of 0 empties the buffer";
    EXPECT_EQ(read.GetSize(), 0u);
    EXPECT_EQ(read.GetPosition(), 0u);

    Buffer truncated;
    truncated.WriteU32(5);
    truncated.WriteU8(1);
    truncated.SetPosition(0);
    Buffer target;
    target.WriteU8(9);
    // The length promises 5 bytes and one follows. The target must keep its old content, so it
    // cannot be emptied before the length is checked.
    EXPECT_FALSE(target.ReadFrom(truncated));
    EXPECT_EQ(Bytes(target), (std::vector<uint8_t>{9}));
}

TEST(Buffer, CopyAttachDetach)
{
    Buffer buffer;
    buffer.WriteU32(0x11223344);
    buffer.WriteU32(0x55667788);
    buffer.SetPosition(4);
    Buffer copy(buffer);
    // A copy starts reading at 0 even though the source stands at 4, and it has storage of its
    // own.
    EXPECT_EQ(copy.GetPosition(), 0u);
    EXPECT_EQ(copy.GetSize(), 8u);
    EXPECT_EQ(copy.GetCapacity(), buffer.GetCapacity());
    EXPECT_EQ(copy.GetGrowthSteps(), buffer.GetGrowthSteps());
    EXPECT_NE(copy.GetData(), buffer.GetData());
    EXPECT_EQ(Bytes(copy), Bytes(buffer));

    // Detach empties the buffer and hands its bytes to the caller, who owns them until Attach
    // passes them on.
    uint8_t* taken = buffer.Detach();
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);
    Buffer attached;
    attached.Attach(taken, 8);
    EXPECT_TRUE(attached.OwnsData());
    EXPECT_EQ(attached.GetSize(), 8u);
    EXPECT_EQ(attached.GetPosition(), 0u);
    EXPECT_EQ(attached.GetGrowthSteps(), 1u);
    uint32_t value = 0;
    EXPECT_TRUE(attached.ReadU32(value));
    EXPECT_EQ(value, 0x11223344u);

    Buffer* heap = new Buffer(attached);
    Buffer::Destroy(heap);
}

// Every truncation of valid encodings and random bytes go through every reader without a fault.
TEST(Buffer, ReadersSurviveTruncatedAndRandomInput)
{
    Buffer valid;
    valid.WriteString("a string of some length");
    valid.WriteU64(0x8877665544332211ull);
    // Taken as a length by ReadString or ReadFrom, this value is far larger than the input.
    valid.WriteU32(0xFFFFFFF0u);
    Buffer nested;
    nested.WriteString("nested");
    nested.WriteTo(valid);
    valid.WriteU16(7);

    auto readAll = [](const uint8_t* bytes, uint32_t length)
    {
        // The start picks both the offset and the first reader, and eight rounds reach all six
        // readers. Start 2 runs U16, U32, U64, nested buffer, string, U8, U16, U32.
        for (int start = 0; start < 6; ++start)
        {
            Buffer view(bytes, length, false, false);
            // Clamped because a position past the size would be refused, leaving the view at 0.
            view.SetPosition(std::min<uint32_t>(start, length));
            std::string text;
            uint8_t u8;
            uint16_t u16;
            uint32_t u32;
            uint64_t u64;
            Buffer inner;
            for (int round = 0; round < 8; ++round)
            {
                const uint32_t before = view.GetPosition();
                switch ((start + round) % 6)
                {
                case 0:
                    view.ReadString(text);
                    break;
                case 1:
                    view.ReadU8(u8);
                    break;
                case 2:
                    view.ReadU16(u16);
                    break;
                case 3:
                    view.ReadU32(u32);
                    break;
                case 4:
                    view.ReadU64(u64);
                    break;
                default:
                    inner.ReadFrom(view);
                    break;
                }
                // A failed string read may keep its length consumed, so the position is only
                // required not to go back and not to pass the end.
                EXPECT_GE(view.GetPosition(), before);
                EXPECT_LE(view.GetPosition(), length);
                EXPECT_LE(text.size(), length);
                EXPECT_LE(inner.GetSize(), length);
            }
        }
    };
    for (uint32_t length = 0; length <= valid.GetSize(); ++length)
    {
        // A fresh heap copy of exactly the truncated length lets AddressSanitizer see any overread.
        std::vector<uint8_t> truncated(valid.GetData(), valid.GetData() + length);
        readAll(truncated.data(), length);
    }
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<uint8_t> bytes(random() % 48);
        // At least a quarter of the bytes are 0xFF, which makes huge length fields common.
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
        readAll(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}
