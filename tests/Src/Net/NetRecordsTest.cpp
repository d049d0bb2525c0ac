// The lockstep records: the 60-byte player slot, the nine sums and their text, the member name.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Src/Net/NetPlayer.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Net/PlayerSetup.h"

namespace
{
using Gnar::NetSyncCrcs;
using Gnar::PlayerSetup;

// Pins the bytes, the arithmetic and the text of small records that peers exchange or compare. The
// player slot is filled, written, compared with a byte list built by hand, then read back and
// written again. The sums are driven through adding, writing and reading, and their text is
// appended to buffers of known size. Each test builds its own records, so no state or order is
// shared between them.
TEST(PlayerSetupTest, FieldsSitAtTheirOffsets)
{
    PlayerSetup setup;
    setup.m_iMemberId = 0x11223344;
    setup.m_uTaken = 1;
    setup.m_uLordColour = 2;
    setup.m_uTeamColour = 255;
    setup.m_uStyle = 1;
    setup.m_uTeam = 3;
    setup.m_uSlot = 2;
    setup.m_uPlayerCount = 4;
    // Card values run from 0x01000001 to 0x01000009, so both end bytes are non-zero and a reversed
    // byte order or a shifted card shows. The ninth is then replaced by -1.
    for (int i = 0; i < 9; ++i)
        setup.m_aiCards[i] = 0x01000000 | (i + 1);
    setup.m_aiCards[8] = -1;
    setup.m_uReady = 1;
    setup.m_aiPicks[0] = 0x0A0B0C0D;
    setup.m_aiPicks[1] = 0;

    // The 0xCC fill exposes bytes that Write skips: the gaps at offset 11 and at 49 to 51 must
    // come out as zeros.
    std::vector<uint8_t> bytes(PlayerSetup::kWireSize, 0xCC);
    setup.Write(bytes.data());
    std::vector<uint8_t> expected = {0x44, 0x33, 0x22, 0x11, 1, 2, 255, 1, 3, 2, 4, 0};
    for (int i = 0; i < 8; ++i)
        expected.insert(expected.end(), {static_cast<uint8_t>(i + 1), 0, 0, 0x01});
    expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    expected.insert(expected.end(), {1, 0, 0, 0});
    expected.insert(expected.end(), {0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0});
    ASSERT_EQ(expected.size(), 60u);
    EXPECT_EQ(bytes, expected);

    PlayerSetup read;
    // Offsets 11 and 50 lie in the gaps. Read must drop the junk there, or the second Write would
    // differ from the expected bytes.
    bytes[11] = 0x7F;
    bytes[50] = 0x7F;
    read.Read(bytes.data());
    std::vector<uint8_t> again(PlayerSetup::kWireSize);
    read.Write(again.data());
    EXPECT_EQ(again, expected);
    EXPECT_FALSE(read.IsFree());
    EXPECT_TRUE(PlayerSetup().IsFree());
}

TEST(NetSyncCrcsTest, AddsWrapAndFeedTheTotal)
{
    NetSyncCrcs sums;
    sums.Add(NetSyncCrcs::SYNC_CHARACTER, INT32_MAX);
    sums.Add(NetSyncCrcs::SYNC_CHARACTER, 2);
    sums.Add(NetSyncCrcs::SYNC_SQUAD, -5);
    // INT32_MAX + 2 wraps to 0x80000001, which is INT32_MIN + 1.
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_CHARACTER], INT32_MIN + 1);
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_SQUAD], -5);
    // 0x7FFFFFFF + 2 - 5 in 32 bits.
    EXPECT_EQ(sums.m_aiValues[NetSyncCrcs::SYNC_CRC], 0x7FFFFFFC);
    uint8_t bytes[NetSyncCrcs::kWireSize] = {};
    sums.Write(bytes);
    // The character sum is the third value, at offset 8. 0x80000001 is stored low byte first: 01
    // 00 00 80.
    EXPECT_EQ(bytes[8], 0x01);
    EXPECT_EQ(bytes[11], 0x80);
    NetSyncCrcs read;
    read.Read(bytes);
    EXPECT_EQ(read, sums);
    read.Add(NetSyncCrcs::SYNC_DUNGEON, 1);
    EXPECT_NE(read, sums);
}

TEST(NetSyncCrcsTest, FloatsTruncateAndHoldToTheRange)
{
    struct Case
    {
        float value;
        int32_t expected;
    };
    // A plain cast of a float outside the integer range is undefined in C++, so the conversion has
    // to clamp first. 2147483648 is 2^31, one more than INT32_MAX.
    const Case cases[] = {
        {12.75f, 12},
        {-12.75f, -12},
        {0.0f, 0},
        {1.22832e15f, INT32_MAX},
        {-1.99885e10f, INT32_MIN},
        {2147483648.0f, INT32_MAX},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetSyncCrcs::FromFloat(c.value), c.expected) << c.value;
}

TEST(FormatSyncCrcsTest, ZerosGiveNineEntries)
{
    char text[512] = {};
    const int32_t zeros[9] = {};
    Gnar::FormatSyncCrcs(text, zeros, sizeof(text));
    // Names are right-aligned to ten characters and longer ones are kept whole; the last entry
    // ends with a tab too.
    const std::string expected = "CRC[   Dungeon] = 0\tCRC[DungeonStats] = 0\tCRC[ Character] = 0\t"
                                 "CRC[CharacterData] = 0\tCRC[CharacterPosition] = 0\tCRC[     Squad] = 0\t"
                                 "CRC[CombatStats] = 0\tCRC[Projectiles] = 0\tCRC[       Crc] = 0\t";
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(expected.size(), 194u);
}

TEST(FormatSyncCrcsTest, ItAppendsAtTheEndAndStaysInTheBuffer)
{
    char text[512] = "Step 3: ";
    const int32_t values[9] = {1, -2, 3, 4, 5, 6, 7, 8, 32};
    Gnar::FormatSyncCrcs(text, values, sizeof(text));
    EXPECT_EQ(std::string(text).rfind("Step 3: CRC[   Dungeon] = 1\tCRC[DungeonStats] = -2\t", 0), 0u);
    EXPECT_NE(std::string(text).find("CRC[       Crc] = 32\t"), std::string::npos);

    char small[40];
    std::memset(small, 'x', sizeof(small));
    // The empty string makes the append start at index 0, while the x bytes behind it reveal a
    // write past the limit.
    small[0] = '\0';
    Gnar::FormatSyncCrcs(small, values, 30);
    // A size of 30 leaves 29 characters and the terminator at index 29; index 30 is the first byte
    // outside.
    EXPECT_EQ(std::strlen(small), 29u);
    EXPECT_EQ(small[30], 'x');
}

TEST(NetPlayerTest, TheNameIsBoundedTo255Characters)
{
    Gnar::NetPlayer player;
    player.SetName(std::string(300, 'n').c_str());
    EXPECT_EQ(std::strlen(player.m_szName), 255u);
    // Null clears the name set before it.
    player.SetName(nullptr);
    EXPECT_STREQ(player.m_szName, "");
}
} // namespace
