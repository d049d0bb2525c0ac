// Steps out of the scaled frame time, turns every three steps, the pending commands, the game
// packets in and out, the member table and the session start-ups.
#include "Src/Net/NetManager.h"

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Utils/ByteReader.h"
#include "Common/Utils/ByteWriter.h"
#include "Src/Game/GameNotice.h"
#include "Src/Net/NetCommandBase.h"
#include "Src/Net/NetCommandFilter.h"
#include "Src/Net/NetCommands.h"
#include "Src/Net/NetPlayerTable.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
namespace
{
// Type byte, turn number, nine sums.
constexpr size_t kTurnHeaderSize = 1 + 4 + NetSyncCrcs::kWireSize;
// Type byte, length, reserved value.
constexpr size_t kCampaignHeaderSize = 1 + 4 + 4;
// Type byte, the turn before which the stop runs.
constexpr size_t kStopCutSceneSize = 1 + 4;

// The handlers receive a body without its type byte, so callers pass size + 1 here; both numbers
// in the log line then count whole packets.
void LogShort(int type, int32_t sender, size_t size, size_t needed)
{
    LogMessage(LOG_POS, "Packet %d from member %d is %zu bytes, fewer than its %zu: dropped", type, sender,
               size, needed);
}
} // namespace

// Constructor and destructor are defined here, where CNetCommandBase is complete: the header only
// forward-declares it, and destroying the unique_ptr elements of m_kPending needs the full type.
CNetManager::CNetManager() = default;

CNetManager::~CNetManager() = default;

void CNetManager::Update(float scaledMs)
{
    // Messages are taken before the speed test, so joins, leaves and turns still come in while the
    // game is paused.
    DispatchMessages();
    // Paused: no step and no time gathered.
    if (!(Speed() > 0.0f))
        return;
    // An earlier frame stopped with its turn unclosed. The turn is tried again first, and while it
    // stays missing the return below drops this frame's time, so a long wait builds up no backlog.
    if (m_bWaitingForTurn)
    {
        if (!AdvanceTurn())
            return;
        // Makes up the step that was held back when AdvanceTurn failed in the loop; its 50 ms are
        // already counted in m_fTurnMs.
        Step();
    }
    m_fAccumulatedMs += scaledMs;
    for (;;)
    {
        // Read again in each round, because a step or a turn's commands may have changed the
        // speed. The negated form also stops on a speed that is not a number.
        if (!(Speed() > 0.0f))
            return;
        // A peer two or more turns behind the newest message steps without waiting for time.
        if (!(m_fAccumulatedMs > kStepMs) && m_iCurrentTurn >= m_iLastReceivedTurn - 1)
            return;
        if (m_bSessionLive && m_iCurrentTurn > m_iLastReceivedTurn)
            return;
        // From zero the rounds reach 50, 100 and 150 ms; at 150 the turn closes before the third
        // step runs, so that step already belongs to the new turn. If the close fails, m_fTurnMs
        // stays at 150 and the step waits for the retry at the top of Update.
        m_fTurnMs += kStepMs;
        if (m_fTurnMs >= kTurnMs && !AdvanceTurn())
            return;
        Step();
    }
}

// Runs one fixed step, sends what it issued and takes its time off the gathered time. With 130 ms
// gathered, normal speed keeps 130 % 50 = 30 ms and loses any fraction, while a higher speed keeps
// 80 ms for further steps.
void CNetManager::Step()
{
    ++m_iSteps;
    // Cleared before the step function runs, so when a turn closes the sums hold only what was
    // added since its last step began.
    m_kCurrentSums.Clear();
    if (m_fnStep)
        m_fnStep(kStepMs);
    // Comes after the step function, so commands issued during this step leave with it and not one
    // step later.
    SendCommands();
    // Above normal speed a backlog is kept; at normal speed at most one step's time is left.
    if (Speed() > 1.0f)
        m_fAccumulatedMs -= kStepMs;
    else
        m_fAccumulatedMs = static_cast<float>(static_cast<int32_t>(m_fAccumulatedMs) % 50);
}

