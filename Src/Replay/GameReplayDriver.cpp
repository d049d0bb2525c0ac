// The replays' view of the lockstep driver and the game actor.
#include "Src/Replay/GameReplayDriver.h"

#include <cstring>

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Game/Profile.h"
#include "Src/Net/NetManager.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
// Stands between the replays and the running game, passing calls to the network manager and the
// game actor. Connect installs hooks through which closed turns reach a recording; in playback the
// flow reverses and ReceiveTurnMessage feeds recorded turns to the network manager. The recorded
// player slots are kept here as bytes, because hosting a session resets the live ones and they
// have to be applied again.
CGameReplayDriver::CGameReplayDriver(CActorGame& game, CNetManager& net) : m_game(game), m_net(net) {}

CGameReplayDriver::~CGameReplayDriver() = default;

void CGameReplayDriver::Connect(CReplayManager& replays)
{
    replays.SetDriver(this);
    m_game.SetReplayManager(&replays);
    NetManagerHooks& hooks = m_net.GetHooks();
    // The three hooks hold the replay manager by reference, so Disconnect must be called before
    // that manager is destroyed.
    hooks.m_fnReplayPlaying = [&replays] { return replays.IsPlaying(); };
    hooks.m_fnReplayRecording = [&replays] { return replays.IsRecording(); };
    hooks.m_fnRecordTurn = [&replays](int32_t turn, const TurnRecord& record)
    {
        CReplayTurnRecord recorded;
        for (int i = 0; i < kReplaySumCount; ++i)
            recorded.m_aiSums[i] = record.m_kCrcs.m_aiValues[i];
        // The record borrows the command bytes rather than copying them. That holds because
        // RecordTurn writes them out before it returns.
        recorded.m_pBytes = record.m_kCommands.empty() ? nullptr : record.m_kCommands.data();
        recorded.m_uLength = static_cast<uint32_t>(record.m_kCommands.size());
        replays.RecordTurn(&recorded, turn);
    };
}

void CGameReplayDriver::Disconnect(CReplayManager& replays)
{
    replays.SetDriver(nullptr);
    m_game.SetReplayManager(nullptr);
    NetManagerHooks& hooks = m_net.GetHooks();
    hooks.m_fnReplayPlaying = nullptr;
    hooks.m_fnReplayRecording = nullptr;
    hooks.m_fnRecordTurn = nullptr;
}

uint8_t CGameReplayDriver::GetPlayerCount() const
{
    return static_cast<uint8_t>(m_net.GetPlayers().size());
}

void CGameReplayDriver::GetPlayerSetups(uint8_t (&setups)[kReplaySetupBytes]) const
{
    const auto& slots = m_game.GetPlayerSetups();
    // Slot i starts at i times 60 bytes, so slot 2 begins at 120; the buffer must have room for as
    // many records as there are slots.
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i].Write(setups + i * PlayerSetup::kWireSize);
}

CCampaignInfo* CGameReplayDriver::GetCurrentCampaign() const
{
    const CProfile* profile = m_game.GetProfile();
    return profile ? profile->GetCurrentCampaign() : nullptr;
}

void CGameReplayDriver::SetPlayerSetups(const uint8_t (&setups)[kReplaySetupBytes], uint8_t /*playerCount*/)
{
    // The world takes the player count from the replay's header while it plays.
    std::memcpy(m_aRecordedSetups, setups, sizeof(m_aRecordedSetups));
    ApplyRecordedSetups();
}

// Called when the setups arrive and again after hosting. It overwrites the live slots from the
// kept bytes, so repeating it does no harm.
void CGameReplayDriver::ApplyRecordedSetups()
{
    auto& slots = m_game.GetPlayerSetups();
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i].Read(m_aRecordedSetups + i * PlayerSetup::kWireSize);
    // Member ids in the recording belong to the recorded session. Without a local id above 0, slot
    // 0 keeps the recorded one.
    const int32_t local = m_net.GetLocalMemberId();
    if (local > 0)
        slots[0].m_iMemberId = local;
}

bool CGameReplayDriver::HostLocalSession()
{
    // Hosting resets the slots; the local member's arrival restarts the turns and takes a slot.
    if (!m_net.CreateSession())
        return false;
    // The pending messages have to be handled before the slots are restored; the other way round,
    // the local member's arrival would change the recorded slots.
    m_net.DispatchMessages();
    ApplyRecordedSetups();
    return true;
}

bool CGameReplayDriver::IsSessionLive() const
{
    return m_net.IsSessionLive();
}

int32_t CGameReplayDriver::GetCurrentTurn() const
{
    return m_net.GetCurrentTurn();
}

void CGameReplayDriver::ReceiveTurnMessage(int32_t turn, const int32_t (&sums)[kReplaySumCount],
                                           const uint8_t* bytes, uint32_t length)
{
    // The recorded sums go in as the host's sums for the turn, copied one by one, so both sides
    // must keep the same slot order.
    NetSyncCrcs crcs;
    for (int i = 0; i < kReplaySumCount; ++i)
        crcs.m_aiValues[i] = sums[i];
    m_net.ReceiveTurnMessage(turn, crcs, bytes, length);
}
} // namespace Gnar
