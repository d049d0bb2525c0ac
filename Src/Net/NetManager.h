// CNetManager: the lockstep driver. Every frame it dispatches what the session delivered, gathers
// the scaled frame time, runs fixed simulation steps of 50 ms and closes a turn every third step;
// a turn closes only when its turn message has arrived (or it is the first), and then its
// commands execute after the sums of the previous turn were compared with the host's. The host
// collects the members' commands and sends each turn's message. It also owns the game packets
// (turn, command, ready or skip, campaign record, player slot, cut-scene stop), the session
// start-ups and the table of session members.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Src/Net/NetPlayer.h"
#include "Src/Net/NetSession.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Net/TurnRecord.h"

namespace Gnar
{
class CNetCommandBase;
class INetPlayerTable;
class INetWorldQuery;
struct NoticeParams;
struct PlayerSetup;

// What the driver reaches outside itself; each is skipped while unset.
struct NetManagerHooks
{
    // A skip from the host: the loading screen's skip, when it is the GUI actor's current state.
    std::function<void()> m_fnSkipLoading;
    // Stops the running full cut scene as the script function does.
    std::function<void()> m_fnStopCutScene;
    // Delivers a game notice on the notice board.
    std::function<void(int notice, const NoticeParams& params)> m_fnDeliverNotice;
    // Whether a replay plays back.
    std::function<bool()> m_fnReplayPlaying;
    // Whether a replay is being recorded.
    std::function<bool()> m_fnReplayRecording;
    // Records a closed turn that had commands: its number, the host's sums and the command bytes.
    std::function<void(int32_t turn, const TurnRecord& record)> m_fnRecordTurn;
    // The online persona name; "Player" when unset or empty.
    std::function<std::string()> m_fnPlayerName;
};

class CNetManager
{
public:
    static constexpr float kStepMs = 50.0f;
    static constexpr float kTurnMs = 150.0f;
    // The largest serialised campaign record a packet 5 carries.
    static constexpr int32_t kMaxCampaignInfo = 0x80000;
    static constexpr uint16_t kHostPort = 16998;
    static constexpr uint16_t kJoinPort = 16999;
    static constexpr uint16_t kConnectivityPort = 16998;
    static constexpr uint32_t kConnectionTimeoutMs = 60000;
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

    // Dispatches the received messages, gathers the frame time and runs the steps it and the
    // received turns allow.
    void Update(float scaledMs);
    // Takes every message the session holds and acts on each.
    void DispatchMessages();
    // Forgets the turn state: nothing gathered, no step run, turn 0, the last received turn 1.
    void ResetTurnState();
    // A turn message: its number, the host's sums and its command bytes. The newest number
    // becomes the last received turn; a number already stored is replaced, except while a
    // replay plays, and a turn already entered is dropped.
    void ReceiveTurnMessage(int32_t turn, const NetSyncCrcs& sums, const uint8_t* commands, size_t size);
    // Closes the current turn when the next one may begin: false (waiting) while its message
    // is missing. The host sends the message of the turn after the one it enters.
    bool AdvanceTurn();
    // Drops the pending commands, the stored turns, the collected commands and the member table,
    // and forgets the reported divergence.
    void ClearState();

    // Takes an issued command; it is sent at the end of the step.
    void AddPendingCommand(CNetCommandBase* command);
    const std::vector<std::unique_ptr<CNetCommandBase>>& GetPendingCommands() const { return m_kPending; }
    // Host: the members' commands gathered for the next turn message.
    const std::vector<uint8_t>& GetCollectedCommands() const { return m_kCollected; }

    // The session every packet goes through; null until one is given (sends are then skipped).
    void SetSession(std::unique_ptr<CNetSession> session) { m_pSession = std::move(session); }
    CNetSession* GetSession() const { return m_pSession.get(); }
    // The local member id; -1 without an active session.
    int32_t GetLocalMemberId() const;
    // True while the session runs in host mode.
    bool IsHostMode() const;
    // The session member id of the host; 0 until known.
    int32_t GetHostMemberId() const { return m_iHostMemberId; }

    // Session start-ups. Each resets the four player slots and the driver's state, stops the
    // session, names the local player and starts anew; the session is not live until the
    // first member joins. False when there is no session or it could not start.
    bool CreateSession();
    bool JoinSession(const std::string& hostAddress);
    bool HostSessionWithAlias(const std::string& alias);
    bool JoinSessionByAlias(const std::string& alias);
    // The host name of the connectivity server (a setting).
    void SetConnectivityServer(const std::string& host) { m_sConnectivityServer = host; }

    // The session's members in join order.
    const std::vector<NetPlayer>& GetPlayers() const { return m_kPlayers; }
    int32_t GetMemberCount() const { return static_cast<int32_t>(m_kPlayers.size()); }
    // Host: whether the session admits joiners (closed while a scenario runs).
    void SetAdmissionOpen(bool open);
    // The name of the member in the table, else of the session member, else empty.
    std::string GetPlayerName(int32_t memberId) const;
    // The loading handshake: every member ready (true for an empty table).
    void ClearReadyFlags();
    bool AreAllPlayersReady() const;
    // Packet 4: 1.0 ready, negative skip; to all, with local copy only on the host.
    bool SendReady(float value);

    // The player slots the packets and member joins and leaves reach (the game actor's); not
    // owned, null until given.
    void SetPlayerTable(INetPlayerTable* table) { m_pPlayerTable = table; }
    INetPlayerTable* GetPlayerTable() const { return m_pPlayerTable; }
    // The owners of characters, squads and traps, asked about the commands of peers; not owned,
    // null until the game world gives one.
    void SetWorldQuery(const INetWorldQuery* world) { m_pWorldQuery = world; }
    // The dungeon a member plays, recorded when the game starts, so that a leaver's units can
    // be found after its slot has moved.
    void RecordMemberDungeon(int32_t memberId, uint8_t dungeonIndex)
    {
        m_kMemberDungeons[memberId] = dungeonIndex;
    }
    bool FindMemberDungeon(int32_t memberId, uint8_t& dungeonIndex) const;
    void ClearMemberDungeons() { m_kMemberDungeons.clear(); }