void CNetManager::SendCommands()
{
    // Every command goes to the host, the host's own included (its local copy); without a
    // session the commands are dropped unsent.
    for (const std::unique_ptr<CNetCommandBase>& command : m_kPending)
    {
        // The buffer is a member reused by each packet; without the clear a packet would still
        // carry the command before it.
        m_kSendBuffer.clear();
        m_kSendBuffer.push_back(PacketCommand);
        command->Write(m_kSendBuffer);
        SendPacket(m_iHostMemberId, m_kSendBuffer, true);
    }
    // Destroys the commands whether or not they were sent. They take effect only when they come
    // back inside a turn message.
    m_kPending.clear();
}

// Enters the next turn in a fixed order: send the host's message, compare sums, run a due
// cut-scene stop, then execute the commands. Peers stay in step only if they all keep this order.
bool CNetManager::AdvanceTurn()
{
    // Equal numbers mean that the next turn's message is not here yet. Nothing but the waiting
    // flag changes, so the call can be repeated each frame.
    if (m_iCurrentTurn == m_iLastReceivedTurn)
    {
        m_bWaitingForTurn = true;
        return false;
    }
    ++m_iCurrentTurn;
    // Sent before this turn's commands execute. On entering turn 5 the host sends message 6 with
    // the sums from the end of turn 4; a peer entering turn 6 compares them with m_kPreviousSums,
    // which it saved while entering turn 5.
    BuildTurnMessage();
    // Turn 1 after a restart normally has no record, since the host's first message is for turn 2;
    // the turn is then entered without a sum check or commands.
    const auto found = m_kTurns.find(m_iCurrentTurn);
    if (found != m_kTurns.end())
    {
        // Moved out and erased before anything executes, so a command that changes m_kTurns, for
        // example through ClearState, cannot invalidate the bytes being run.
        TurnRecord record = std::move(found->second);
        m_kTurns.erase(found);
        if (record.m_kCrcs != m_kPreviousSums && !m_bSyncFailureReported && m_bSessionLive)
            OnNetSyncFailure(m_kPreviousSums, record.m_kCrcs);
        RunDueCutSceneStop();
        // A turn whose own command starts the recording is recorded after it executed.
        const bool hasCommands = !record.m_kCommands.empty();
        // Recording is tested before the commands run, so a turn whose command ends the recording
        // is still recorded.
        const bool recorded = hasCommands && IsReplayRecording();
        if (recorded)
            RecordTurn(record);
        if (hasCommands)
            ExecuteBuffer(record.m_kCommands.data(), record.m_kCommands.size());
        // Tested a second time for a recording that has just begun; the recorded flag keeps the
        // same turn from being written twice.
        if (hasCommands && !recorded && IsReplayRecording())
            RecordTurn(record);
    }
    // Covers a turn that had no record. When the call above has already run the stop, the number
    // is 0 and this one does nothing.
    RunDueCutSceneStop();
    m_fTurnMs = 0.0f;
    // Kept for the comparison at the next turn, because the next step clears m_kCurrentSums.
    m_kPreviousSums = m_kCurrentSums;
    m_bWaitingForTurn = false;
    return true;
}

void CNetManager::RunDueCutSceneStop()
{
    // The test is "at or past", not "equal", so a stop whose number has been passed still runs.
    if (m_iStopCutSceneTurn == 0 || m_iCurrentTurn < m_iStopCutSceneTurn)
        return;
    // Forgotten before the hook is called, so the hook cannot trigger the same stop again and a
    // new one set from inside it is not lost.
    m_iStopCutSceneTurn = 0;
    if (m_kHooks.m_fnStopCutScene)
        m_kHooks.m_fnStopCutScene();
}

// AdvanceTurn has already raised m_iCurrentTurn, so the number handed on is that of the turn the
// commands execute in.
void CNetManager::RecordTurn(const TurnRecord& record) const
{
    if (m_kHooks.m_fnRecordTurn)
        m_kHooks.m_fnRecordTurn(m_iCurrentTurn, record);
}

