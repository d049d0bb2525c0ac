// Replays: the file's bytes, the read-back of a recording, damaged replays refused before any
// playback, playback feeding the driver, the purge of old replays and the folder's read-me.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Common/Assert.h"
#include "Src/Game/ByteWriter.h"
#include "Src/Replay/ReplayManager.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using namespace Gnar;
using TestBytes::CByteWriter;

namespace
{
// Opens in binary mode so that CR LF pairs and command bytes come back unchanged on every
// platform. A file that cannot be opened reads as an empty string, so a wrong path shows up as a
// failed comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A driver that records what playback hands it.
class CFakeDriver : public IReplayDriver
{
public:
    uint8_t GetPlayerCount() const override { return 2; }
    // Byte i holds the value i, 0 to 239, so a shifted or shortened setup block is visible in the
    // file. Header() writes the same pattern and must change together with this.
    void GetPlayerSetups(uint8_t (&setups)[kReplaySetupBytes]) const override
    {
        for (int i = 0; i < kReplaySetupBytes; ++i)
            setups[i] = uint8_t(i);
    }
    // With no campaign the recorded flag byte is 0 and nothing follows it, which is the layout
    // Header() builds.
    CCampaignInfo* GetCurrentCampaign() const override { return nullptr; }
    void SetPlayerSetups(const uint8_t (&setups)[kReplaySetupBytes], uint8_t count) override
    {
        m_setups.assign(setups, setups + kReplaySetupBytes);
        m_count = count;
    }
    // Hosting succeeds but leaves m_live false; a test sets m_live itself and so can check the
    // time between hosting and the live session.
    bool HostLocalSession() override { return true; }
    bool IsSessionLive() const override { return m_live; }
    int32_t GetCurrentTurn() const override { return m_turn; }
    // Keeps the number of every turn received, but only the ninth sum and the bytes of the latest
    // one. The bytes are copied so that a test can compare them after the call.
    void ReceiveTurnMessage(int32_t turn, const int32_t (&sums)[kReplaySumCount], const uint8_t* bytes,
                            uint32_t length) override
    {
        m_turns.push_back(turn);
        m_lastSum = sums[8];
        m_lastBytes.assign(bytes, bytes + length);
    }

    std::vector<uint8_t> m_setups;
    uint8_t m_count = 0;
    bool m_live = false;
    int32_t m_turn = 0;
    std::vector<int32_t> m_turns;
    int32_t m_lastSum = 0;
    std::vector<uint8_t> m_lastBytes;
};

// The manager holds a pointer to the driver, so m_driver is declared before m_manager and is
// destroyed after it. GoogleTest builds a new fixture for each test, so a changed folder or driver
// state does not reach the next one.
class ReplayManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager.SetReplayFolder(m_folder.Path().string());
        m_manager.SetDriver(&m_driver);
    }
    // Records a game with the given command turns.
    std::string Record(const std::vector<std::pair<int32_t, std::string>>& turns)
    {
        EXPECT_TRUE(m_manager.StartRecording(0));
        for (const auto& [number, bytes] : turns)
        {
            CReplayTurnRecord record;
            // Every sum tells its turn and its position: turn 4 gets 40 to 48, so a swapped sum or
            // turn cannot compare equal.
            for (int i = 0; i < kReplaySumCount; ++i)
                record.m_aiSums[i] = number * 10 + i;
            record.m_pBytes = reinterpret_cast<const uint8_t*>(bytes.data());
            record.m_uLength = uint32_t(bytes.size());
            m_manager.RecordTurn(&record, number);
        }
        EXPECT_TRUE(m_manager.StopRecording());
        return ReadFile(m_manager.GetRecordingPath());
    }
    // Builds the expected header apart from the manager's own writing: the player count, 240 setup
    // bytes and the campaign flag, 1 + 240 + 1 = 242 bytes.
    static CByteWriter Header()
    {
        CByteWriter bytes;
        bytes.U8(2);
        for (int i = 0; i < kReplaySetupBytes; ++i)
            bytes.U8(uint8_t(i));
        bytes.U8(0);
        return bytes;
    }
    // Appends the end record, which has the shape of a turn: the marker number 999999999, the sum
    // count 9, nine zero sums and a command length of 0. That is 4 + 4 + 36 + 4 = 48 bytes.
    static CByteWriter& End(CByteWriter& bytes)
    {
        bytes.I32(999999999).I32(9);
        for (int i = 0; i < 9; ++i)
            bytes.I32(0);
        return bytes.I32(0);
    }

    TestSupport::CTempFolder m_folder;
    CFakeDriver m_driver;
    CReplayManager m_manager;
    Common::CLogCapture m_log;
};

