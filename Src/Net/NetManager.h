// CNetManager: the lockstep driver. It gathers the scaled frame time, runs fixed simulation steps
// of 50 ms and closes a turn every third step; a turn closes only when its turn message has
// arrived (or it is the first), and then its commands execute after the sums of the previous turn
// were compared with the host's. It holds the commands issued locally since the last step and
// the sums of the current step. Game packets and the network session come with the session
// layer; until then turn messages are handed in by ReceiveTurnMessage.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Src/Net/NetSession.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Net/TurnRecord.h"

namespace Gnar
{
class CNetCommandBase;
class INetPlayerTable;
struct PlayerSetup;

class CNetManager
{
public:
    static constexpr float kStepMs = 50.0f;
    static constexpr float kTurnMs = 150.0f;
    // The largest serialised campaign record a packet 5 carries.
    static constexpr int32_t kMaxCampaignInfo = 0x80000;
    enum EGamePacket : uint8_t
    {
        PacketTurn = 1,
        PacketCommand = 2,
        PacketSpeedFactor = 3,
        PacketReady = 4,
        PacketCampaignInfo = 5,
        PacketPlayerSetup = 6,
        PacketUnused = 7,
        PacketStopCutScene = 8,
    };
    using StepFunction = std::function<void(float stepMs)>;
    using SpeedFunction = std::function<float()>;

    CNetManager();
    virtual ~CNetManager();
    CNetManager(const CNetManager&) = delete;
    CNetManager& operator=(const CNetManager&) = delete;

    // Executes every command of a turn's bytes; false for no bytes.
    virtual bool ExecuteBuffer(const uint8_t* data, size_t size) = 0;
    // Formats the current sums into the text.
    virtual void DumpSyncRecord(char* text, size_t size) = 0;
    // A turn's sums differ from the local ones.
    virtual void OnNetSyncFailure(const NetSyncCrcs& local, const NetSyncCrcs& received) = 0;

    // Gathers the frame time and runs the steps it and the received turns allow.
    void Update(float scaledMs);
    // Forgets the turn state: nothing gathered, no step run, turn 0, the last received turn 1.
    void ResetTurnState();
    // A turn message: its number, the host's sums and its command bytes. The newest number
    // becomes the last received turn.
    void ReceiveTurnMessage(int32_t turn, const NetSyncCrcs& sums, const uint8_t* commands, size_t size);
    // Closes the current turn when the next one may begin: false (waiting) while its message
    // is missing.
    bool AdvanceTurn();
    // Forgets the turn state and the reported divergence.
    void ClearState();

    // Takes an issued command; it is sent at the end of the step.
    void AddPendingCommand(CNetCommandBase* command);
    const std::vector<std::unique_ptr<CNetCommandBase>>& GetPendingCommands() const { return m_kPending; }

    // The session every packet goes through; null until one is given (sends are then skipped).
    void SetSession(std::unique_ptr<CNetSession> session) { m_pSession = std::move(session); }
    CNetSession* GetSession() const { return m_pSession.get(); }
    // The local member id; -1 without an active session.
    int32_t GetLocalMemberId() const;
    // True while the session runs in host mode.
    bool IsHostMode() const;

    // The player slots the packets and member joins and leaves reach (the game actor's); not
    // owned, null until given.
    void SetPlayerTable(INetPlayerTable* table) { m_pPlayerTable = table; }
    INetPlayerTable* GetPlayerTable() const { return m_pPlayerTable; }
    // The dungeon a member plays, recorded when the game starts, so that a leaver's units can
    // be found after its slot has moved.
    void RecordMemberDungeon(int32_t memberId, uint8_t dungeonIndex) { m_kMemberDungeons[memberId] = dungeonIndex; }
    bool FindMemberDungeon(int32_t memberId, uint8_t& dungeonIndex) const;
    void ClearMemberDungeons() { m_kMemberDungeons.clear(); }

    // Packet 5: the serialised campaign record to one member, with local copy. A length above
    // kMaxCampaignInfo or past the bytes sends nothing.
    bool SendCampaignInfo(const uint8_t* data, int32_t length, int32_t reserved, int32_t target);
    // Packet 6: a player slot to all, with local copy only on the host.
    bool SendPlayerSetup(const PlayerSetup& setup);
    // Packet 8: stop the running full cut scene, to all, with local copy only on the host.
    bool SendStopCutScene();

    // What one simulation step does (the application object's step).
    void SetStepFunction(StepFunction step) { m_fnStep = std::move(step); }
    // The speed product read at every test of the update (1 unless the application sets it).
    void SetSpeedFunction(SpeedFunction speed) { m_fnSpeed = std::move(speed); }
    // Gates the sync check and the wait for the host's turns.
    void SetSessionLive(bool live) { m_bSessionLive = live; }
    int32_t GetCurrentTurn() const { return m_iCurrentTurn; }
    int32_t GetLastReceivedTurn() const { return m_iLastReceivedTurn; }
    bool IsWaitingForTurn() const { return m_bWaitingForTurn; }
    float GetTurnMs() const { return m_fTurnMs; }
    float GetAccumulatedMs() const { return m_fAccumulatedMs; }
    int GetStepCount() const { return m_iSteps; }
    NetSyncCrcs& GetCurrentSums() { return m_kCurrentSums; }
    bool IsSyncFailureReported() const { return m_bSyncFailureReported; }
    void SetSyncFailureReported(bool reported) { m_bSyncFailureReported = reported; }

private:
    float Speed() const { return m_fnSpeed ? m_fnSpeed() : 1.0f; }
    void Step();
    void SendCommands();

    // Sends a packet through the active session; false (nothing sent) without one.
    bool SendPacket(int32_t target, const std::vector<uint8_t>& packet, bool localCopy);

    std::unique_ptr<CNetSession> m_pSession;
    INetPlayerTable* m_pPlayerTable = nullptr;
    std::map<int32_t, uint8_t> m_kMemberDungeons;
    std::vector<std::unique_ptr<CNetCommandBase>> m_kPending;
    NetSyncCrcs m_kCurrentSums;
    NetSyncCrcs m_kPreviousSums;
    StepFunction m_fnStep;
    SpeedFunction m_fnSpeed;
    float m_fAccumulatedMs = 0.0f;
    float m_fTurnMs = 0.0f;
    int m_iSteps = 0;
    int32_t m_iCurrentTurn = 0;
    int32_t m_iLastReceivedTurn = 1;
    bool m_bSessionLive = false;
    bool m_bWaitingForTurn = false;
    bool m_bSyncFailureReported = false;
    std::map<int32_t, TurnRecord> m_kTurns;
};
} // namespace Gnar
