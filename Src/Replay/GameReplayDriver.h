// CGameReplayDriver: the lockstep driver and the game actor as the replays reach them. It
// hands a recording the player table and slots, and a playback the recorded slots, a session
// hosted alone and the recorded turns; Connect ties the driver's replay hooks to the replays.
#pragma once

#include <cstdint>

#include "Src/Replay/ReplayManager.h"

namespace Gnar
{
class CActorGame;
class CNetManager;

class CGameReplayDriver : public IReplayDriver
{
public:
    CGameReplayDriver(CActorGame& game, CNetManager& net);
    ~CGameReplayDriver() override;
    CGameReplayDriver(const CGameReplayDriver&) = delete;
    CGameReplayDriver& operator=(const CGameReplayDriver&) = delete;

    // The replays drive through this; the driver asks them whether they record or play and
    // records its closed turns into them; the game actor's scenario starts record into them.
    void Connect(CReplayManager& replays);
    // Undoes Connect.
    void Disconnect(CReplayManager& replays);

    uint8_t GetPlayerCount() const override;
    void GetPlayerSetups(uint8_t (&setups)[kReplaySetupBytes]) const override;
    CCampaignInfo* GetCurrentCampaign() const override;
    void SetPlayerSetups(const uint8_t (&setups)[kReplaySetupBytes], uint8_t playerCount) override;
    // Hosts a session alone; the recorded slots then become the game actor's, the recording
    // host's slot 0 taken by the local member, whose view the playback shows.
    bool HostLocalSession() override;
    bool IsSessionLive() const override;
    int32_t GetCurrentTurn() const override;
    void ReceiveTurnMessage(int32_t turn, const int32_t (&sums)[kReplaySumCount], const uint8_t* bytes,
                            uint32_t length) override;

private:
    void ApplyRecordedSetups();

    CActorGame& m_game;
    CNetManager& m_net;
    uint8_t m_aRecordedSetups[kReplaySetupBytes] = {};
};
} // namespace Gnar