// Puts the collected commands into one turn message, which goes out even when there are none,
// since peers cannot advance without it. A command collected by the host during turn 5 goes into
// message 7 when turn 6 is entered, and executes on entering turn 7.
void CNetManager::BuildTurnMessage()
{
    if (!IsHostMode())
        return;
    // The message is for the turn after the one being entered; the host receives its own.
    m_kSendBuffer =
        MakeTurnPacket(m_iCurrentTurn + 1, m_kCurrentSums, m_kCollected.data(), m_kCollected.size());
    // The packet holds its own copy by now. Clearing here puts each command into one turn message
    // only.
    m_kCollected.clear();
    SendPacket(CNetSession::kAllMembers, m_kSendBuffer, true);
}

// Stores a turn until AdvanceTurn reaches it. Gaps in the numbers are not tested here;
// OnTurnPacket does that for packets before it calls.
void CNetManager::ReceiveTurnMessage(int32_t turn, const NetSyncCrcs& sums, const uint8_t* commands,
                                     size_t size)
{
    if (turn <= m_iCurrentTurn)
    {
        LogMessage(LOG_POS, "Turn message %d arrived after turn %d began: dropped", turn, m_iCurrentTurn);
        return;
    }
    // During playback the first record stored for a turn wins over a later one.
    if (IsReplayPlaying() && m_kTurns.count(turn) != 0)
        return;
    // Creates the record or reuses the stored one, which is why the old commands are cleared. A
    // turn without commands is stored too, so that its sums are compared.
    TurnRecord& record = m_kTurns[turn];
    record.m_kCrcs = sums;
    record.m_kCommands.clear();
    if (commands && size > 0)
        record.m_kCommands.assign(commands, commands + size);
    // Only ever raised here, so replacing an older stored turn does not move the limit back.
    if (turn > m_iLastReceivedTurn)
        m_iLastReceivedTurn = turn;
}

// Resets the counters and the queued work, but leaves the member table, the collected commands,
// the sums and the live flag as they are.
void CNetManager::ResetTurnState()
{
    m_fAccumulatedMs = 0.0f;
    m_fTurnMs = 0.0f;
    m_iSteps = 0;
    m_iCurrentTurn = 0;
    m_iLastReceivedTurn = 1;
    m_bWaitingForTurn = false;
    m_iStopCutSceneTurn = 0;
    m_kPending.clear();
    m_kTurns.clear();
}

// Drops the contents but not the turn counters or the gathered time; those start over in
// RestartLockstep when a member joins.
void CNetManager::ClearState()
{
    m_kPending.clear();
    m_kTurns.clear();
    m_kPlayers.clear();
    // Commands of a session that ended never reach the next one's turns.
    m_kCollected.clear();
    m_bSyncFailureReported = false;
}

void CNetManager::RestartLockstep()
{
    m_fAccumulatedMs = 0.0f;
    m_fTurnMs = 0.0f;
    m_kPending.clear();
    m_iSteps = 0;
    m_iCurrentTurn = 0;
    m_bWaitingForTurn = false;
    // One ahead of the current turn, so turn 1 can be entered without a message. With both at 0
    // AdvanceTurn would wait for good, because the host sends its first message only on entering a
    // turn.
    m_iLastReceivedTurn = 1;
    m_iStopCutSceneTurn = 0;
    // From here on AdvanceTurn compares the sums with the host's; EndStartUp had switched this
    // off.
    m_bSessionLive = true;
    m_bSyncFailureReported = false;
}

void CNetManager::DispatchMessages()
{
    if (!m_pSession)
        return;
    NetSessionMessage message;
    while (m_pSession->Poll(message))
    {
        switch (message.m_eType)
        {
        case NetSessionMessage::EType::SessionData:
            OnSessionData(message.m_iMemberId, message.m_kData);
            break;
        case NetSessionMessage::EType::MemberCreated:
            OnMemberCreated(message.m_iMemberId, message.m_bIsHost, message.m_sName);
            break;
        case NetSessionMessage::EType::MemberDestroyed:
            OnMemberDestroyed(message.m_iMemberId);
            break;
        }
        // Starts the next poll from an empty message, so no name, data or host flag of this one
        // carries over.
        message = NetSessionMessage();
    }
}

