// The command layer: wire sizes and bytes of the records, the execution of a turn's bytes through
// the prototypes, the refusal of short records and unknown codes, and the divergence report.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Support/LogCapture.h"

namespace
{
using namespace Gnar;

// Writes a fresh command of each code and checks it against the table: one byte for the code, then
// the record.
TEST(NetCommandTest, EveryCodeWritesItsCodeAndExactlyItsRecord)
{
    // Record sizes in bytes, indexed by code and without the code byte. A changed entry means a
    // changed wire format, which peers have to share to find the start of the next command.
    const size_t sizes[CNetCommandBase::kCodeCount] = {20, 60, 14, 8,  2, 8, 16, 12, 4, 8,  20, 16,
                                                       4,  6,  6,  16, 4, 8, 4,  8,  8, 8,  4,  8,
                                                       8,  2,  8,  8,  1, 1, 12, 1,  4, 72, 1};
    for (int32_t code = 0; code < CNetCommandBase::kCodeCount; ++code)
    {
        SCOPED_TRACE(code);
        std::unique_ptr<CNetCommandBase> command(CreateNetCommand(code));
        ASSERT_NE(command, nullptr);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(command->Write(bytes));
        EXPECT_EQ(bytes.size(), 1 + sizes[code]);
        EXPECT_EQ(bytes[0], code);
        // A fresh record must be all zero, padding included; leftover memory in the padding would
        // make equal commands differ in their bytes.
        EXPECT_EQ(std::count(bytes.begin() + 1, bytes.end(), 0), static_cast<long>(sizes[code]));
    }
    // Valid codes run from 0 to 34; the factory answers null on both sides of that range.
    EXPECT_EQ(CreateNetCommand(35), nullptr);
    EXPECT_EQ(CreateNetCommand(-1), nullptr);
}

TEST(NetCommandTest, WireSizesOfTheNamedCodes)
{
    // These are totals with the code byte, so code 33 is 1 + 72 = 73.
    const std::pair<int32_t, size_t> cases[] = {{0, 21}, {1, 61}, {33, 73}, {28, 2},
                                                {29, 2}, {31, 2}, {34, 2}};
    for (const auto& [code, size] : cases)
    {
        std::unique_ptr<CNetCommandBase> command(CreateNetCommand(code));
        std::vector<uint8_t> bytes;
        command->Write(bytes);
        EXPECT_EQ(bytes.size(), size) << code;
    }
}

TEST(NetCommandTest, RecordsAreLaidOutInTheirBytesWithZeroPadding)
{
    CNetCommandStartScenario start;
    start.m_kData.m_uScenarioId = 0x359A672F;
    start.m_kData.m_uSeed = 0x01020304;
    start.m_kData.m_uRecordReplay = 1;
    start.m_kData.m_iDifficulty = -2;
    start.m_kData.m_uCampaign = 1;
    std::vector<uint8_t> bytes;
    start.Write(bytes);
    // After the code come the two 32-bit values, low byte first, then the replay byte with three
    // bytes of padding. The difficulty -2 follows as FE FF FF FF, and the campaign byte is padded
    // to four as well: 1 + 20 bytes.
    const std::vector<uint8_t> expected = {0, 0x2F, 0x67, 0x9A, 0x35, 0x04, 0x03, 0x02, 0x01, 1, 0,
                                           0, 0,    0xFE, 0xFF, 0xFF, 0xFF, 1,    0,    0,    0};
    EXPECT_EQ(bytes, expected);

    CNetCommandClickAction click;
    click.m_kData.m_uCharacterId = 0x1234;
    click.m_kData.m_uDungeon = 2;
    click.m_kData.m_iOrderKind = -1;
    click.m_kData.m_iRoomId = -1;
    click.m_kData.m_uPropId = 7;
    click.m_kData.m_iCellX = 3;
    click.m_kData.m_iCellY = -4;
    bytes.clear();
    click.Write(bytes);
    // Here one padding byte after the dungeon brings the 16-bit fields to an even offset in the
    // record; -4 is written as FC FF.
    EXPECT_EQ(bytes,
              (std::vector<uint8_t>{2, 0x34, 0x12, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 3, 0, 0xFC, 0xFF}));

    // Reading the bytes back gives the same record.
    CNetCommandClickAction read;
    // Read expects the position behind the code byte and moves it past the record, which is how a
    // reader gets from one command to the next.
    size_t position = 1;
    ASSERT_TRUE(read.Read(bytes.data(), bytes.size(), position));
    EXPECT_EQ(position, bytes.size());
    EXPECT_EQ(read.m_kData.m_iCellY, -4);
    EXPECT_EQ(read.m_kData.m_uCharacterId, 0x1234);
}

// A prototype that records each execution with its record bytes.
template <typename TCommand> class CRecording : public TCommand
{
public:
    // Keeps a reference to the log, which therefore has to live as long as commands are executed.
    explicit CRecording(std::vector<std::vector<uint8_t>>& log) : m_rLog(log) {}
    bool Execute() override
    {
        std::vector<uint8_t> bytes;
        // Writes the code byte too, so a log entry compares directly with what Write gave the
        // sender. The call needs "this->" because the base depends on the template parameter.
        this->Write(bytes);
        m_rLog.push_back(bytes);
        return true;
    }

private:
    std::vector<std::vector<uint8_t>>& m_rLog;
};

TEST(NetCommandManagerTest, ATurnExecutesItsCommandsInOrderEachWithItsOwnRecord)
{
    CNetCommandManager manager;
    std::vector<std::vector<uint8_t>> log;
    // The manager takes ownership of the prototype; executions of code 11 then go to the log
    // instead of the real command.
    manager.ReplacePrototype(11, std::make_unique<CRecording<CNetCommandRoomBuildRequest>>(log));
    manager.ReplacePrototype(15, std::make_unique<CRecording<CNetCommandRoomAction>>(log));
    CNetCommandRoomBuildRequest first;
    first.m_kData.m_uDungeon = 1;
    first.m_kData.m_iAngle = 90;
    CNetCommandRoomAction action;
    action.m_kData.m_iAction = 6;
    // Its angle stays 0 while the first build request has 90: both go through the prototype of
    // code 11, so a value left over from the first would show in the log.
    CNetCommandRoomBuildRequest second;
    second.m_kData.m_uDungeon = 2;
    std::vector<uint8_t> turn;
    std::vector<uint8_t> a, b, c;
    first.Write(a);
    action.Write(b);
    second.Write(c);
    // A turn is the plain sequence of commands with no separators or lengths; the code alone tells
    // how long each record is.
    turn.insert(turn.end(), a.begin(), a.end());
    turn.insert(turn.end(), b.begin(), b.end());
    turn.insert(turn.end(), c.begin(), c.end());
    EXPECT_TRUE(manager.ExecuteBuffer(turn.data(), turn.size()));
    EXPECT_EQ(log, (std::vector<std::vector<uint8_t>>{a, b, c}));
    // False means that there was nothing to read: no bytes, or no buffer.
    EXPECT_FALSE(manager.ExecuteBuffer(turn.data(), 0));
    EXPECT_FALSE(manager.ExecuteBuffer(nullptr, 5));
}

TEST(NetCommandManagerTest, AShortRecordOrAnUnknownCodeEndsTheTurnUnexecuted)
{
    CNetCommandManager manager;
    std::vector<std::vector<uint8_t>> log;
    manager.ReplacePrototype(11, std::make_unique<CRecording<CNetCommandRoomBuildRequest>>(log));
    CNetCommandRoomBuildRequest build;
    build.m_kData.m_iRoomIndex = 3;
    std::vector<uint8_t> whole;
    build.Write(whole);
    {
        Common::CLogCapture capture;
        std::vector<uint8_t> turn = whole;
        // One whole command of 17 bytes, then the same without its last byte: 15 of 16 record
        // bytes are left, hence "1 bytes short". The first still executes, so the log holds one
        // entry.
        turn.insert(turn.end(), whole.begin(), whole.end() - 1);
        manager.ExecuteBuffer(turn.data(), turn.size());
        EXPECT_EQ(log.size(), 1u);
        EXPECT_TRUE(capture.Contains("Command 11 is 1 bytes short"));
    }
    {
        Common::CLogCapture capture;
        // 35 is the first code past the valid range. Its length is unknown, so the reader cannot
        // find the next command, and the sound one behind it is not executed: the log stays at the
        // one entry from above.
        std::vector<uint8_t> turn = {35, 0, 0, 0};
        turn.insert(turn.end(), whole.begin(), whole.end());
        manager.ExecuteBuffer(turn.data(), turn.size());
        EXPECT_EQ(log.size(), 1u);
        EXPECT_TRUE(capture.Contains("Unknown command code 35"));
    }
}

TEST(NetCommandManagerTest, RandomAndTruncatedTurnsNeverBreakTheReader)
{
    CNetCommandManager manager;
    std::vector<std::vector<uint8_t>> log;
    manager.ReplacePrototype(11, std::make_unique<CRecording<CNetCommandRoomBuildRequest>>(log));
    // A fixed seed gives the same turns on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> turn(random() % 200);
        // Code 33 is forced in now and then because its record of 72 bytes is the longest and
        // often runs past the end of a turn of at most 199 bytes.
        for (uint8_t& byte : turn)
            byte = static_cast<uint8_t>(random() % 36 == 0 ? 33 : random());
        // Sync-failure records are the only executable ones here; keep their lines quiet.
        manager.SetSyncFailureReported(true);
        // The result tells whether the turn had bytes, not whether they were sound: a turn cut
        // short by a bad code also returns true.
        EXPECT_EQ(manager.ExecuteBuffer(turn.data(), turn.size()), !turn.empty());
    }
    // Whatever came before, a sound turn still executes as written.
    log.clear();
    CNetCommandRoomBuildRequest build;
    build.m_kData.m_iOriginCell = 42;
    std::vector<uint8_t> turn;
    build.Write(turn);
    manager.ExecuteBuffer(turn.data(), turn.size());
    EXPECT_EQ(log, (std::vector<std::vector<uint8_t>>{turn}));
}