TEST_F(ReplayManagerTest, ARecordingIsTheHeaderItsCommandTurnsAndTheEndRecord)
{
    // A recording without any command turn is still a complete replay: 242 header bytes followed
    // directly by the 48 of the end record.
    const std::string empty = Record({});
    const std::string name = std::filesystem::path(m_manager.GetRecordingPath()).filename().string();
    // "Replay_" has 7 characters, the date and time 19 and ".rpy" 4, which makes 30.
    EXPECT_EQ(name.size(), 30u);
    EXPECT_TRUE(CReplayManager::IsReplayName(name.c_str())) << name;
    CByteWriter expected = Header();
    EXPECT_EQ(expected.Size(), 242u); // no campaign: the header ends after its flag byte
    End(expected);
    EXPECT_EQ(empty, expected.Bytes());

    const std::string recorded = Record({{0, "\x01\x02"}, {4, "abc"}});
    CByteWriter turns = Header();
    turns.I32(0).I32(9);
    for (int i = 0; i < 9; ++i)
        turns.I32(i);
    turns.I32(2).U8(1).U8(2);
    turns.I32(4).I32(9);
    for (int i = 0; i < 9; ++i)
        turns.I32(40 + i);
    turns.I32(3).U8('a').U8('b').U8('c');
    End(turns);
    EXPECT_EQ(recorded, turns.Bytes());

    CReplayHeader header;
    std::vector<CReplayTurn> read;
    std::string error;
    ASSERT_TRUE(CReplayManager::ReadReplay(reinterpret_cast<const uint8_t*>(recorded.data()), recorded.size(),
                                           header, read, error))
        << error;
    EXPECT_EQ(header.m_uPlayerCount, 2);
    EXPECT_EQ(header.m_aPlayerSetups[239], 239);
    // The end record closes the list and is not returned as a turn, so two recorded turns read
    // back as two.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].m_iTurn, 4);
    EXPECT_EQ(read[1].m_aiSums[8], 48);
    ASSERT_EQ(read[1].m_uLength, 3u);
    // The command bytes carry no terminator, so the length has to be passed along with the
    // pointer.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read[1].m_pBytes), 3), "abc");
}

TEST_F(ReplayManagerTest, MisusesAreShownAndChangeNothing)
{
    Common::CAssertCapture asserts;
    EXPECT_FALSE(m_manager.StopRecording());
    EXPECT_FALSE(m_manager.StopPlayback());
    CReplayTurnRecord record;
    m_manager.RecordTurn(&record, 3);
    // The whole list is compared, so the order and number of messages count. The single RecordTurn
    // call accounts for the last two.
    EXPECT_EQ(asserts.Messages(),
              std::vector<std::string>({"Cannot stop replay recording as we are NOT recording",
                                        "Cannot stop replay as we are NOT playing one",
                                        "Record commands though we are not in a recording state? oO",
                                        "Serialization manager is NULL."}));
    // The folder is named but not created, so the file cannot be opened; the failed start must
    // leave the manager idle.
    m_manager.SetReplayFolder((m_folder.Path() / "missing").string());
    EXPECT_FALSE(m_manager.StartRecording(0));
    EXPECT_TRUE(asserts.Contains("Error opening replay file for recording."));
    EXPECT_EQ(m_manager.GetMode(), CReplayManager::Mode_Idle);
}