void CNetManager::OnSessionData(int32_t sender, const std::vector<uint8_t>& data)
{
    if (data.empty())
    {
        LogMessage(LOG_POS, "Empty packet from member %d: dropped", sender);
        return;
    }
    // For a packet of one byte this points just past the end and size is 0, so each handler has to
    // check the size before it reads.
    const uint8_t* body = data.data() + 1;
    const size_t size = data.size() - 1;
    switch (data[0])
    {
    case PacketTurn:
        OnTurnPacket(sender, body, size);
        break;
    case PacketCommand:
        OnCommandPacket(sender, body, size);
        break;
    case PacketSpeedFactor:
        // No game sends it: a peer's packet must not change the speed of the game.
        Common::ShowAssert("Command should not be used");
        LogMessage(LOG_POS, "Speed factor packet from member %d: dropped", sender);
        break;
    case PacketReady:
        OnReadyPacket(sender, body, size);
        break;
    case PacketCampaignInfo:
        OnCampaignInfoPacket(sender, body, size);
        break;
    case PacketPlayerSetup:
        OnPlayerSetupPacket(sender, body, size);
        break;
    case PacketStopCutScene:
        OnStopCutScenePacket(sender, body, size);
        break;
    // PacketUnused has no case of its own and ends here with the unknown types.
    default:
        Common::ShowAssert(" EGamePacket type not in switch");
        LogMessage(LOG_POS, "Packet of type %d from member %d: dropped", data[0], sender);
        break;
    }
}

void CNetManager::OnTurnPacket(int32_t sender, const uint8_t* body, size_t size)
{
    // Only the host's turns count: another member's would make this peer run ahead.
    if (m_iHostMemberId == 0 || sender != m_iHostMemberId)
    {
        LogMessage(LOG_POS, "Turn message from member %d, who is not the host: dropped", sender);
        return;
    }
    // The header size includes the type byte, which size does not. Once this holds, the reads of
    // the turn number and the sums need no tests of their own.
    if (size + 1 < kTurnHeaderSize)
    {
        LogShort(PacketTurn, sender, size + 1, kTurnHeaderSize);
        return;
    }
    Common::CByteReader reader(body, size);
    int32_t turn = 0;
    reader.Read(turn);
    uint8_t sums[NetSyncCrcs::kWireSize];
    reader.ReadBytes(sums, sizeof(sums));
    NetSyncCrcs crcs;
    crcs.Read(sums);
    // The host sends every turn in order: a number past the next would make this peer run
    // through turns that never came (a stale one from before a member joined, or a forged one).
    if (turn > m_iLastReceivedTurn + 1)
    {
        LogMessage(LOG_POS, "Turn message %d after turn %d skips ahead: dropped", turn, m_iLastReceivedTurn);
        return;
    }
    // What follows the sums is the command bytes; none at all is normal. The skip test above lets
    // 8 through after 7, but not 9.
    ReceiveTurnMessage(turn, crcs, reader.GetCurrent(), reader.GetRemaining());
}

void CNetManager::OnCommandPacket(int32_t sender, const uint8_t* body, size_t size)
{
    if (!IsHostMode())
    {
        Common::ShowAssert("Only host should receive this message");
        LogMessage(LOG_POS, "Command packet from member %d on a peer: dropped", sender);
        return;
    }
    // The sender is described by the session's member id and the dungeon recorded for it, never by
    // what the packet claims.
    CNetCommandFilter::Sender from;
    from.m_iMemberId = sender;
    from.m_bIsHost = m_iHostMemberId != 0 && sender == m_iHostMemberId;
    from.m_bHasDungeon = FindMemberDungeon(sender, from.m_uDungeon);
    if (!CNetCommandFilter(m_pWorldQuery).Accept(body, size, from))
        return;
    // The type byte is already off, so the commands lie end to end, in the form ExecuteBuffer
    // takes from a turn message.
    m_kCollected.insert(m_kCollected.end(), body, body + size);
}

