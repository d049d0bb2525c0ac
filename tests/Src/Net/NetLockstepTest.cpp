// Several lockstep drivers on one session, in process and over UDP on 127.0.0.1: they step together, a
// command issued on any peer executes on every peer in the same turn and order, a divergence is reported once
// on every peer, and a leaver's units are removed in the dungeon it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

#include "NetTestMesh.h"
#include "NetZorNetMesh.h"
#include "Support/LogCapture.h"

namespace
{
using namespace NetTest;

size_t CountLines(const Common::CLogCapture& log, const std::string& start)
{
    const std::vector<std::string> lines = log.Lines();
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
}

// A command issued on the peer at the given step of its own.
template <typename TCommand> void IssueAtStep(CNetMesh::Peer& peer, int step, TCommand command)
{
    peer.m_fnOnStep = [step, command](CNetMesh::Peer& self)
    {
        if (self.m_kDriver.GetStepCount() == step)
            self.m_kDriver.AddPendingCommand(new TCommand(command));
    };
}

class NetLockstepTest : public ::testing::TestWithParam<std::tuple<ESession, int>>
{
protected:
    NetLockstepTest()
    {
        const auto [kind, count] = GetParam();
        if (kind == ESession::ZorNet)
            m_pMesh = std::make_unique<CZorNetMesh>(count);
        else
            m_pMesh = std::make_unique<CNetMesh>(count);
    }
    std::unique_ptr<CNetMesh> m_pMesh;
};

TEST_P(NetLockstepTest, MembersJoinInOrderAndStepTogether)
{
    CNetMesh& mesh = *m_pMesh;
    Common::CLogCapture log;
    mesh.Connect();
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(mesh.MemberId(i), static_cast<int32_t>(i + 1));
        EXPECT_EQ(mesh[i].m_kDriver.GetHostMemberId(), 1);
        EXPECT_TRUE(mesh[i].m_kDriver.IsSessionLive());
        ASSERT_EQ(mesh[i].m_kDriver.GetPlayers().size(), mesh.Size());
        for (size_t j = 0; j < mesh.Size(); ++j)
        {
            EXPECT_EQ(mesh[i].m_kDriver.GetPlayers()[j].m_iMemberId, static_cast<int32_t>(j + 1));
            EXPECT_EQ(mesh[i].m_kDriver.GetPlayerName(static_cast<int32_t>(j + 1)),
                      "Peer" + std::to_string(j));
        }
    }
    // Only the host gives joiners a slot.
    std::vector<int32_t> everyone;
    for (size_t i = 0; i < mesh.Size(); ++i)
        everyone.push_back(static_cast<int32_t>(i + 1));
    EXPECT_EQ(mesh.Host().m_kTable.m_kAdded, everyone);
    for (size_t i = 1; i < mesh.Size(); ++i)
        EXPECT_TRUE(mesh[i].m_kTable.m_kAdded.empty());

    mesh.Frames(40);
    mesh.Settle();
    const int32_t hostTurn = mesh.Host().m_kDriver.GetCurrentTurn();
    EXPECT_GE(hostTurn, 10);
    for (size_t i = 1; i < mesh.Size(); ++i)
    {
        // A peer runs a turn only once the host sent it: at most one turn apart.
        const int32_t turn = mesh[i].m_kDriver.GetCurrentTurn();
        EXPECT_GE(turn, hostTurn - 1);
        EXPECT_LE(turn, hostTurn + 1);
    }
    EXPECT_FALSE(log.Contains("Net Sync Failure"));
    EXPECT_FALSE(log.Contains("dropped"));
}

TEST_P(NetLockstepTest, ACommandIssuedOnAPeerExecutesEverywhereInTheSameTurn)
{
    CNetMesh& mesh = *m_pMesh;
    mesh.Connect();
    CNetCommandRoomAction action;
    action.m_kData.m_uDungeon = 2;
    action.m_kData.m_iRoomId = 7;
    action.m_kData.m_iAction = 6;
    action.m_kData.m_iSecondArgument = -3;
    CNetMesh::Peer& issuer = mesh[mesh.Size() - 1];
    IssueAtStep(issuer, 8, action);
    mesh.Frames(30);
    mesh.Settle();

    ASSERT_EQ(issuer.m_kExecuted.size(), 1u);
    std::vector<uint8_t> bytes;
    action.Write(bytes);
    EXPECT_EQ(issuer.m_kExecuted[0].m_kBytes, bytes);
    // Issued in turn 2 (steps 7 to 9), it cannot run before turn 3.
    EXPECT_GE(issuer.m_kExecuted[0].m_iTurn, 3);
    for (size_t i = 0; i < mesh.Size(); ++i)
        EXPECT_EQ(mesh[i].m_kExecuted, issuer.m_kExecuted) << i;
}

