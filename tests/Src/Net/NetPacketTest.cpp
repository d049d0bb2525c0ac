// The game packets: their bytes, what each does on arrival, the refusal of forged packets, the
// ready handshake and the session start-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Utils/ByteOrder.h"
#include "NetTestMesh.h"
#include "NetZorNetMesh.h"
#include "Support/LogCapture.h"

namespace
{
using namespace NetTest;

std::vector<uint8_t> Packet(const CNetCommandBase& command)
{
    return CNetManager::MakeCommandPacket(command);
}

TEST(NetPacketBytesTest, EveryPacketHasItsLayout)
{
    NetSyncCrcs sums;
    sums.Add(NetSyncCrcs::SYNC_DUNGEON, 0x0102);
    const uint8_t commands[] = {34, 3};
    const std::vector<uint8_t> turn =
        CNetManager::MakeTurnPacket(0x01020304, sums, commands, sizeof(commands));
    ASSERT_EQ(turn.size(), 1u + 4 + 36 + 2);
    EXPECT_EQ(std::vector<uint8_t>(turn.begin(), turn.begin() + 7),
              (std::vector<uint8_t>{1, 4, 3, 2, 1, 2, 1}));
    EXPECT_EQ(turn[1 + 4 + 32], 2);
    EXPECT_EQ(turn[1 + 4 + 33], 1);
    EXPECT_EQ(turn[41], 34);
    EXPECT_EQ(turn[42], 3);

    CNetCommandKillAllFromDungeon kill;
    kill.m_kData.m_uDungeon = 2;
    EXPECT_EQ(Packet(kill), (std::vector<uint8_t>{2, 34, 2}));
    EXPECT_EQ(CNetManager::MakeReadyPacket(1.0f), (std::vector<uint8_t>{4, 0, 0, 0x80, 0x3F}));
    EXPECT_EQ(CNetManager::MakeReadyPacket(-1.0f), (std::vector<uint8_t>{4, 0, 0, 0x80, 0xBF}));
    const uint8_t record[] = {9, 8, 7};
    EXPECT_EQ(CNetManager::MakeCampaignInfoPacket(record, 3, -2),
              (std::vector<uint8_t>{5, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 9, 8, 7}));
    PlayerSetup setup;
    setup.m_iMemberId = 2;
    setup.m_uSlot = 1;
    const std::vector<uint8_t> slot = CNetManager::MakePlayerSetupPacket(setup);
    ASSERT_EQ(slot.size(), 61u);
    EXPECT_EQ(slot[0], 6);
    EXPECT_EQ(slot[1], 2);
    EXPECT_EQ(slot[10], 1);
}

// Three members, the host knowing which dungeon each peer plays and who owns what.
class NetForgedPacketTest : public ::testing::Test
{
protected:
    explicit NetForgedPacketTest(std::unique_ptr<CNetMesh> mesh = std::make_unique<CNetMesh>(3))
        : m_pMesh(std::move(mesh)), m_kMesh(*m_pMesh)
    {
        m_kMesh.Connect();
        CNetManager& host = m_kMesh.Host().m_kDriver;
        host.RecordMemberDungeon(2, 2);
        host.RecordMemberDungeon(3, 3);
        m_kWorld.m_kCharacters = {{20, 2}, {30, 3}};
        m_kWorld.m_kSquads = {{4, 2}, {5, 3}};
        m_kWorld.m_kTraps = {{8, 2}, {9, 3}};
        host.SetWorldQuery(&m_kWorld);
    }

