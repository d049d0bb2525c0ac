// Steps out of the scaled frame time, turns every three steps, and the pending commands.
#include "Src/Net/NetManager.h"

#include "Common/Assert.h"
#include "Common/Utils/ByteWriter.h"
#include "Src/Net/NetCommandBase.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
CNetManager::CNetManager() = default;

CNetManager::~CNetManager() = default;

void CNetManager::Update(float scaledMs)
{
    // Paused: no step and no time gathered.
    if (!(Speed() > 0.0f))
        return;
    if (m_bWaitingForTurn)
    {
        if (!AdvanceTurn())
            return;
        Step();
    }
    m_fAccumulatedMs += scaledMs;
    for (;;)
    {
        if (!(Speed() > 0.0f))
            return;
        // A peer two or more turns behind the newest message steps without waiting for time.
        if (!(m_fAccumulatedMs > kStepMs) && m_iCurrentTurn >= m_iLastReceivedTurn - 1)
            return;
        if (m_bSessionLive && m_iCurrentTurn > m_iLastReceivedTurn)
            return;
        m_fTurnMs += kStepMs;
        if (m_fTurnMs >= kTurnMs && !AdvanceTurn())
            return;
        Step();
    }
}

void CNetManager::Step()
{
    ++m_iSteps;
    m_kCurrentSums.Clear();
    if (m_fnStep)
        m_fnStep(kStepMs);
    SendCommands();
    // Above normal speed a backlog is kept; at normal speed at most one step's time is left.
    if (Speed() > 1.0f)
        m_fAccumulatedMs -= kStepMs;
    else
        m_fAccumulatedMs = static_cast<float>(static_cast<int32_t>(m_fAccumulatedMs) % 50);
}

void CNetManager::SendCommands()
{
    // Without a session the commands go nowhere: they are dropped unsent.
    m_kPending.clear();
}

bool CNetManager::AdvanceTurn()
{
    if (m_iCurrentTurn == m_iLastReceivedTurn)
    {
        m_bWaitingForTurn = true;
        return false;
    }
    ++m_iCurrentTurn;
    const auto found = m_kTurns.find(m_iCurrentTurn);
    if (found != m_kTurns.end())
    {
        TurnRecord record = std::move(found->second);
        m_kTurns.erase(found);
        if (record.m_kCrcs != m_kPreviousSums && !m_bSyncFailureReported && m_bSessionLive)
            OnNetSyncFailure(m_kPreviousSums, record.m_kCrcs);
        if (!record.m_kCommands.empty())
            ExecuteBuffer(record.m_kCommands.data(), record.m_kCommands.size());
    }
    m_fTurnMs = 0.0f;
    m_kPreviousSums = m_kCurrentSums;
    m_bWaitingForTurn = false;
    return true;
}

void CNetManager::ReceiveTurnMessage(int32_t turn, const NetSyncCrcs& sums, const uint8_t* commands,
                                     size_t size)
{
    if (turn <= m_iCurrentTurn || m_kTurns.count(turn) != 0)
    {
        Common::ShowAssert("Turn message already received");
        return;
    }
    TurnRecord& record = m_kTurns[turn];
    record.m_kCrcs = sums;
    if (commands && size > 0)
        record.m_kCommands.assign(commands, commands + size);
    if (turn > m_iLastReceivedTurn)
        m_iLastReceivedTurn = turn;
}

void CNetManager::ResetTurnState()
{
    m_fAccumulatedMs = 0.0f;
    m_fTurnMs = 0.0f;
    m_iSteps = 0;
    m_iCurrentTurn = 0;
    m_iLastReceivedTurn = 1;
    m_bWaitingForTurn = false;
    m_kPending.clear();
    m_kTurns.clear();
}

void CNetManager::ClearState()
{
    ResetTurnState();
    m_bSyncFailureReported = false;
}

int32_t CNetManager::GetLocalMemberId() const
{
    return m_pSession && m_pSession->HasActiveManager() ? m_pSession->GetLocalMemberId() : -1;
}

bool CNetManager::IsHostMode() const
{
    return m_pSession && m_pSession->IsHostMode();
}

bool CNetManager::FindMemberDungeon(int32_t memberId, uint8_t& dungeonIndex) const
{
    const auto found = m_kMemberDungeons.find(memberId);
    if (found == m_kMemberDungeons.end())
        return false;
    dungeonIndex = found->second;
    return true;
}

bool CNetManager::SendPacket(int32_t target, const std::vector<uint8_t>& packet, bool localCopy)
{
    if (!m_pSession || !m_pSession->HasActiveManager())
        return false;
    return m_pSession->Send(target, packet.data(), packet.size(), localCopy);
}

bool CNetManager::SendCampaignInfo(const uint8_t* data, int32_t length, int32_t reserved, int32_t target)
{
    if (length < 0 || length > kMaxCampaignInfo || (length > 0 && !data))
        return false;
    Common::CByteWriter writer;
    writer.Write<uint8_t>(PacketCampaignInfo);
    writer.Write<int32_t>(length);
    writer.Write<int32_t>(reserved);
    writer.WriteBytes(data, static_cast<size_t>(length));
    return SendPacket(target, writer.GetBytes(), true);
}

bool CNetManager::SendPlayerSetup(const PlayerSetup& setup)
{
    std::vector<uint8_t> packet(1 + PlayerSetup::kWireSize);
    packet[0] = PacketPlayerSetup;
    setup.Write(packet.data() + 1);
    return SendPacket(CNetSession::kAllMembers, packet, IsHostMode());
}

bool CNetManager::SendStopCutScene()
{
    const std::vector<uint8_t> packet{PacketStopCutScene};
    return SendPacket(CNetSession::kAllMembers, packet, IsHostMode());
}

void CNetManager::AddPendingCommand(CNetCommandBase* command)
{
    if (command)
        m_kPending.emplace_back(command);
}
} // namespace Gnar