TEST_P(NetLockstepTest, CommandsOfOneTurnRunInIssueOrderEachWithItsOwnRecord)
{
    CNetMesh& mesh = *m_pMesh;
    mesh.Connect();
    CNetCommandRoomBuildRequest first;
    first.m_kData.m_uDungeon = 2;
    first.m_kData.m_iOriginCell = 40;
    first.m_kData.m_iAngle = 90;
    CNetCommandRoomAction action;
    action.m_kData.m_iAction = 6;
    CNetCommandRoomBuildRequest second;
    second.m_kData.m_uDungeon = 2;
    second.m_kData.m_iRoomIndex = 3;
    mesh[1].m_fnOnStep = [&](CNetMesh::Peer& self)
    {
        if (self.m_kDriver.GetStepCount() != 5)
            return;
        self.m_kDriver.AddPendingCommand(new CNetCommandRoomBuildRequest(first));
        self.m_kDriver.AddPendingCommand(new CNetCommandRoomAction(action));
        self.m_kDriver.AddPendingCommand(new CNetCommandRoomBuildRequest(second));
    };
    mesh.Frames(30);
    mesh.Settle();

    std::vector<uint8_t> a, b, c;
    first.Write(a);
    action.Write(b);
    second.Write(c);
    const std::vector<Executed>& executed = mesh.Host().m_kExecuted;
    ASSERT_EQ(executed.size(), 3u);
    EXPECT_EQ(executed[0].m_kBytes, a);
    EXPECT_EQ(executed[1].m_kBytes, b);
    EXPECT_EQ(executed[2].m_kBytes, c);
    // On the hub the three reach the host at once and share a turn; over UDP a turn may close
    // between their arrivals, and only the order and the turn each has on every peer hold.
    if (std::get<0>(GetParam()) == ESession::Loopback)
    {
        EXPECT_EQ(executed[0].m_iTurn, executed[2].m_iTurn);
    }
    for (size_t i = 1; i < mesh.Size(); ++i)
        EXPECT_EQ(mesh[i].m_kExecuted, executed) << i;
}

TEST_P(NetLockstepTest, ADivergenceIsReportedOnceOnEveryPeer)
{
    CNetMesh& mesh = *m_pMesh;
    mesh.Connect();
    // The last peer's sums differ for three steps: exactly one turn's comparison sees it.
    CNetMesh::Peer& odd = mesh[mesh.Size() - 1];
    int divergeFrom = 10;
    odd.m_fnOnStep = [&divergeFrom](CNetMesh::Peer& self)
    {
        const int step = self.m_kDriver.GetStepCount();
        if (step >= divergeFrom && step < divergeFrom + 3)
            self.m_kDriver.GetCurrentSums().Add(NetSyncCrcs::SYNC_SQUAD, 1000);
    };
    Common::CLogCapture log;
    mesh.Frames(40);
    mesh.Settle();

    EXPECT_EQ(CountLines(log, "Step "), 1u);
    EXPECT_TRUE(log.Contains(": Net Sync Failure!"));
    EXPECT_EQ(CountLines(log, "Net Sync Failure received"), mesh.Size());
    EXPECT_EQ(CountLines(log, "Message box: Net Sync Failure"), mesh.Size());
    // The host's sums, then the peer's own: 1000 more in "Squad" and "Crc".
    const std::vector<std::string> lines = log.Lines();
    const auto received = std::find(lines.begin(), lines.end(), "Net Sync Failure received");
    ASSERT_GE(lines.end() - received, 3);
    EXPECT_EQ(received[1].rfind("CRC[   Dungeon] = 0\t", 0), 0u);
    EXPECT_NE(received[1], received[2]);
    EXPECT_NE(received[2].find("CRC[     Squad] = 1000\t"), std::string::npos);
    EXPECT_NE(received[1].find("CRC[     Squad] = 0\t"), std::string::npos);
    for (size_t i = 0; i < mesh.Size(); ++i)
        EXPECT_TRUE(mesh[i].m_kDriver.IsSyncFailureReported()) << i;

    // A second divergence adds nothing: no check is made any more.
    log.Clear();
    divergeFrom = odd.m_kDriver.GetStepCount() + 2;
    mesh.Frames(30);
    mesh.Settle();
    EXPECT_FALSE(log.Contains("Net Sync Failure"));
    EXPECT_TRUE(odd.m_kDriver.GetPendingCommands().empty());
}

INSTANTIATE_TEST_SUITE_P(TwoAndFour, NetLockstepTest,
                         ::testing::Combine(::testing::Values(ESession::Loopback, ESession::ZorNet),
                                            ::testing::Values(2, 4)));

TEST(NetLockstepHostTest, TheHostNeverReportsAgainstItself)
{
    CNetMesh mesh(1);
    int salt = 0;
    mesh.Host().m_fnOnStep = [&salt](CNetMesh::Peer& self)
    { self.m_kDriver.GetCurrentSums().Add(NetSyncCrcs::SYNC_DUNGEON, (salt += 7919) % 1013); };
    Common::CLogCapture log;
    mesh.Connect();
    mesh.Frames(60);
    EXPECT_GE(mesh.Host().m_kDriver.GetCurrentTurn(), 15);
    EXPECT_FALSE(log.Contains("Net Sync Failure"));
}