TEST_F(ReplayManagerTest, DamagedReplaysAreRefusedBeforeAnythingStarts)
{
    // This file has 341 bytes: the header up to 242, the turn number at 242, the sum count at 246,
    // the sums from 250, the command length at 286, "xyz" from 290 and the end record from 293.
    const std::string good = Record({{2, "xyz"}});
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    // The cuts fall in or at the edge of each part: 246 ends after the turn number, 262 after
    // three sums, 287 inside the command length, 290 before the command bytes, and the last is one
    // byte short of the end record.
    for (size_t length : {size_t(0), size_t(1), size_t(100), size_t(241), size_t(242), size_t(246),
                          size_t(262), size_t(287), size_t(290), good.size() - 1})
        cases.push_back({"truncated", good.substr(0, length)});
    {
        std::string count = good;
        count[246] = 10; // the sum count of the first turn
        cases.push_back({"count 10", count});
    }
    {
        std::string length = good;
        // Turns the length 3 into 255, while only 51 bytes follow the length field.
        length[242 + 8 + 36] = char(0xFF); // the command length of the first turn
        cases.push_back({"length past the end", length});
    }
    {
        std::string players = good;
        players[0] = char(200);
        cases.push_back({"player count 200", players});
    }
    {
        std::string flag = good;
        flag[241] = 2;
        cases.push_back({"campaign flag 2", flag});
    }
    // Removes exactly the 48 bytes of the end record, so the header and the turn before it are
    // whole and only the ending is missing.
    cases.push_back({"no end record", good.substr(0, good.size() - 48)});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.bytes.size());
        const std::string path = m_folder / "damaged.rpy";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before StartPlayback opens the file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        // Without this, the "refused" logged for an earlier case would satisfy the check for this
        // one.
        m_log.Clear();
        EXPECT_FALSE(m_manager.StartPlayback(path.c_str()));
        EXPECT_TRUE(m_log.Contains("refused"));
        EXPECT_EQ(m_manager.GetMode(), CReplayManager::Mode_Idle);
        // A started playback hands the setups to the driver, so an empty vector shows that the
        // refusal came before that step.
        EXPECT_TRUE(m_driver.m_setups.empty());
    }
}