// One float carries two meanings: zero or more marks the sender as ready, a negative value asks to
// skip the loading screen.
void CNetManager::OnReadyPacket(int32_t sender, const uint8_t* body, size_t size)
{
    Common::CByteReader reader(body, size);
    float value = 0.0f;
    // Five bytes are needed in all: the type byte and a four-byte float.
    if (!reader.Read(value))
    {
        LogShort(PacketReady, sender, size + 1, 5);
        return;
    }
    if (value >= 0.0f)
    {
        for (NetPlayer& player : m_kPlayers)
            if (player.m_iMemberId == sender)
            {
                player.m_uReady = 1;
                return;
            }
        LogMessage(LOG_POS, "Ready from member %d, who is not in the table: dropped", sender);
        return;
    }
    // Only a value that is not a number fails both this comparison and the one above.
    if (!(value < 0.0f))
    {
        LogMessage(LOG_POS, "Ready packet from member %d holds no number: dropped", sender);
        return;
    }
    // Only the host's loading screen has the skip button.
    if (m_iHostMemberId == 0 || sender != m_iHostMemberId)
    {
        LogMessage(LOG_POS, "Skip from member %d, who is not the host: dropped", sender);
        return;
    }
    LogMessage(LOG_POS, "Step- %d: Recieve skip message!", m_iSteps);
    if (m_kHooks.m_fnSkipLoading)
        m_kHooks.m_fnSkipLoading();
}

void CNetManager::OnCampaignInfoPacket(int32_t sender, const uint8_t* body, size_t size)
{
    // SendCampaignInfo asks for a local copy, so the host gets its own record back here and
    // ignores it.
    if (IsHostMode())
        return;
    if (m_iHostMemberId == 0 || sender != m_iHostMemberId)
    {
        LogMessage(LOG_POS, "Campaign record from member %d, who is not the host: dropped", sender);
        return;
    }
    Common::CByteReader reader(body, size);
    int32_t length = 0;
    int32_t reserved = 0;
    reader.Read(length);
    // Testing the second read is enough: with fewer than four bytes for the length there are fewer
    // than four for this value too.
    if (!reader.Read(reserved))
    {
        LogShort(PacketCampaignInfo, sender, size + 1, kCampaignHeaderSize);
        return;
    }
    // The negative test comes first, before the cast to an unsigned type. Bytes beyond the stated
    // length are tolerated and ignored.
    if (length < 0 || length > kMaxCampaignInfo || static_cast<size_t>(length) > reader.GetRemaining())
    {
        LogMessage(LOG_POS, "Campaign record of %d bytes in a packet with %zu, limit %d: dropped", length,
                   reader.GetRemaining(), kMaxCampaignInfo);
        return;
    }
    // The pointer leads into the message being dispatched, which is reset after this handler, so
    // the table must copy what it wants to keep.
    if (m_pPlayerTable)
        m_pPlayerTable->OnReceiveCampaignInfo(reader.GetCurrent(), length, reserved);
}

void CNetManager::OnPlayerSetupPacket(int32_t sender, const uint8_t* body, size_t size)
{
    if (size < PlayerSetup::kWireSize)
    {
        LogShort(PacketPlayerSetup, sender, size + 1, 1 + PlayerSetup::kWireSize);
        return;
    }
    PlayerSetup setup;
    setup.Read(body);
    if (!m_pPlayerTable)
        return;
    // The table decides whether to accept the slot; it is told who sent it and whether that is the
    // host, as the packet alone cannot prove either.
    const bool fromHost = m_iHostMemberId != 0 && sender == m_iHostMemberId;
    if (!m_pPlayerTable->ReceivePlayerSetup(setup, sender, fromHost))
        LogMessage(LOG_POS, "Player setup for slot %d, member %d, from member %d: refused", setup.m_uSlot,
                   setup.m_iMemberId, sender);
}

