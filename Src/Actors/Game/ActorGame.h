// CActorGame: the actor that runs the game side of the program, a state machine of the game
// states. It owns the camera actor, the player's profile, the four player slots of the current
// match and, while a game exists, the game world and the level. It carries the quit request of
// the scripts, keeps the player slots for the lockstep driver, queues the start of a scenario
// and saves the profile.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Src/Game/StateMachine.h"
#include "Src/Net/NetPlayerTable.h"
#include "Src/Net/PlayerSetup.h"

namespace Common
{
class CRandom;
}

namespace Gnar
{
class CActorCamera;
class CActorController;
class CActorGui;
class CActorSession;
class CLuaBindingContext;
class CCommandWorld;
class CDataSheet_Room;
class CDataSheet_Scenario;
class CLevel;
class CLevelServices;
class CNetManager;
class CNoticeBoard;
class CProfile;
class CReplayManager;
class CSteamAPI;
class INetWorldQuery;
class ISessionHost;
struct NetManagerHooks;

class CActorGame : public CStateMachine, public INetPlayerTable
{
public:
    // The buffer a campaign record is written into for a joining member.
    static constexpr uint32_t kCampaignBufferSize = 0x80000;
    using Clock = std::function<uint64_t()>;

    CActorGame();
    ~CActorGame() override;

    // Creates the camera actor, clears the player slots, creates the profile and loads it from
    // cloud storage, and gives the slots to the lockstep driver. Always true.
    bool Init() override;
    // Pops every state, then releases the camera actor, the game world, the level and the
    // profile.
    void Shutdown() override;
    // Acts on a quit request (the scenario-end screen when play runs), then steps the camera
    // actor and the current game state.
    void Step(float fStepMs) override;
    // Updates the camera actor, then the machine.
    int Update(const float* pFrameMs) override;

    // The services the actor reaches; each is the application object's unless one is given.
    void SetNetManager(CNetManager* net) { m_pNet = net; }
    CNetManager* GetNetManager() const;
    void SetNoticeBoard(CNoticeBoard* board) { m_pNoticeBoard = board; }
    CNoticeBoard* GetNoticeBoard() const;
    void SetGuiActor(CActorGui* gui) { m_pGui = gui; }
    CActorGui* GetGuiActor() const;
    // What a new game world reaches of the program (the application object's unless given).
    void SetSessionHost(ISessionHost* host) { m_pSessionHost = host; }
    // What the nodes of the levels it creates use of the program (not owned; none unless given).
    void SetLevelServices(const CLevelServices* services) { m_pLevelServices = services; }
    // The replays that a scenario start records into and a play state stops.
    void SetReplayManager(CReplayManager* replays) { m_pReplays = replays; }
    CReplayManager* GetReplayManager() const;
    // The shared generator that a scenario start seeds: the given world host's, else the
    // application's.
    Common::CRandom& GetGameRandom() const;
    // The millisecond clock that seeds a scenario start (the program's clock unless set).
    void SetClock(Clock clock) { m_fnClock = std::move(clock); }

    // The scripts ask to quit the current game; acted on at the next step.
    void RequestQuit() { m_bQuitRequest = true; }
    bool IsQuitRequested() const { return m_bQuitRequest; }
    // Set while the peers load a game; the 3D sounds stay muted meanwhile.
    bool IsWaiting() const { return m_bWaiting; }
    void SetWaiting(bool waiting) { m_bWaiting = waiting; }
    // The host skipped the wait for the other peers' loads. Kept from its arrival (which may come
    // before this peer's load began) until the load hands over to play; the load lets go once
    // its own world is ready, so every peer still enters play at the same step.
    void SkipLoadingWait() { m_bLoadingSkipped = true; }
    bool IsLoadingWaitSkipped() const { return m_bLoadingSkipped; }
    void ClearLoadingSkip() { m_bLoadingSkipped = false; }
    // Gives the driver's packet hooks to this actor: the host's skip of the loading wait
    // (the loading screen's skip, kept for the load when it comes before), and the stop of
    // the running full cut scene.
    void HookDriver(NetManagerHooks& hooks);
    void OnLoadingSkip();
    void OnStopCutScene();
    // The work the loading and process threads still hold (the renderer's unless set).
    using LoadingWork = std::function<int32_t()>;
    void SetLoadingWork(LoadingWork work) { m_fnLoadingWork = std::move(work); }
    int32_t GetLoadingWork() const;
    // Set by the in-game menu together with the gameplay-lock notice.
    bool IsGameplayLocked() const { return m_bGameplayLock; }
    void SetGameplayLocked(bool locked) { m_bGameplayLock = locked; }

    CActorCamera* GetCamera() const { return m_pCamera.get(); }
    // The player controller of the running game (its world's); null while no game runs.
    CActorController* GetController() const;
    // The game world of the running game; null while no game runs.
    CActorSession* GetSession() const { return m_pSession.get(); }
    // A new game world for the next game ("Session already created" when one is there, which is
    // shut down and deleted first).
    CActorSession* CreateSession();
    // Shuts the game world down and deletes it.
    void ReleaseSession();
    // Who owns the units, squads and traps of the world held at each call (the host's check
    // of the peers' commands).
    const INetWorldQuery& GetWorldQuery() const;
    // The session's member count when the scenario started: the world's player count.
    int32_t GetScenarioMemberCount() const { return m_iScenarioMembers; }
    void SetScenarioMemberCount(int32_t count) { m_iScenarioMembers = count; }
    // The level of the running game; null when none.
    CLevel* GetLevel() const { return m_pLevel.get(); }
    // A new level for the next game ("Level already created" when one is there, which is
    // released first). It becomes the current level and carries the level services given.
    CLevel* CreateLevel();
    // Unloads the level and deletes it.
    void ReleaseLevel();