// Gives each sum a value of its own, seed, seed + 1 and so on, so that swapped or shifted entries
// show up.
NetSyncCrcs Sums(int32_t seed)
{
    NetSyncCrcs sums;
    for (int i = 0; i < NetSyncCrcs::SYNC_COUNT; ++i)
        sums.m_aiValues[i] = seed + i;
    return sums;
}

TEST(NetCommandManagerTest, ADivergenceIsSentAndExecutesOnce)
{
    CNetCommandManager manager;
    Common::CLogCapture capture;
    // The first argument is the local sums, the second the received ones. Outside a replay the
    // failure is queued as a command, so that it can reach the other peers through a turn.
    manager.OnNetSyncFailure(Sums(10), Sums(20));
    EXPECT_TRUE(capture.Contains("Step 0: Net Sync Failure!"));
    ASSERT_EQ(manager.GetPendingCommands().size(), 1u);
    CNetCommandBase& sent = *manager.GetPendingCommands()[0];
    EXPECT_EQ(sent.m_iType, 33);
    std::vector<uint8_t> turn;
    sent.Write(turn);
    ASSERT_EQ(turn.size(), 73u);
    // Received sums first, local second.
    EXPECT_EQ(turn[1], 20);
    // The second set starts at 1 + 36, as the record of 72 bytes holds two sets of equal size.
    // Values are written low byte first, so one byte is enough to compare.
    EXPECT_EQ(turn[37], 10);

    capture.Clear();
    manager.ExecuteBuffer(turn.data(), turn.size());
    // The second execution must add no line: the first has raised the reported flag, and the four
    // lines below are all from it.
    manager.ExecuteBuffer(turn.data(), turn.size());
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Message box: Net Sync Failure");
    EXPECT_EQ(lines[1], "Net Sync Failure received");
    // rfind with position 0 that returns 0 is a test for a prefix; the rest of the line is left
    // open.
    EXPECT_EQ(lines[2].rfind("CRC[   Dungeon] = 20\tCRC[DungeonStats] = 21\t", 0), 0u);
    EXPECT_EQ(lines[3].rfind("CRC[   Dungeon] = 10\t", 0), 0u);
    EXPECT_TRUE(manager.IsSyncFailureReported());
    manager.ClearState();
    EXPECT_FALSE(manager.IsSyncFailureReported());
}

TEST(NetCommandManagerTest, ADivergenceDuringAReplayIsShownAtOnce)
{
    CNetCommandManager manager;
    // The manager asks this function whether a replay is running; with true the failure is
    // executed directly and nothing is queued.
    manager.SetReplayPlaying([] { return true; });
    Common::CLogCapture capture;
    manager.OnNetSyncFailure(Sums(1), Sums(2));
    EXPECT_TRUE(manager.GetPendingCommands().empty());
    EXPECT_TRUE(capture.Contains("Net Sync Failure received"));
    EXPECT_TRUE(manager.IsSyncFailureReported());
    char text[512] = {};
    manager.DumpSyncRecord(text, sizeof(text));
    // The dump shows the manager's own running sums, still 0 here, and not the sets seeded with 1
    // and 2 that were passed in.
    EXPECT_EQ(std::string(text).rfind("CRC[   Dungeon] = 0\t", 0), 0u);
}
} // namespace