void CNetManager::OnStopCutScenePacket(int32_t sender, const uint8_t* body, size_t size)
{
    // Only the host ends the full cut scene: a peer's stop would leave it at another step.
    if (m_iHostMemberId == 0 || sender != m_iHostMemberId)
    {
        LogMessage(LOG_POS, "Cut-scene stop from member %d, who is not the host: dropped", sender);
        return;
    }
    Common::CByteReader reader(body, size);
    int32_t turn = 0;
    if (!reader.Read(turn))
    {
        LogShort(PacketStopCutScene, sender, size + 1, kStopCutSceneSize);
        return;
    }
    if (turn <= m_iCurrentTurn)
    {
        LogMessage(LOG_POS, "Cut-scene stop for turn %d after turn %d began: it runs at the next turn", turn,
                   m_iCurrentTurn);
        // The result is at least 1, so a received number can never be mistaken for 0, which means
        // that no stop is waiting.
        turn = m_iCurrentTurn + 1;
    }
    m_iStopCutSceneTurn = turn;
}

// Runs on each peer for each member. The lockstep restarts before the host seats the joiner,
// because the restart empties m_kPending and would drop a command issued by AddPlayer.
void CNetManager::OnMemberCreated(int32_t memberId, bool isHost, const std::string& name)
{
    if (isHost)
        m_iHostMemberId = memberId;
    NetPlayer player;
    player.m_iMemberId = memberId;
    player.SetName(name.c_str());
    m_kPlayers.push_back(player);
    RestartLockstep();
    if (IsHostMode() && m_pPlayerTable)
        m_pPlayerTable->AddPlayer(memberId);
}

// The order matters: the slots are searched before RemovePlayer clears them, and the notice goes
// out while the member is still in the table, so GetPlayerName can still find the name.
void CNetManager::OnMemberDestroyed(int32_t memberId)
{
    auto found = m_kPlayers.begin();
    while (found != m_kPlayers.end() && found->m_iMemberId != memberId)
        ++found;
    // A member not in the table, or one reported twice, changes nothing.
    if (found == m_kPlayers.end())
        return;
    if (IsHostMode() && m_pPlayerTable)
    {
        // Every peer removes the leaver's units in the next turn, in the dungeon it was given
        // when the game started (its slot may have moved since).
        uint8_t dungeon = 0;
        const bool known = FindMemberDungeon(memberId, dungeon);
        for (int slot = 0; slot < INetPlayerTable::kSlotCount; ++slot)
        {
            if (m_pPlayerTable->GetPlayerSetup(slot).m_iMemberId != memberId)
                continue;
            if (!known)
            {
                LogMessage(LOG_POS, "Member %d left before it was given a dungeon: no units to remove",
                           memberId);
                continue;
            }
            // AddPendingCommand takes ownership. The command travels through a turn message like
            // any other, so the units go at the same turn on all peers.
            auto* kill = new CNetCommandKillAllFromDungeon();
            kill->m_kData.m_uDungeon = dungeon;
            AddPendingCommand(kill);
        }
    }
    NoticeParams params;
    params.m_iValue = memberId;
    DeliverNotice(NoticePlayerLeft, params);
    if (m_pPlayerTable)
        m_pPlayerTable->RemovePlayer(memberId);
    // The table may have changed while the game heard of the leave: look the member up again.
    for (auto it = m_kPlayers.begin(); it != m_kPlayers.end(); ++it)
        if (it->m_iMemberId == memberId)
        {
            // The erase invalidates the iterator, so the loop has to end here.
            m_kPlayers.erase(it);
            break;
        }
}

// Slots and state are reset even without a session. With one, the old session is stopped before
// the new name is set and the caller starts it again.
bool CNetManager::BeginStartUp()
{
    if (m_pPlayerTable)
        m_pPlayerTable->ResetPlayerSetups();
    ClearState();
    if (!m_pSession)
        return false;
    m_pSession->Stop();
    m_pSession->SetPlayerName(LocalPlayerName());
    return true;
}