TEST_F(ReplayManagerTest, ShortReplaysAreRefusedWithTheReasonThatHolds)
{
    const std::string good = Record({{2, "xyz"}});
    // 241 and 242 are the two sides of the header's size: one byte less is too short, while the
    // exact header is accepted as such and fails for its missing end record.
    const struct
    {
        const char* name;
        size_t length;
        const char* reason;
    } cases[] = {
        {"empty", 0, "the file is too short to be a replay"},
        {"one byte", 1, "the file is too short to be a replay"},
        {"a header cut short", 241, "the file is too short to be a replay"},
        {"the header alone", 242, "the file ends without its end record"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder / "short.rpy";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << good.substr(0, c.length);
        CReplayHeader header;
        std::vector<CReplayTurn> turns;
        std::string error;
        EXPECT_FALSE(CReplayManager::ReadReplayFile(path.c_str(), header, turns, error));
        EXPECT_EQ(error, c.reason);
        m_log.Clear();
        EXPECT_FALSE(m_manager.StartPlayback(path.c_str()));
        EXPECT_TRUE(m_log.Contains(std::string("refused: ") + c.reason));
    }
    std::string error;
    CReplayHeader header;
    std::vector<CReplayTurn> turns;
    // A null pointer with size 0 must give the same reason as an empty file.
    EXPECT_FALSE(CReplayManager::ReadReplay(nullptr, 0, header, turns, error));
    EXPECT_EQ(error, "the file is too short to be a replay");
}

TEST_F(ReplayManagerTest, PlaybackFeedsTheDriverOneTurnAhead)
{
    Record({{1, "a"}, {3, "bb"}, {4, "c"}});
    const std::string path = m_manager.GetRecordingPath();
    ASSERT_TRUE(m_manager.StartPlayback(path.c_str()));
    EXPECT_TRUE(m_manager.IsPlaying());
    EXPECT_EQ(m_driver.m_count, 2);
    ASSERT_EQ(m_driver.m_setups.size(), size_t(kReplaySetupBytes));
    m_manager.UpdatePlayback();
    EXPECT_TRUE(m_driver.m_turns.empty()); // not live yet
    m_driver.m_live = true;
    // The driver is at turn 0, so only turn 1 is due; turns 3 and 4 have to wait.
    m_manager.UpdatePlayback();
    EXPECT_EQ(m_driver.m_turns, std::vector<int32_t>({1}));
    m_driver.m_turn = 2;
    m_manager.UpdatePlayback();
    EXPECT_EQ(m_driver.m_turns, std::vector<int32_t>({1, 3}));
    // Turn 3 was recorded with 3 * 10 + 8 = 38 as its ninth sum.
    EXPECT_EQ(m_driver.m_lastSum, 38);
    EXPECT_EQ(m_driver.m_lastBytes, std::vector<uint8_t>({'b', 'b'}));
    // The driver is now well past turn 4, and the remaining turn must still be delivered.
    m_driver.m_turn = 9;
    m_manager.UpdatePlayback();
    EXPECT_EQ(m_driver.m_turns, std::vector<int32_t>({1, 3, 4}));
    Common::CAssertCapture asserts;
    // Handing over the last turn does not end playback: the manager still refuses to record until
    // StopPlayback is called.
    EXPECT_FALSE(m_manager.StartRecording(0));
    EXPECT_TRUE(asserts.Contains("Cannot start replay recording as we are currently playing a replay."));
    EXPECT_TRUE(m_manager.StopPlayback());
}

TEST_F(ReplayManagerTest, OnlyTheTenNewestMatchingReplaysAreKept)
{
    for (int day = 1; day <= 11; ++day)
    {
        char name[64];
        // Days run from 11 down to 1, so the oldest name is written last. A purge that went by
        // file time instead of the name would delete the wrong file.
        std::snprintf(name, sizeof(name), "Replay_2026_03_%02d_10_00_00.rpy", 12 - day);
        std::ofstream(m_folder / name) << "x";
    }
    // Both names carry a far older date but break the pattern, one before the extension and one
    // after it. If they were counted, they would be the first to go.
    std::ofstream(m_folder / "Replay_2020_01_01_00_00_00_old.rpy") << "x";
    std::ofstream(m_folder / "Replay_2020_01_01_00_00_00.rpy.bak") << "x";
    m_manager.PurgeOldReplays();
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Replay_2026_03_01_10_00_00.rpy"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Replay_2026_03_02_10_00_00.rpy"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Replay_2026_03_11_10_00_00.rpy"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Replay_2020_01_01_00_00_00_old.rpy"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Replay_2020_01_01_00_00_00.rpy.bak"));
    // Ten matching files are left, so a second purge must delete nothing.
    m_manager.PurgeOldReplays();
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Replay_2026_03_02_10_00_00.rpy"));
}

TEST_F(ReplayManagerTest, TheReadMeHoldsTheRuleWithCrLfAndIsNotRewritten)
{
    ASSERT_TRUE(m_manager.WriteReadMe());
    const std::string text = ReadFile(m_folder / "ReadMe.txt");
    const std::string rule(80, '-');
    const std::string expected =
        rule + "\r\n\r\n" +
        "Upon launch, the game will keep the 10 most recent replay files (and delete the\r\n"
        "other files) whose name matches the following pattern:\r\n"
        "Replay_YYYY_MM_DD_HH_MM_SS.rpy.\r\n\r\n"
        "Note: YYYY_MM_DD_HH_MM_SS is year on 4 digits, then month, day, hour, minutes,\r\n"
        "seconds, each on 2 digits.\r\n\r\n"
        "The \"most recent\" part is determined by the date contained in the file name,\r\n"
        "not the actual creation date or modification date of the file.\r\n\r\n"
        "Files whose name does not match the pattern are not affected by the process\r\n"
        "(so, renamed replay files and files with another extension are not deleted).\r\n\r\n" +
        rule + "\r\n";
    EXPECT_EQ(text, expected);
    // An existing read-me counts as success and keeps its content, even when that differs from the
    // standard text.
    std::ofstream(m_folder / "ReadMe.txt") << "mine";
    EXPECT_TRUE(m_manager.WriteReadMe());
    EXPECT_EQ(ReadFile(m_folder / "ReadMe.txt"), "mine");
    m_manager.SetReplayFolder((m_folder.Path() / "missing").string());
    EXPECT_FALSE(m_manager.WriteReadMe());
}
} // namespace