TEST(NetLockstepPeerTest, TheFirstTurnIsNeverCheckedTheSecondIs)
{
    CNetMesh mesh(2);
    mesh.Connect();
    mesh[1].m_fnOnStep = [](CNetMesh::Peer& self)
    { self.m_kDriver.GetCurrentSums().Add(NetSyncCrcs::SYNC_SQUAD, 5); };
    Common::CLogCapture log;
    // Steps 1 to 3 close turn 0 and enter turn 1: no message, no check.
    while (mesh[1].m_kDriver.GetCurrentTurn() < 1)
        mesh.Frame(51.0f);
    EXPECT_FALSE(log.Contains("Net Sync Failure!"));
    while (mesh[1].m_kDriver.GetCurrentTurn() < 2)
        mesh.Frame(51.0f);
    EXPECT_TRUE(log.Contains("Step 5: Net Sync Failure!"));
}

TEST(NetLockstepPeerTest, APeerBehindCatchesUpWithoutTimeToOneTurnBeforeTheNewest)
{
    CNetMesh mesh(2);
    mesh.Connect();
    mesh.Frames(9);
    // The peer does not run while the host goes three turns further.
    const int32_t start = mesh[1].m_kDriver.GetCurrentTurn();
    while (mesh.Host().m_kDriver.GetCurrentTurn() < start + 2)
        mesh.Host().m_kDriver.Update(51.0f);
    mesh[1].m_kDriver.Update(0.0f);
    const int32_t newest = mesh[1].m_kDriver.GetLastReceivedTurn();
    EXPECT_EQ(newest, start + 3);
    EXPECT_EQ(mesh[1].m_kDriver.GetCurrentTurn(), newest - 1);
}

TEST(NetLockstepPeerTest, ASpeedOfZeroDispatchesButDoesNotStep)
{
    CNetMesh mesh(2);
    for (size_t i = 0; i < mesh.Size(); ++i)
        mesh[i].m_kDriver.SetSpeedFunction([] { return 0.0f; });
    mesh.Connect();
    mesh.Frames(5, 200.0f);
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        EXPECT_EQ(mesh[i].m_kDriver.GetPlayers().size(), 2u);
        EXPECT_TRUE(mesh[i].m_kDriver.IsSessionLive());
        EXPECT_EQ(mesh[i].m_kDriver.GetStepCount(), 0);
        EXPECT_EQ(mesh[i].m_kDriver.GetAccumulatedMs(), 0.0f);
    }
}

TEST(NetLockstepLeaveTest, ALeaverGivesOneKillPerSlotInItsRecordedDungeon)
{
    CNetMesh mesh(3);
    mesh.Connect();
    CNetMesh::Peer& host = mesh.Host();
    // Member 3 held slots 1 and 2; its dungeon was 3 when the game started, whatever the team
    // bytes say now.
    host.m_kTable.m_kSetups[0].m_iMemberId = 1;
    host.m_kTable.m_kSetups[1].m_iMemberId = 3;
    host.m_kTable.m_kSetups[1].m_uTeam = 1;
    host.m_kTable.m_kSetups[2].m_iMemberId = 3;
    host.m_kTable.m_kSetups[2].m_uTeam = 4;
    host.m_kDriver.RecordMemberDungeon(3, 3);
    mesh.Frames(6);
    mesh[2].m_kDriver.GetSession()->Stop();
    mesh.Frames(12);

    CNetCommandKillAllFromDungeon kill;
    kill.m_kData.m_uDungeon = 3;
    std::vector<uint8_t> bytes;
    kill.Write(bytes);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        CNetMesh::Peer& peer = mesh[i];
        ASSERT_EQ(peer.m_kExecuted.size(), 2u);
        EXPECT_EQ(peer.m_kExecuted[0].m_kBytes, bytes);
        EXPECT_EQ(peer.m_kExecuted[1], peer.m_kExecuted[0]);
        EXPECT_EQ(peer.m_kExecuted, host.m_kExecuted);
        EXPECT_EQ(peer.m_kTable.m_kRemoved, std::vector<int32_t>{3});
        EXPECT_EQ(peer.m_kNotices, (std::vector<std::pair<int, int32_t>>{{NoticePlayerLeft, 3}}));
        ASSERT_EQ(peer.m_kDriver.GetPlayers().size(), 2u);
        EXPECT_EQ(peer.m_kDriver.GetPlayers()[1].m_iMemberId, 2);
    }
}

TEST(NetLockstepLeaveTest, ALeaverWithoutARecordedDungeonKillsNothing)
{
    CNetMesh mesh(2);
    mesh.Connect();
    mesh.Host().m_kTable.m_kSetups[1].m_iMemberId = 2;
    Common::CLogCapture log;
    mesh[1].m_kDriver.GetSession()->Stop();
    mesh.Frames(12);
    EXPECT_TRUE(log.Contains("Member 2 left before it was given a dungeon"));
    EXPECT_TRUE(mesh.Host().m_kExecuted.empty());
    EXPECT_EQ(mesh.Host().m_kTable.m_kRemoved, std::vector<int32_t>{2});
}
} // namespace