bool CNetManager::EndStartUp(bool started)
{
    // The caller's Host or Join call is an argument and so has already run. Joins are handled
    // later, in DispatchMessages, so this cannot undo the flag RestartLockstep sets.
    m_bSessionLive = false;
    if (m_pSession)
        m_pSession->SetConnectionTimeoutMs(kConnectionTimeoutMs);
    return started;
}

bool CNetManager::CreateSession()
{
    if (!BeginStartUp())
        return EndStartUp(false);
    return EndStartUp(m_pSession->Host(kHostPort));
}

bool CNetManager::JoinSession(const std::string& hostAddress)
{
    if (!BeginStartUp())
        return EndStartUp(false);
    // The joiner's own port, 16999, differs from the host's 16998, so both can run on one machine
    // without asking for the same port.
    return EndStartUp(m_pSession->Join(kJoinPort, hostAddress, kHostPort));
}

bool CNetManager::HostSessionWithAlias(const std::string& alias)
{
    if (!BeginStartUp())
        return EndStartUp(false);
    return EndStartUp(m_pSession->HostWithAlias(kHostPort, alias, m_sConnectivityServer, kConnectivityPort));
}

bool CNetManager::JoinSessionByAlias(const std::string& alias)
{
    if (!BeginStartUp())
        return EndStartUp(false);
    // Unlike JoinSession, this passes the host port as the first argument.
    return EndStartUp(m_pSession->JoinByAlias(kHostPort, alias, m_sConnectivityServer, kConnectivityPort));
}

std::string CNetManager::LocalPlayerName() const
{
    std::string name = m_kHooks.m_fnPlayerName ? m_kHooks.m_fnPlayerName() : std::string();
    return name.empty() ? "Player" : name;
}

std::string CNetManager::GetPlayerName(int32_t memberId) const
{
    for (const NetPlayer& player : m_kPlayers)
        if (player.m_iMemberId == memberId)
            return player.m_szName;
    return m_pSession ? m_pSession->GetMemberName(memberId) : std::string();
}

void CNetManager::SetAdmissionOpen(bool open)
{
    if (m_pSession)
        m_pSession->SetAdmissionOpen(open);
}

void CNetManager::ClearReadyFlags()
{
    for (NetPlayer& player : m_kPlayers)
        player.m_uReady = 0;
}

bool CNetManager::AreAllPlayersReady() const
{
    // The local member counts as well, if it is in the table.
    for (const NetPlayer& player : m_kPlayers)
        if (!player.m_uReady)
            return false;
    return true;
}

bool CNetManager::SendReady(float value)
{
    return SendPacket(CNetSession::kAllMembers, MakeReadyPacket(value), IsHostMode());
}

int32_t CNetManager::GetLocalMemberId() const
{
    return m_pSession && m_pSession->HasActiveManager() ? m_pSession->GetLocalMemberId() : -1;
}

bool CNetManager::IsHostMode() const
{
    return m_pSession && m_pSession->IsHostMode();
}

// On false dungeonIndex keeps its value, so callers should initialise it or test the result.
bool CNetManager::FindMemberDungeon(int32_t memberId, uint8_t& dungeonIndex) const
{
    const auto found = m_kMemberDungeons.find(memberId);
    if (found == m_kMemberDungeons.end())
        return false;
    dungeonIndex = found->second;
    return true;
}

void CNetManager::DeliverNotice(int notice, const NoticeParams& params) const
{
    if (m_kHooks.m_fnDeliverNotice)
        m_kHooks.m_fnDeliverNotice(notice, params);
}

bool CNetManager::SendPacket(int32_t target, const std::vector<uint8_t>& packet, bool localCopy)
{
    if (!m_pSession || !m_pSession->HasActiveManager())
        return false;
    return m_pSession->Send(target, packet.data(), packet.size(), localCopy);
}