    // Packet 5: the serialised campaign record to one member, with local copy. A length above
    // kMaxCampaignInfo or past the bytes sends nothing.
    bool SendCampaignInfo(const uint8_t* data, int32_t length, int32_t reserved, int32_t target);
    // Packet 6: a player slot to all, with local copy only on the host.
    bool SendPlayerSetup(const PlayerSetup& setup);
    // Packet 8, the host's only: stop the running full cut scene on every peer just before the
    // first turn whose message the host has not sent yet (its number is in the packet), so that
    // all leave it at the same step; to all, with the host's local copy. Alone (no session) the
    // stop runs at once. False on a peer, which stops nothing.
    bool SendStopCutScene();
    // The turn before which a received stop runs, 0 for none.
    int32_t GetStopCutSceneTurn() const { return m_iStopCutSceneTurn; }
    static std::vector<uint8_t> MakeStopCutScenePacket(int32_t turn);

    // Packet writers (the wire form of each game packet).
    static std::vector<uint8_t> MakeTurnPacket(int32_t turn, const NetSyncCrcs& sums, const uint8_t* commands,
                                               size_t size);
    static std::vector<uint8_t> MakeCommandPacket(const CNetCommandBase& command);
    static std::vector<uint8_t> MakeReadyPacket(float value);
    static std::vector<uint8_t> MakeCampaignInfoPacket(const uint8_t* data, int32_t length, int32_t reserved);
    static std::vector<uint8_t> MakePlayerSetupPacket(const PlayerSetup& setup);

    // What reaches outside the driver.
    NetManagerHooks& GetHooks() { return m_kHooks; }
    // Delivers a game notice through the hook (nothing without one).
    void DeliverNotice(int notice, const NoticeParams& params) const;
    // What one simulation step does (the application object's step).
    void SetStepFunction(StepFunction step) { m_fnStep = std::move(step); }
    // The speed product read at every test of the update (1 unless the application sets it).
    void SetSpeedFunction(SpeedFunction speed) { m_fnSpeed = std::move(speed); }
    // Gates the sync check and the wait for the host's turns.
    void SetSessionLive(bool live) { m_bSessionLive = live; }
    bool IsSessionLive() const { return m_bSessionLive; }
    int32_t GetCurrentTurn() const { return m_iCurrentTurn; }
    int32_t GetLastReceivedTurn() const { return m_iLastReceivedTurn; }
    bool IsWaitingForTurn() const { return m_bWaitingForTurn; }
    float GetTurnMs() const { return m_fTurnMs; }
    float GetAccumulatedMs() const { return m_fAccumulatedMs; }
    int GetStepCount() const { return m_iSteps; }
    NetSyncCrcs& GetCurrentSums() { return m_kCurrentSums; }
    bool IsSyncFailureReported() const { return m_bSyncFailureReported; }
    void SetSyncFailureReported(bool reported) { m_bSyncFailureReported = reported; }
    bool IsReplayPlaying() const { return m_kHooks.m_fnReplayPlaying && m_kHooks.m_fnReplayPlaying(); }
    bool IsReplayRecording() const { return m_kHooks.m_fnReplayRecording && m_kHooks.m_fnReplayRecording(); }

private:
    float Speed() const { return m_fnSpeed ? m_fnSpeed() : 1.0f; }
    void Step();
    void SendCommands();
    void BuildTurnMessage();
    void RecordTurn(const TurnRecord& record) const;

    void OnSessionData(int32_t sender, const std::vector<uint8_t>& data);
    void OnTurnPacket(int32_t sender, const uint8_t* body, size_t size);
    void OnCommandPacket(int32_t sender, const uint8_t* body, size_t size);
    void OnReadyPacket(int32_t sender, const uint8_t* body, size_t size);
    void OnCampaignInfoPacket(int32_t sender, const uint8_t* body, size_t size);
    void OnPlayerSetupPacket(int32_t sender, const uint8_t* body, size_t size);
    void OnStopCutScenePacket(int32_t sender, const uint8_t* body, size_t size);
    // Runs a received stop when the turn it names is entered.
    void RunDueCutSceneStop();
    void OnMemberCreated(int32_t memberId, bool isHost, const std::string& name);
    void OnMemberDestroyed(int32_t memberId);
    // Every member join starts the turn stream anew on every peer.
    void RestartLockstep();

    // The first steps of every start-up; false without a session.
    bool BeginStartUp();
    // The last steps of every start-up; passes the start's result on.
    bool EndStartUp(bool started);
    std::string LocalPlayerName() const;

    // Sends a packet through the active session; false (nothing sent) without one.
    bool SendPacket(int32_t target, const std::vector<uint8_t>& packet, bool localCopy);

    std::unique_ptr<CNetSession> m_pSession;
    INetPlayerTable* m_pPlayerTable = nullptr;
    const INetWorldQuery* m_pWorldQuery = nullptr;
    NetManagerHooks m_kHooks;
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
    int32_t m_iHostMemberId = 0;
    int32_t m_iStopCutSceneTurn = 0;
    std::vector<uint8_t> m_kCollected;
    std::map<int32_t, TurnRecord> m_kTurns;
    std::vector<NetPlayer> m_kPlayers;
    std::vector<uint8_t> m_kSendBuffer;
    std::string m_sConnectivityServer = "127.0.0.1";
};
} // namespace Gnar