    // The four player slots of the current match.
    std::array<PlayerSetup, 4>& GetPlayerSetups() { return m_kPlayerSetups; }
    const std::array<PlayerSetup, 4>& GetPlayerSetups() const { return m_kPlayerSetups; }
    // The slot of a member id (never of 0); -1 when none.
    int FindSlotOfMember(int32_t memberId) const;
    // A setup of the host's own (the player-setup command): it replaces the slot of its member
    // id, else the slot its slot byte names; a slot byte above 3 stores nothing (false). The
    // current campaign record's entry for the slot takes the lord colour; notice 24 follows.
    bool UpdatePlayer(const PlayerSetup& setup);
    // Lowers every team above the count to it, sets the player count of every slot and sends
    // each slot.
    void SetPlayerCount(uint8_t count);

    // INetPlayerTable.
    void ResetPlayerSetups() override;
    // The host gives the member the first free slot (a member already there keeps its own),
    // then sends all four slots and the current campaign record to it.
    void AddPlayer(int32_t memberId) override;
    // The slots after the member's own move down by one; the last one moved from is cleared.
    // Notice 24 also when the member has no slot.
    void RemovePlayer(int32_t memberId) override;
    // The host's setups go to UpdatePlayer; another member's only into the slot of its own
    // member id, and only when the record carries that id and a slot byte 0 to 3.
    bool ReceivePlayerSetup(const PlayerSetup& setup, int32_t senderId, bool senderIsHost) override;
    // The host's campaign record becomes the profile's current one; when the local slot's
    // colours are not the profile's, the slot and its campaign entry take the profile's
    // colours and the slot is sent.
    void OnReceiveCampaignInfo(const uint8_t* data, int32_t length, int32_t value) override;
    const PlayerSetup& GetPlayerSetup(int slot) const override;

    // Queues the start of a scenario for every peer (seeded by the clock, with a replay).
    void QueueStartScenarioCommand(const CDataSheet_Scenario* scenario, int32_t difficulty, uint8_t campaign);
    // The first scenario sheet whose name's CRC-32 is the checksum; null when none.
    static CDataSheet_Scenario* FindScenarioByCrc(uint32_t checksum);
    // The room sheet of a room type; "Enum not switched" and null for a type without one.
    static CDataSheet_Room* GetRoomSheetByType(int32_t roomType);
    // A lord upgrade bought for a player dungeon (1 to 4): a point of the dungeon is spent on it
    // and the dungeon takes it; a point of the current campaign record's entry is spent on it
    // and the entry lists it; notice 25 follows.
    void BuyLordUpgrade(uint8_t playerIndex, int32_t upgradeSheetId);
    // In a campaign game, each player dungeon k takes the points and the upgrades of entry k - 1
    // of the current campaign record (a new game and a loaded one alike).
    void GiveCampaignUpgrades(CActorSession& session) const;

    // The player's profile; null until one is given.
    CProfile* GetProfile() const { return m_pProfile.get(); }
    void SetProfile(std::unique_ptr<CProfile> profile);

    // Reads the profile from cloud storage when a trusted one is there; false when the profile
    // read differs in size or is refused (the profile then stays as it was).
    static bool LoadProfileFromCloud(CProfile& profile);
    static bool LoadProfileFromCloud(CProfile& profile, CSteamAPI& steam);
    // Writes the profile to "Profile.gnr" in the user folder, then to cloud storage ("Game
    // saved to cloud!"); nothing goes to the cloud when the local file cannot be written.
    bool SaveProfileToCloud();
    static bool SaveProfileToCloud(const CProfile& profile, const std::string& userFolder, CSteamAPI& steam);

private:
    // The current campaign record written as a joining member receives it; false (and
    // nothing written) when there is none or it does not fit the buffer.
    bool WriteCampaignInfo(std::vector<uint8_t>& bytes) const;
    static PlayerSetup FreeSetup(int slot);
    void StoreSetup(int slot, const PlayerSetup& setup);
    void TakeFreeSlot(int slot, int32_t memberId);
    // The local profile's two picks of the slot's clan (entries clan x 2 + 1, then clan x 2),
    // as sheet ids, 0 for none.
    void FillLocalPicks(PlayerSetup& setup) const;
    void SendPlayerSetups();
    void PostNotice(int notice, int32_t value, int16_t id) const;

    std::unique_ptr<CActorCamera> m_pCamera;
    // Declared before the world, which calls it until deleted.
    std::unique_ptr<ISessionHost> m_pOwnSessionHost;
    std::unique_ptr<CActorSession> m_pSession;
    // What the script host's functions reach while the world lives.
    std::unique_ptr<CLuaBindingContext> m_pBindingContext;
    std::unique_ptr<CCommandWorld> m_pWorldQuery;
    int32_t m_iScenarioMembers = 0;
    ISessionHost* m_pSessionHost = nullptr;
    const CLevelServices* m_pLevelServices = nullptr;
    std::unique_ptr<CLevel> m_pLevel;
    bool m_bWaiting = false;
    bool m_bLoadingSkipped = false;
    LoadingWork m_fnLoadingWork;
    bool m_bGameplayLock = false;
    bool m_bQuitRequest = false;
    std::unique_ptr<CProfile> m_pProfile;
    std::array<PlayerSetup, 4> m_kPlayerSetups{};
    CNetManager* m_pNet = nullptr;
    CNoticeBoard* m_pNoticeBoard = nullptr;
    CActorGui* m_pGui = nullptr;
    CReplayManager* m_pReplays = nullptr;
    Clock m_fnClock;
};
} // namespace Gnar