    // What a forged packet must leave alone on every member.
    struct Snapshot
    {
        std::vector<int32_t> m_kLastTurns;
        std::vector<size_t> m_kCollected, m_kSetups, m_kCampaigns;
        std::vector<int> m_kSkips, m_kStops, m_kStopTurns;
        bool operator==(const Snapshot& o) const
        {
            return m_kLastTurns == o.m_kLastTurns && m_kCollected == o.m_kCollected &&
                   m_kSetups == o.m_kSetups && m_kCampaigns == o.m_kCampaigns && m_kSkips == o.m_kSkips &&
                   m_kStops == o.m_kStops && m_kStopTurns == o.m_kStopTurns;
        }
    };
    Snapshot Take()
    {
        Snapshot snapshot;
        for (size_t i = 0; i < m_kMesh.Size(); ++i)
        {
            CNetMesh::Peer& peer = m_kMesh[i];
            snapshot.m_kLastTurns.push_back(peer.m_kDriver.GetLastReceivedTurn());
            snapshot.m_kCollected.push_back(peer.m_kDriver.GetCollectedCommands().size());
            snapshot.m_kSetups.push_back(peer.m_kTable.m_kReceived.size());
            snapshot.m_kCampaigns.push_back(peer.m_kTable.m_kCampaigns.size());
            snapshot.m_kSkips.push_back(peer.m_iSkips);
            snapshot.m_kStops.push_back(peer.m_iCutSceneStops);
            snapshot.m_kStopTurns.push_back(peer.m_kDriver.GetStopCutSceneTurn());
        }
        return snapshot;
    }
    // Member `from` sends the bytes (the host reaches itself only by its local copy); every member takes what
    // arrived (no step runs).
    void Send(
        size_t from, int32_t target, const std::vector<uint8_t>& bytes, bool localCopy = false,
        const std::function<bool()>& arrived = [] { return false; })
    {
        m_kMesh[from].m_kDriver.GetSession()->Send(target, bytes.data(), bytes.size(), localCopy);
        m_kMesh.Deliver(arrived);
    }
    void CheckEachForgedPacketIsDropped();