std::vector<uint8_t> CNetManager::MakeTurnPacket(int32_t turn, const NetSyncCrcs& sums,
                                                 const uint8_t* commands, size_t size)
{
    // Layout: type in byte 0, turn in bytes 1 to 4 with the lowest byte first (turn 6 is 06 00 00
    // 00), sums from byte 5, then the commands.
    std::vector<uint8_t> packet(kTurnHeaderSize);
    packet[0] = PacketTurn;
    Common::StoreLittle<uint32_t>(packet.data() + 1, static_cast<uint32_t>(turn));
    sums.Write(packet.data() + 5);
    if (commands && size > 0)
        packet.insert(packet.end(), commands, commands + size);
    return packet;
}

std::vector<uint8_t> CNetManager::MakeCommandPacket(const CNetCommandBase& command)
{
    std::vector<uint8_t> packet{PacketCommand};
    // Write has to append: a command that cleared the buffer would lose the type byte.
    // SendCommands relies on the same.
    command.Write(packet);
    return packet;
}

std::vector<uint8_t> CNetManager::MakeReadyPacket(float value)
{
    Common::CByteWriter writer;
    writer.Write<uint8_t>(PacketReady);
    writer.Write<float>(value);
    return writer.GetBytes();
}

std::vector<uint8_t> CNetManager::MakeCampaignInfoPacket(const uint8_t* data, int32_t length,
                                                         int32_t reserved)
{
    Common::CByteWriter writer;
    writer.Write<uint8_t>(PacketCampaignInfo);
    writer.Write<int32_t>(length);
    writer.Write<int32_t>(reserved);
    // With null data the length is still written but no bytes follow, and a receiver drops such a
    // packet; SendCampaignInfo refuses that case beforehand.
    if (data && length > 0)
        writer.WriteBytes(data, static_cast<size_t>(length));
    return writer.GetBytes();
}

std::vector<uint8_t> CNetManager::MakePlayerSetupPacket(const PlayerSetup& setup)
{
    std::vector<uint8_t> packet(1 + PlayerSetup::kWireSize);
    packet[0] = PacketPlayerSetup;
    setup.Write(packet.data() + 1);
    return packet;
}

bool CNetManager::SendCampaignInfo(const uint8_t* data, int32_t length, int32_t reserved, int32_t target)
{
    // The same limits as the receiver's, so a record it would drop is not sent. A length of 0 with
    // null data is allowed.
    if (length < 0 || length > kMaxCampaignInfo || (length > 0 && !data))
        return false;
    return SendPacket(target, MakeCampaignInfoPacket(data, length, reserved), true);
}

bool CNetManager::SendPlayerSetup(const PlayerSetup& setup)
{
    return SendPacket(CNetSession::kAllMembers, MakePlayerSetupPacket(setup), IsHostMode());
}

std::vector<uint8_t> CNetManager::MakeStopCutScenePacket(int32_t turn)
{
    std::vector<uint8_t> packet(kStopCutSceneSize);
    packet[0] = PacketStopCutScene;
    Common::StoreLittle<uint32_t>(packet.data() + 1, static_cast<uint32_t>(turn));
    return packet;
}

// On the host in turn 7, message 8 is already out and message 9 goes out only on entering turn 8.
// The stop therefore names turn 9 and is sent before that turn's message.
bool CNetManager::SendStopCutScene()
{
    if (!m_pSession || !m_pSession->HasActiveManager())
    {
        if (m_kHooks.m_fnStopCutScene)
            m_kHooks.m_fnStopCutScene();
        return true;
    }
    if (!IsHostMode())
    {
        LogMessage(LOG_POS, "Only the host stops the full cut scene: nothing sent");
        return false;
    }
    // The message of the turn after the current one is out; the one after that is not.
    return SendPacket(CNetSession::kAllMembers, MakeStopCutScenePacket(m_iCurrentTurn + 2), true);
}

// Takes ownership of a command made with new, and ignores null. Nothing executes here:
// SendCommands sends and frees it at the end of the next step to finish.
void CNetManager::AddPendingCommand(CNetCommandBase* command)
{
    if (command)
        m_kPending.emplace_back(command);
}
} // namespace Gnar
