/*
 * Checks the checksum functions against pinned numbers and against zlib as an independent
 * reference. The string form follows zlib's convention, in which the seed is inverted on entry and
 * the result on exit, so a result can be passed on as the next seed. The byte form starts from all
 * ones and leaves out the last inversion, so its expected value is the complement of zlib's. Class
 * ids are string checksums of the class name with an all-ones seed.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/Crc32.h"

using namespace Common;

TEST(Crc32, PinnedValues)
{
    struct Case
    {
        const char* name;
        uint32_t actual;
        uint32_t expected;
    };
    // The text and byte rows for abc are tied together: 0x352441C2 with its bits inverted is
    // 0xCADBBE3D. A null text gives 0 instead of handing back the seed.
    const Case cases[] = {
        {"abc with the new-checksum seed", Crc32String("abc", 0xFFFFFFFFu), 0x359A672Fu},
        {"abc with seed 0 is the published value", Crc32String("abc", 0), 0x352441C2u},
        {"empty text", Crc32String("", 0xFFFFFFFFu), 0xFFFFFFFFu},
        {"null text", Crc32String(nullptr, 0xFFFFFFFFu), 0u},
        {"null first text of two", Crc32Strings(nullptr, "abc", 0xFFFFFFFFu), 0u},
        {"bytes of abc without final inversion", Crc32Bytes(3, "abc"), 0xCADBBE3Du},
        {"table entry 1", Crc32TableEntry(1), 0x77073096u},
        {"class id is the name's checksum", MakeClassId("CRoomBuildRequest"),
         Crc32String("CRoomBuildRequest", 0xFFFFFFFFu)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(Crc32, SeedChainsAcrossTexts)
{
    // A null second text adds nothing, so the split ab + c must equal abc followed by null.
    EXPECT_EQ(Crc32Strings("ab", "c", 0xFFFFFFFFu), Crc32Strings("abc", nullptr, 0xFFFFFFFFu));
    EXPECT_EQ(Crc32String("c", Crc32String("ab", 0xFFFFFFFFu)), Crc32String("abc", 0xFFFFFFFFu));
    EXPECT_EQ(Crc32Strings("lua\\Utility\\", "Init.luac", 7u),
              Crc32String("Init.luac", Crc32String("lua\\Utility\\", 7u)));
}

// zlib inverts its seed on entry, so passing all ones starts the register at 0.
TEST(Crc32, GameSeedMatchesZlibSeededWithAllOnes)
{
    const char* names[] = {"abc", "CActorPlayerDungeon", "lua\\Rooms\\Lair.luac", ""};
    for (const char* name : names)
        EXPECT_EQ(Crc32String(name, 0xFFFFFFFFu),
                  uint32_t(crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(name), uInt(strlen(name)))))
            << name;
}

TEST(Crc32, HighBytesIndexTheTableUnsigned)
{
    // Where plain char is signed these bytes are negative, and used directly as an index they
    // would reach before the table. The closing 0 ends the text and is not counted in the 3 bytes
    // given to zlib.
    const char text[] = {char(0x80), char(0xFF), char(0xC3), 0};
    const unsigned char bytes[] = {0x80, 0xFF, 0xC3};
    // With seed 0 the game's string checksum is the published CRC-32, which zlib computes.
    EXPECT_EQ(Crc32String(text, 0), uint32_t(crc32(0, bytes, 3)));
}

TEST(Crc32, BytesMatchZlibAtEveryLengthAndAlignment)
{
    std::vector<unsigned char> data(300);
    // 131 is odd, so the byte values run through all 256 before they repeat.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 131 + 7);
    // Eight successive start offsets reach each alignment within 8 bytes, and the step of 13
    // varies the length left over after whole words.
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t length = 0; length + offset <= data.size(); length += 13)
        {
            // zlib seeded with 0 starts its register at 0xFFFFFFFF and inverts it at the end.
            const uint32_t zlibValue = uint32_t(crc32(0, data.data() + offset, uInt(length)));
            ASSERT_EQ(Crc32Bytes(length, data.data() + offset), ~zlibValue)
                << "offset " << offset << " length " << length;
        }
}

// Every length from 0 to 4096 at even and odd offsets: the folded form (on a processor with
// carry-less multiplication), the table form and zlib give one value.
TEST(Crc32, FoldedAndTableFormsAgreeAtEveryLength)
{
    constexpr size_t kLongest = 4096;
    const size_t offsets[] = {0, 1, 3, 7, 8, 13, 15};
    // The spare 16 bytes hold the largest offset: 15 + 4096 stays below 4112.
    std::vector<unsigned char> data(kLongest + 16);
    uint32_t noise = 0x9E3779B9u;
    for (unsigned char& byte : data)
    {
        // A fixed starting number makes failures repeatable. The top byte is taken because the low
        // bits of such a generator repeat after a short period.
        noise = noise * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(noise >> 24);
    }
    for (size_t offset : offsets)
        for (size_t length = 0; length <= kLongest; ++length)
        {
            const unsigned char* at = data.data() + offset;
            const uint32_t expected = ~uint32_t(crc32(0, at, uInt(length)));
            // Both forms are compared with zlib rather than with each other, so a failure tells
            // which of them is wrong.
            ASSERT_EQ(Crc32BytesByTables(length, at), expected)
                << "offset " << offset << " length " << length;
            ASSERT_EQ(Crc32Bytes(length, at), expected) << "offset " << offset << " length " << length;
        }
}

// Runs of one byte value reach the reduction with every bit pattern a lane can hold.
TEST(Crc32, FoldedFormOfUniformBuffers)
{
    for (int value : {0x00, 0xFF, 0x80, 0x01})
        for (size_t length : {size_t(64), size_t(80), size_t(128), size_t(1000), size_t(65536)})
        {
            // The lengths include exact multiples of 64 as well as 80, which leaves 16 bytes over,
            // and 1000, which leaves 40.
            const std::vector<unsigned char> data(length, static_cast<unsigned char>(value));
            EXPECT_EQ(Crc32Bytes(length, data.data()), ~uint32_t(crc32(0, data.data(), uInt(length))))
                << "value " << value << " length " << length;
        }
}

namespace
{
struct Named
{
    VORLUND_CLASS_ID("ZorRenderer::Camera")
};
} // namespace

TEST(Crc32, ClassIdIsCachedPerClass)
{
    // The id depends on the name text alone, so renaming the string changes the id.
    EXPECT_EQ(Named::GetClassId(), Crc32Strings("ZorRenderer::Camera", nullptr, 0xFFFFFFFFu));
    EXPECT_EQ(Named::GetClassId(), Named::GetClassId());
}