    std::unique_ptr<CNetMesh> m_pMesh;
    CNetMesh& m_kMesh;
    CFakeWorld m_kWorld;
};

std::vector<uint8_t> WithLength(std::vector<uint8_t> packet, int32_t length)
{
    Common::StoreLittle<uint32_t>(packet.data() + 1, static_cast<uint32_t>(length));
    return packet;
}

// The same three members on real sessions over 127.0.0.1.
class NetForgedPacketUdpTest : public NetForgedPacketTest
{
protected:
    NetForgedPacketUdpTest() : NetForgedPacketTest(std::make_unique<CZorNetMesh>(3)) {}
};

TEST_F(NetForgedPacketTest, EachForgedPacketIsDroppedWithALogLineAndChangesNothing)
{
    CheckEachForgedPacketIsDropped();
}

TEST_F(NetForgedPacketUdpTest, EachForgedPacketIsDroppedWithALogLineAndChangesNothing)
{
    CheckEachForgedPacketIsDropped();
}

void NetForgedPacketTest::CheckEachForgedPacketIsDropped()
{
    const int32_t kHost = 1;
    const int32_t kAll = CNetSession::kAllMembers;
    CNetCommandStartScenario start;
    CNetCommandUpdatePlayerSetup setup;
    CNetCommandQuitGame quit;
    CNetCommandKillAllFromDungeon kill;
    CNetCommandRoomBuildRequest otherDungeon;
    otherDungeon.m_kData.m_uDungeon = 3;
    CNetCommandCancelAction otherCharacter;
    otherCharacter.m_kData.m_uCharacterId = 30;
    CNetCommandCancelAction noCharacter;
    noCharacter.m_kData.m_uCharacterId = 31;
    CNetCommandSquadAction otherSquad;
    otherSquad.m_kData.m_iSquadId = 5;
    CNetCommandDestroyTrap otherTrap;
    otherTrap.m_kData.m_uTrapId = 9;
    CNetCommandSpellAction ownDungeonOtherCharacter;
    ownDungeonOtherCharacter.m_kData.m_uDungeon = 2;
    ownDungeonOtherCharacter.m_kData.m_uCharacterId = 30;
    CNetCommandRoomAction action;
    action.m_kData.m_uDungeon = 2;
    std::vector<uint8_t> shortRecord = Packet(action);
    shortRecord.pop_back();
    std::vector<uint8_t> longRecord = Packet(action);
    longRecord.push_back(0);
    const uint8_t four[] = {1, 2, 3, 4};
    const std::vector<uint8_t> campaign = CNetManager::MakeCampaignInfoPacket(four, 4, 0);
    const std::vector<uint8_t> huge(static_cast<size_t>(CNetManager::kMaxCampaignInfo) + 1, 7);

    struct Case
    {
        const char* name;
        size_t from;
        int32_t target;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"a turn from a peer", 1, kAll, CNetManager::MakeTurnPacket(40, NetSyncCrcs(), nullptr, 0),
         "Turn message from member 2, who is not the host: dropped"},
        {"a turn from the host that skips ahead", 0, kAll,
         CNetManager::MakeTurnPacket(50, NetSyncCrcs(), nullptr, 0),
         "Turn message 50 after turn 1 skips ahead: dropped"},
        {"a start from a peer", 1, kHost, Packet(start), "Command 0 from member 2: only the host issues it"},
        {"a player slot from a peer", 1, kHost, Packet(setup),
         "Command 1 from member 2: only the host issues it"},
        {"a quit from a peer", 1, kHost, Packet(quit), "Command 28 from member 2: only the host issues it"},
        {"a kill from a peer", 1, kHost, Packet(kill), "Command 34 from member 2: only the host issues it"},
        {"another player's dungeon", 1, kHost, Packet(otherDungeon), "names dungeon 3, which is not its own"},
        {"another player's character", 1, kHost, Packet(otherCharacter), "names character 30, which is not"},
        {"a character nobody has", 1, kHost, Packet(noCharacter), "names character 31, which is not"},
        {"another player's squad", 1, kHost, Packet(otherSquad), "names squad 5, which is not"},
        {"another player's trap", 1, kHost, Packet(otherTrap), "names trap 9, which is not"},
        {"a spell on another's character", 1, kHost, Packet(ownDungeonOtherCharacter), "names character 30"},
        {"the dungeon of the one who was asked", 2, kHost, Packet(action), "names dungeon 2, which is not"},
        {"a record one byte short", 1, kHost, shortRecord,
         "Command 15 from member 2: 15 record bytes where it needs 16"},
        {"a record one byte long", 1, kHost, longRecord,
         "Command 15 from member 2: 17 record bytes where it needs 16"},
        {"code 35", 1, kHost, {2, 35, 0}, "Command 35 from member 2: unknown code, dropped"},
        {"no command", 1, kHost, {2}, "Command packet from member 2 holds no command"},
        {"a command to a peer", 1, 3, Packet(action), "Command packet from member 2 on a peer: dropped"},
        {"a speed factor", 1, kAll, {3, 1, 0, 0, 0, 0}, "Speed factor packet from member 2: dropped"},
        {"a skip from a peer", 1, kAll, CNetManager::MakeReadyPacket(-1.0f),
         "Skip from member 2, who is not the host"},
        {"a ready without its value",
         1,
         kAll,
         {4, 0, 0},
         "Packet 4 from member 2 is 3 bytes, fewer than its 5"},
        {"a campaign record from a peer", 2, 2, campaign,
         "Campaign record from member 3, who is not the host"},
        {"a campaign length past the packet", 0, 2, WithLength(campaign, 5),
         "Campaign record of 5 bytes in a packet with 4"},
        {"a negative campaign length", 0, 2, WithLength(campaign, -1), "Campaign record of -1 bytes"},
        {"a campaign record above the limit", 0, 2,
         CNetManager::MakeCampaignInfoPacket(huge.data(), CNetManager::kMaxCampaignInfo + 1, 0),
         "Campaign record of 524289 bytes in a packet with 524289, limit 524288: dropped"},
        {"a campaign header cut short",
         0,
         2,
         {5, 1, 0, 0, 0},
         "Packet 5 from member 1 is 5 bytes, fewer than its 9"},
        {"a turn cut short",
         0,
         kAll,
         {1, 9, 0, 0, 0},
         "Packet 1 from member 1 is 5 bytes, fewer than its 41"},
        {"a player slot cut short",
         1,
         kAll,
         {6, 1, 0},
         "Packet 6 from member 2 is 3 bytes, fewer than its 61"},
        {"a cut-scene stop from a peer", 1, kAll, CNetManager::MakeStopCutScenePacket(9),
         "Cut-scene stop from member 2, who is not the host: dropped"},
        {"a cut-scene stop without its turn",
         0,
         kAll,
         {8, 9, 0},
         "Packet 8 from member 1 is 3 bytes, fewer than its 5"},
        {"packet 7", 1, kAll, {7}, "Packet of type 7 from member 2: dropped"},
        {"packet 200", 1, kAll, {200, 1}, "Packet of type 200 from member 2: dropped"},
        {"an empty packet", 1, kAll, {}, "Empty packet from member 2: dropped"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Snapshot before = Take();
        Common::CLogCapture log;
        Send(c.from, c.target, c.bytes, false, [&] { return log.Contains(c.logged); });
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(before == Take());
    }
}

TEST_F(NetForgedPacketTest, APeersOwnOrdersAndTheHostsReachTheTurn)
{
    CNetCommandRoomAction own;
    own.m_kData.m_uDungeon = 2;
    CNetCommandAddSquad join;
    join.m_kData.m_uCharacterId = 20;
    join.m_kData.m_iSquadId = -1;
    CNetCommandClickAction click;
    click.m_kData.m_uCharacterId = 20;
    click.m_kData.m_uDungeon = 3;
    CNetCommandDestroyTrap trap;
    trap.m_kData.m_uTrapId = 8;
    CNetCommandNetSyncFailure failure;
    CNetCommandKillAllFromDungeon kill;
    kill.m_kData.m_uDungeon = 3;
    Common::CLogCapture log;
    // A click may point into another dungeon: only the ordered character must be the peer's.
    for (const CNetCommandBase* command :
         std::vector<const CNetCommandBase*>{&own, &join, &click, &trap, &failure})
        Send(1, 1, Packet(*command));
    Send(0, 1, Packet(kill), true);
    EXPECT_FALSE(log.Contains("dropped"));
    std::vector<uint8_t> expected;
    for (const CNetCommandBase* command :
         std::vector<const CNetCommandBase*>{&own, &join, &click, &trap, &failure, &kill})
        command->Write(expected);
    EXPECT_EQ(m_kMesh.Host().m_kDriver.GetCollectedCommands(), expected);
}

TEST_F(NetForgedPacketTest, WithoutAWorldOnlyTheFormIsChecked)
{
    m_kMesh.Host().m_kDriver.SetWorldQuery(nullptr);
    CNetCommandRoomBuildRequest otherDungeon;
    otherDungeon.m_kData.m_uDungeon = 3;
    Send(1, 1, Packet(otherDungeon));
    std::vector<uint8_t> expected;
    otherDungeon.Write(expected);
    EXPECT_EQ(m_kMesh.Host().m_kDriver.GetCollectedCommands(), expected);
    CNetCommandQuitGame quit;
    Send(1, 1, Packet(quit));
    EXPECT_EQ(m_kMesh.Host().m_kDriver.GetCollectedCommands(), expected);
}

TEST_F(NetForgedPacketTest, PlayerSlotsReachEveryTableWithTheirSender)
{
    PlayerSetup setup;
    setup.m_iMemberId = 2;
    setup.m_uSlot = 1;
    m_kMesh[1].m_kDriver.SendPlayerSetup(setup);
    m_kMesh.Host().m_kDriver.SendPlayerSetup(setup);
    m_kMesh.Frame(0.0f);
    for (size_t i = 0; i < m_kMesh.Size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<CFakePlayerTable::Received>& received = m_kMesh[i].m_kTable.m_kReceived;
        // The peer's own comes back relayed, once; the host's once everywhere.
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].m_iSender, 2);
        EXPECT_FALSE(received[0].m_bFromHost);
        EXPECT_EQ(received[1].m_iSender, 1);
        EXPECT_TRUE(received[1].m_bFromHost);
        EXPECT_EQ(received[0].m_kSetup.m_uSlot, 1);
    }
    // A refused slot is logged.
    m_kMesh.Host().m_kTable.m_bAccept = false;
    setup.m_uSlot = 7;
    Common::CLogCapture log;
    m_kMesh[1].m_kDriver.SendPlayerSetup(setup);
    m_kMesh.Frame(0.0f);
    EXPECT_TRUE(log.Contains("Player setup for slot 7, member 2, from member 2: refused"));
}

TEST_F(NetForgedPacketTest, TheHostsCampaignRecordSkipAndCutSceneStopArrive)
{
    const uint8_t record[] = {1, 2, 3};
    EXPECT_TRUE(m_kMesh.Host().m_kDriver.SendCampaignInfo(record, 3, 5, 2));
    EXPECT_FALSE(m_kMesh.Host().m_kDriver.SendCampaignInfo(record, CNetManager::kMaxCampaignInfo + 1, 5, 2));
    Common::CLogCapture log;
    m_kMesh.Host().m_kDriver.SendReady(-1.0f);
    EXPECT_TRUE(m_kMesh.Host().m_kDriver.SendStopCutScene());
    EXPECT_FALSE(m_kMesh[2].m_kDriver.SendStopCutScene()) << "a peer stops nothing";
    const int32_t stopTurn = m_kMesh.Host().m_kDriver.GetCurrentTurn() + 2;
    m_kMesh.Frame(0.0f);
    ASSERT_EQ(m_kMesh[1].m_kTable.m_kCampaigns.size(), 1u);
    EXPECT_EQ(m_kMesh[1].m_kTable.m_kCampaigns[0].m_kBytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(m_kMesh[1].m_kTable.m_kCampaigns[0].m_iValue, 5);
    EXPECT_TRUE(m_kMesh.Host().m_kTable.m_kCampaigns.empty());
    EXPECT_TRUE(m_kMesh[2].m_kTable.m_kCampaigns.empty());
    for (size_t i = 0; i < m_kMesh.Size(); ++i)
    {
        EXPECT_EQ(m_kMesh[i].m_iSkips, 1) << i;
        // The stop waits for the turn it names.
        EXPECT_EQ(m_kMesh[i].m_iCutSceneStops, 0) << i;
        EXPECT_EQ(m_kMesh[i].m_kDriver.GetStopCutSceneTurn(), stopTurn) << i;
    }
    EXPECT_TRUE(log.Contains("Step- 0: Recieve skip message!"));
    EXPECT_TRUE(log.Contains("Only the host stops the full cut scene: nothing sent"));
}

TEST_F(NetForgedPacketTest, TheHostsCutSceneStopRunsAtTheSameStepOnEveryPeer)
{
    std::vector<int> stoppedAt(m_kMesh.Size(), -1);
    for (size_t i = 0; i < m_kMesh.Size(); ++i)
    {
        CNetManager& driver = m_kMesh[i].m_kDriver;
        driver.GetHooks().m_fnStopCutScene = [&stoppedAt, &driver, i]
        { stoppedAt[i] = driver.GetStepCount(); };
    }
    // Member 3 stands still for three turns while the others play on.
    for (int frame = 0; frame < 12; ++frame)
        for (size_t i = 0; i < m_kMesh.Size(); ++i)
            if (i != 2 || frame < 3)
                m_kMesh[i].m_kDriver.Update(51.0f);
    const int32_t behind = m_kMesh.Host().m_kDriver.GetCurrentTurn() - m_kMesh[2].m_kDriver.GetCurrentTurn();
    EXPECT_GE(behind, 3);
    ASSERT_TRUE(m_kMesh.Host().m_kDriver.SendStopCutScene());
    for (int frame = 0; frame < 40; ++frame)
        m_kMesh.Frame(51.0f);
    for (size_t i = 0; i < m_kMesh.Size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GT(stoppedAt[i], 0);
        EXPECT_EQ(stoppedAt[i], stoppedAt[0]);
        EXPECT_EQ(m_kMesh[i].m_kDriver.GetStopCutSceneTurn(), 0);
    }
}

TEST_F(NetForgedPacketTest, EveryMemberSeesEveryoneReady)
{
    for (size_t i = 0; i < m_kMesh.Size(); ++i)
        m_kMesh[i].m_kDriver.ClearReadyFlags();
    for (size_t sender = 0; sender < m_kMesh.Size(); ++sender)
    {
        for (size_t i = 0; i < m_kMesh.Size(); ++i)
            EXPECT_FALSE(m_kMesh[i].m_kDriver.AreAllPlayersReady()) << i;
        m_kMesh[sender].m_kDriver.SendReady(1.0f);
        m_kMesh.Frame(0.0f);
    }
    for (size_t i = 0; i < m_kMesh.Size(); ++i)
        EXPECT_TRUE(m_kMesh[i].m_kDriver.AreAllPlayersReady()) << i;
    CNetCommandManager alone;
    EXPECT_TRUE(alone.AreAllPlayersReady());
}

TEST_F(NetForgedPacketTest, NamesComeFromTheTableThenTheSession)
{
    CNetManager& peer = m_kMesh[1].m_kDriver;
    EXPECT_EQ(peer.GetPlayerName(3), "Peer2");
    peer.ClearState();
    EXPECT_TRUE(peer.GetPlayers().empty());
    EXPECT_EQ(peer.GetPlayerName(3), "Peer2");
    EXPECT_EQ(peer.GetPlayerName(9), "");
}

TEST(NetPlayerSetupCommandTest, ASlotFromATurnIsTheHostsAndNoticesTheChange)
{
    CNetCommandManager driver;
    CFakePlayerTable table;
    driver.SetPlayerTable(&table);
    std::vector<int> notices;
    driver.GetHooks().m_fnDeliverNotice = [&](int notice, const NoticeParams&) { notices.push_back(notice); };
    CNetCommandUpdatePlayerSetup command;
    command.m_kData.m_kSetup.m_iMemberId = 3;
    command.m_kData.m_kSetup.m_uSlot = 2;
    std::vector<uint8_t> turn;
    command.Write(turn);
    driver.ExecuteBuffer(turn.data(), turn.size());
    ASSERT_EQ(table.m_kReceived.size(), 1u);
    EXPECT_EQ(table.m_kReceived[0].m_kSetup.m_iMemberId, 3);
    EXPECT_EQ(table.m_kReceived[0].m_kSetup.m_uSlot, 2);
    EXPECT_TRUE(table.m_kReceived[0].m_bFromHost);
    EXPECT_EQ(notices, std::vector<int>{NoticePlayerTableChanged});
}

// A session that writes down what the driver asks of it.
class CRecordingSession : public CNetSession
{
public:
    bool Poll(NetSessionMessage&) override { return false; }
    bool Send(int32_t, const uint8_t*, size_t, bool) override { return false; }
    bool HasActiveManager() const override { return false; }
    int32_t GetLocalMemberId() const override { return -1; }
    bool IsHostMode() const override { return false; }
    std::string GetMemberName(int32_t) const override { return std::string(); }
    void SetPlayerName(const std::string& name) override { m_kCalls.push_back("name " + name); }
    void SetConnectionTimeoutMs(uint32_t ms) override { m_kCalls.push_back("timeout " + std::to_string(ms)); }
    void SetAdmissionOpen(bool open) override { m_kCalls.push_back(open ? "admit" : "close"); }
    void Stop() override { m_kCalls.push_back("stop"); }
    bool Host(uint16_t port) override { return Note("host " + std::to_string(port)); }
    bool Join(uint16_t port, const std::string& address, uint16_t hostPort) override
    {
        return Note("join " + std::to_string(port) + " " + address + ":" + std::to_string(hostPort));
    }
    bool HostWithAlias(uint16_t port, const std::string& alias, const std::string& server,
                       uint16_t serverPort) override
    {
        return Note("host " + std::to_string(port) + " as " + alias + " at " + server + ":" +
                    std::to_string(serverPort));
    }
    bool JoinByAlias(uint16_t port, const std::string& alias, const std::string& server,
                     uint16_t serverPort) override
    {
        return Note("join " + std::to_string(port) + " as " + alias + " at " + server + ":" +
                    std::to_string(serverPort));
    }

    std::vector<std::string> m_kCalls;
    bool m_bStarts = true;

private:
    bool Note(const std::string& call)
    {
        m_kCalls.push_back(call);
        return m_bStarts;
    }
};

TEST(NetStartUpTest, EachStartUpResetsStopsNamesStartsAndSetsTheTimeOut)
{
    struct Case
    {
        const char* name;
        std::function<bool(CNetManager&)> start;
        const char* call;
    };
    const Case cases[] = {
        {"host", [](CNetManager& d) { return d.CreateSession(); }, "host 16998"},
        {"join", [](CNetManager& d) { return d.JoinSession("127.0.0.1"); }, "join 16999 127.0.0.1:16998"},
        {"host with alias", [](CNetManager& d) { return d.HostSessionWithAlias("77"); },
         "host 16998 as 77 at 127.0.0.1:16998"},
        {"join by alias", [](CNetManager& d) { return d.JoinSessionByAlias("77"); },
         "join 16998 as 77 at 127.0.0.1:16998"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNetCommandManager driver;
        CFakePlayerTable table;
        driver.SetPlayerTable(&table);
        auto session = std::make_unique<CRecordingSession>();
        CRecordingSession* calls = session.get();
        driver.SetSession(std::move(session));
        driver.AddPendingCommand(new CNetCommandQuitGame());
        driver.SetSyncFailureReported(true);
        driver.SetSessionLive(true);
        EXPECT_TRUE(c.start(driver));
        EXPECT_EQ(calls->m_kCalls,
                  (std::vector<std::string>{"stop", "name Player", c.call, "timeout 60000"}));
        EXPECT_EQ(table.m_iResets, 1);
        EXPECT_EQ(table.GetPlayerSetup(3).m_uTeamColour, 255);
        EXPECT_TRUE(driver.GetPendingCommands().empty());
        EXPECT_FALSE(driver.IsSyncFailureReported());
        EXPECT_FALSE(driver.IsSessionLive());
        calls->m_bStarts = false;
        EXPECT_FALSE(c.start(driver));
    }
}

TEST(NetStartUpTest, ThePersonaNameAndTheServerSettingAreUsed)
{
    CNetCommandManager driver;
    auto session = std::make_unique<CRecordingSession>();
    CRecordingSession* calls = session.get();
    driver.SetSession(std::move(session));
    driver.GetHooks().m_fnPlayerName = [] { return std::string("Morgra"); };
    driver.SetConnectivityServer("localhost");
    driver.HostSessionWithAlias("5");
    EXPECT_EQ(calls->m_kCalls[1], "name Morgra");
    EXPECT_EQ(calls->m_kCalls[2], "host 16998 as 5 at localhost:16998");
    // Without a session nothing starts, but the state is still cleared.
    CNetCommandManager bare;
    CFakePlayerTable table;
    bare.SetPlayerTable(&table);
    EXPECT_FALSE(bare.CreateSession());
    EXPECT_EQ(table.m_iResets, 1);
}
} // namespace
