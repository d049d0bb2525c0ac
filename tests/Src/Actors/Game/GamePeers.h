// Games of several peers in one process, each peer held as a program of its own holds it: a
// script host on the compiled scripts of the data folder, a lockstep driver over its session
// (the in-process hub, or the network library's session on 127.0.0.1), the game actor with its
// GUI actor, notice board, profile and world host, and the application's speed factors of its
// own, swapped into the application object while the peer runs its frame, as its script host is
// made the current one. Every peer keeps the sums of each of its steps, so a test compares peers
// step by step; a peer may keep replays in a folder of its own. A test may let the worlds stand
// on the game actors' levels and hook into every script call and every simulation step of a peer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/PeerRenderer.h"
#include "Src/Actors/Game/States/StateGameLoad.h"
#include "Src/Actors/Game/States/StateGameMenus.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/SheetTestFolder.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSound.h"
#include "Src/Game/NoticeBoard.h"
#include "Src/Game/Profile.h"
#include "Src/Level/Level.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Navigation/NavigationWorld.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetSessionLoopback.h"
#include "Src/Net/NetZorNetMesh.h"
#include "Src/Replay/GameReplayDriver.h"
#include "Src/Replay/ReplayManager.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/Session/SessionTestHost.h"
#include "Support/TempFolder.h"

namespace GameTest
{
using namespace Gnar;

class CGamePeer;

// Copies the compiled sample scripts into the folder's data, where every peer's script host
// loads them when it starts.
inline void CopySampleScripts(const SheetTest::CWorkFolder& folder)
{
    std::filesystem::copy(std::string(VORLUND_BINARY_DIR) + "/data/lua", folder.DataPath("lua"),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}

// The world host of a peer: the generator and the logged scripts of the test host, on the
// peer's script host, with the peer's driver, slots and replays behind the rest. Each player
// dungeon that starts gets its walkers, unless the test gives dungeons what it needs there itself.
class CPeerWorldHost : public SessionTest::CTestHost
{
public:
    explicit CPeerWorldHost(CGamePeer& peer) : m_rPeer(peer) {}

    NetSyncCrcs& GetSums() override;
    CLevel* GetLevel() override;
    bool IsReplayPlaying() override;
    int32_t GetReplayPlayerCount() override;
    int32_t GetMemberCount() override;
    int32_t GetLocalMemberId() override;
    void RecordMemberDungeon(int32_t memberId, uint8_t dungeonIndex) override;
    const PlayerSetup& GetPlayerSetup(int slot) override;
    void SetPlayerSetup(int slot, const PlayerSetup& setup) override;
    void CallScript(const char* function, CLuaParams* params) override;
    bool StartScriptCoroutine(const char* function, CLuaParams* params, CLuaCoroutine* record) override;
    void OnDungeonStarted(CActorDungeon& dungeon) override;
    void SetSpeedFactor(int factor, float value) override;
    // A saved game is read as the program's world host reads it, while the save manager loads.
    bool IsLoadingSave() override;
    bool ReadSave(CActorSession& session) override;

    // The dungeons load their levels through the game actor's level (the data folder then needs
    // the sample level, room, trap, prop and light files); otherwise they stand on plain ground.
    bool m_bOnGameLevel = false;
    // Each player dungeon gets walkers when it starts; a peer that plays with a program's game
    // (whose dungeons get none) goes without.
    bool m_bGiveWalkers = true;
    // Called after every script call is logged.
    std::function<void(const char* function, CLuaParams* params)> m_fnOnScript;
    // Called when a dungeon's script has started, in place of the walkers.
    std::function<void(CActorSession& world, CActorDungeon& dungeon)> m_fnOnDungeonStarted;
    // The world a peer with a device draws, in place of the host's own.
    Gfx::CWorld* m_pDrawnWorld = nullptr;

    Gfx::CWorld* GetGraphicsWorld() override
    {
        return m_pDrawnWorld ? m_pDrawnWorld : CTestHost::GetGraphicsWorld();
    }

private:
    CGamePeer& m_rPeer;
};

class CGamePeer
{
public:
    // Walkers each player dungeon gets when it starts.
    static constexpr int kWalkersPerDungeon = 6;

    CGamePeer(DataSheetManager& sheets, std::unique_ptr<CNetSession> session)
        : m_kUserFolder("peer" + std::to_string(NextPeerNumber()))
    {
        StartScripts();
        m_pSession = session.get();
        m_kDriver.SetSession(std::move(session));
        m_kDriver.SetPlayerTable(&m_kActor);
        m_kDriver.SetSpeedFunction([] { return CGame::GetInstance().GetSpeedFactor(); });
        m_kDriver.SetStepFunction(
            [this](float stepMs)
            {
                m_kLua.TickCountdowns();
                m_kActor.Step(stepMs);
                if (m_fnOnStep && m_kActor.GetSession())
                    m_fnOnStep(*m_kActor.GetSession());
                m_kGui.Step(stepMs);
                m_kStepSums.push_back(m_kDriver.GetCurrentSums());
                NotePlayEntered();
            });
        m_kDriver.GetHooks().m_fnDeliverNotice = [this](int notice, const NoticeParams& params)
        { m_kBoard.Deliver(notice, &params); };
        m_kHost.m_pSheets = &sheets;
        m_kActor.SetNetManager(&m_kDriver);
        m_kActor.HookDriver(m_kDriver.GetHooks());
        m_kActor.SetNoticeBoard(&m_kBoard);
        m_kActor.SetGuiActor(&m_kGui);
        // The scenario's screen functions reach the peer's GUI actor and its small HUD.
        m_kHost.m_pGui = &m_kGui;
        m_kGui.SetScenarioHud(&m_kHost.m_hud);
        m_kActor.SetSessionHost(&m_kHost);
        m_kActor.SetClock([] { return uint64_t(424242); });
        m_kActor.SetProfile(std::make_unique<CProfile>(&sheets));
        m_kActor.ResetPlayerSetups();
        m_kActor.ChangeState(new CStateGameMenus());
        CLuaManager::SetCurrent(m_pOuterScripts);
    }
    ~CGamePeer()
    {
        CLuaManager::CScopedCurrent current(&m_kLua);
        // A peer without a device finds no render thread while it runs.
        std::optional<ZorRenderer::HeadlessScope> headless;
        if (!m_pRenderer)
            headless.emplace();
        m_kActor.Shutdown();
        m_kGui.Shutdown();
        if (m_pReplayDriver)
            m_pReplayDriver->Disconnect(*m_pReplays);
    }
    CGamePeer(const CGamePeer&) = delete;
    CGamePeer& operator=(const CGamePeer&) = delete;

    // The peer draws with the device from now on (before its game starts); false when the
    // device cannot start. Without one it runs headless.
    bool UseDevice(EDevice device)
    {
        m_pRenderer.reset();
        m_kHost.m_pDrawnWorld = nullptr;
        if (device == EDevice::None)
            return true;
        m_pRenderer = std::make_unique<CPeerRenderer>();
        m_kHost.m_pDrawnWorld = m_pRenderer->GetWorld();
        return m_pRenderer->IsStarted();
    }

    // The peer records and plays replays in the folder.
    void KeepReplaysIn(const std::string& folder)
    {
        m_pReplays = std::make_unique<CReplayManager>();
        m_pReplays->SetReplayFolder(folder);
        m_pReplayDriver = std::make_unique<CGameReplayDriver>(m_kActor, m_kDriver);
        m_pReplayDriver->Connect(*m_pReplays);
    }

    // The save manager saves this peer's world and scripts as a game of the scenario.
    void LinkSaves(CSaveManager& saves, const char* scenario)
    {
        CSaveManager::SGameLinks& links = saves.GetGameLinks();
        links.m_fnSession = [this] { return m_kActor.GetSession(); };
        links.m_fnSaveScripts = [this](std::string& bytes) { return m_kLua.SaveToBytes(bytes); };
        saves.GetHeader().m_uScenarioKey = Common::Crc32String(scenario, 0xFFFFFFFFu);
    }
    // This peer's game goes into the save manager's slot now, between two frames; whether it did.
    bool SaveGame(CSaveManager& saves, const char* scenario)
    {
        LinkSaves(saves, scenario);
        CLuaManager::CScopedCurrent current(&m_kLua);
        return saves.Save();
    }

    // The game actor starts the save manager's slot through the program's own load: the saved
    // scripts go into this peer's script host; whether the load began.
    bool LoadGame(CSaveManager& saves)
    {
        const CSaveManager::SGameLinks program = CSaveManager::GameActorLinks([this] { return &m_kActor; });
        CSaveManager::SGameLinks& links = saves.GetGameLinks();
        links.m_fnLoadScripts = program.m_fnLoadScripts;
        links.m_fnStartGame = program.m_fnStartGame;
        CLuaManager::CScopedCurrent current(&m_kLua);
        return saves.Load();
    }

    // One frame of the program: the replay's turns, the driver, the game actor, the GUI actor,
    // with this peer's speed factors in the application object meanwhile, and its script host
    // and its level as the current ones (the level nodes it loads look their tiles up there).
    void Frame(float ms)
    {
        CLuaManager::CScopedCurrent current(&m_kLua);
        // A peer without a device finds no render thread while it runs.
        std::optional<ZorRenderer::HeadlessScope> headless;
        if (!m_pRenderer)
            headless.emplace();
        CLevel* const outerLevel = CLevel::GetCurrent();
        if (CLevel* level = m_kActor.GetLevel())
            CLevel::SetCurrent(level);
        // The range and path queries ask the navigation world: this peer's, not the one of the
        // peer that ran last.
        INavigationWorld* const outerWorld = GetNavigationWorld();
        CActorSession* const ownWorld = m_kActor.GetSession();
        if (ownWorld)
            SetNavigationWorld(ownWorld);
        // A peer with a sound service of its own plays through it while it runs.
        const bool ownSound = m_pSound != nullptr;
        std::unique_ptr<CGameSound> outerSound;
        if (ownSound)
            outerSound = CGame::GetInstance().ReplaceSound(std::move(m_pSound));
        float(&factors)[CGame::SPEED_FACTOR_COUNT] = CGame::GetInstance().m_afSpeedFactors;
        std::array<float, CGame::SPEED_FACTOR_COUNT> others{};
        for (int i = 0; i < CGame::SPEED_FACTOR_COUNT; ++i)
        {
            others[i] = factors[i];
            factors[i] = m_afSpeed[i];
        }
        const float scaled = ms * CGame::GetInstance().GetSpeedFactor();
        m_bInFrame = true;
        if (m_pReplays)
            m_pReplays->UpdatePlayback();
        m_kDriver.Update(scaled);
        m_kActor.Update(&scaled);
        m_kGui.Update(&scaled);
        if (m_pRenderer)
            m_pRenderer->Frame(scaled, m_kActor.GetCamera());
        m_bInFrame = false;
        for (int i = 0; i < CGame::SPEED_FACTOR_COUNT; ++i)
        {
            m_afSpeed[i] = factors[i];
            factors[i] = others[i];
        }
        if (ownSound)
            m_pSound = CGame::GetInstance().ReplaceSound(std::move(outerSound));
        // The peer's level and world are current only while the peer runs.
        CLevel::SetCurrent(outerLevel);
        SetNavigationWorld(outerWorld == ownWorld ? m_kActor.GetSession() : outerWorld);
    }

    template <typename T> bool In() const { return dynamic_cast<T*>(m_kActor.GetCurrentState()) != nullptr; }

    // The script host was made current by its construction: the one current before is again,
    // so that the peer's host is current only while the peer runs.
    CLuaManager* m_pOuterScripts = CLuaManager::GetInstance();
    // The user folder with the start-up script "Lua/Init.lua" of this peer's script host.
    TestSupport::CTempFolder m_kUserFolder;
    // The peer's own script host, on the scripts of the data folder and the shared generator of
    // its world host.
    CLuaManager m_kLua;
    CNetCommandManager m_kDriver;
    CNetSession* m_pSession = nullptr;
    // The peer's device, when it draws; it outlives the game actor, whose world it holds.
    std::unique_ptr<CPeerRenderer> m_pRenderer;
    CPeerWorldHost m_kHost{*this};
    CNoticeBoard m_kBoard;
    CActorGui m_kGui;
    CActorGame m_kActor;
    std::unique_ptr<CReplayManager> m_pReplays;
    std::unique_ptr<CGameReplayDriver> m_pReplayDriver;
    // The peer's own sound service, when it has one: in the application object while it runs its
    // frame.
    std::unique_ptr<CGameSound> m_pSound;
    // The peer's speed factors; while it runs its frame they are in the application object.
    float m_afSpeed[CGame::SPEED_FACTOR_COUNT] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bInFrame = false;
    std::vector<NetSyncCrcs> m_kStepSums;
    // Called inside every simulation step of the game world, after the game actor's step.
    std::function<void(CActorSession& world)> m_fnOnStep;
    // The driver's step count of each step that the game actor began in play after another
    // state, in order.
    std::vector<int> m_kPlayEnteredAtStep;

private:
    static int NextPeerNumber()
    {
        static std::atomic<int> s_count{0};
        return s_count++;
    }
    // The script host starts as the program's does: the data scripts and the user's, then PreInit.
    void StartScripts()
    {
        TestSupport::WriteFile(m_kUserFolder / "Lua/Init.lua", "function PreInit()\nend");
        m_kLua.SetRandom(&m_kHost.GetRandom());
        m_kHost.SetScripts(&m_kLua);
        m_kLua.StartLua(m_kUserFolder.Path().c_str());
        m_kLua.CallPreInit();
    }
    void NotePlayEntered()
    {
        const bool playing = In<CStateGamePlay>();
        if (playing && !m_bWasPlaying)
            m_kPlayEnteredAtStep.push_back(m_kDriver.GetStepCount());
        m_bWasPlaying = playing;
    }

    bool m_bWasPlaying = false;
};

inline NetSyncCrcs& CPeerWorldHost::GetSums()
{
    return m_rPeer.m_kDriver.GetCurrentSums();
}

inline CLevel* CPeerWorldHost::GetLevel()
{
    return m_bOnGameLevel ? m_rPeer.m_kActor.GetLevel() : CTestHost::GetLevel();
}

inline bool CPeerWorldHost::IsReplayPlaying()
{
    const CReplayManager* replays = m_rPeer.m_kActor.GetReplayManager();
    return replays && replays->IsPlaying();
}

inline int32_t CPeerWorldHost::GetReplayPlayerCount()
{
    const CReplayManager* replays = m_rPeer.m_kActor.GetReplayManager();
    return replays ? replays->GetHeader().m_uPlayerCount : 0;
}

// As the game's host: the driver's member count when the scenario started.
inline int32_t CPeerWorldHost::GetMemberCount()
{
    return m_rPeer.m_kActor.GetScenarioMemberCount();
}

inline int32_t CPeerWorldHost::GetLocalMemberId()
{
    return m_rPeer.m_kDriver.GetLocalMemberId();
}

inline void CPeerWorldHost::RecordMemberDungeon(int32_t memberId, uint8_t dungeonIndex)
{
    m_rPeer.m_kDriver.RecordMemberDungeon(memberId, dungeonIndex);
}

inline const PlayerSetup& CPeerWorldHost::GetPlayerSetup(int slot)
{
    return m_rPeer.m_kActor.GetPlayerSetup(slot);
}

inline void CPeerWorldHost::SetPlayerSetup(int slot, const PlayerSetup& setup)
{
    if (slot >= 0 && slot < static_cast<int>(m_rPeer.m_kActor.GetPlayerSetups().size()))
        m_rPeer.m_kActor.GetPlayerSetups()[static_cast<size_t>(slot)] = setup;
}

inline void CPeerWorldHost::CallScript(const char* function, CLuaParams* params)
{
    CTestHost::CallScript(function, params);
    if (m_fnOnScript)
        m_fnOnScript(function, params);
}

inline bool CPeerWorldHost::StartScriptCoroutine(const char* function, CLuaParams* params,
                                                 CLuaCoroutine* record)
{
    const bool started = CTestHost::StartScriptCoroutine(function, params, record);
    if (m_fnOnScript)
        m_fnOnScript(function, params);
    return started;
}

inline void CPeerWorldHost::OnDungeonStarted(CActorDungeon& dungeon)
{
    CActorSession* world = m_rPeer.m_kActor.GetSession();
    if (!world)
        return;
    if (m_fnOnDungeonStarted)
    {
        m_fnOnDungeonStarted(*world, dungeon);
        return;
    }
    if (!m_bGiveWalkers || !dynamic_cast<CActorPlayerDungeon*>(&dungeon))
        return;
    for (int i = 0; i < CGamePeer::kWalkersPerDungeon; ++i)
        world->SpawnCharacter(dungeon.GetIndex(), i, "Imp.character", dungeon.GetIndex(), 0, 0);
}

inline bool CPeerWorldHost::IsLoadingSave()
{
    return CSaveManager::IsLoadingNow() || CTestHost::IsLoadingSave();
}

inline bool CPeerWorldHost::ReadSave(CActorSession& session)
{
    CSaveManager* saves = CSaveManager::GetInstance();
    if (!CSaveManager::IsLoadingNow() || !saves)
        return CTestHost::ReadSave(session);
    return saves->LoadSession(session);
}

inline void CPeerWorldHost::SetSpeedFactor(int factor, float value)
{
    if (factor < 0 || factor >= CGame::SPEED_FACTOR_COUNT)
        return;
    if (m_rPeer.m_bInFrame)
        CGame::GetInstance().m_afSpeedFactors[factor] = value;
    else
        m_rPeer.m_afSpeed[factor] = value;
}

enum class ESession
{
    Loopback,
    ZorNet,
};

// Peers that meet in one session: peer 0 hosts and the others join, on the in-process hub or
// over UDP on 127.0.0.1 with a driven clock 10 ms further each frame.
class CGameMesh
{
public:
    CGameMesh(DataSheetManager& sheets, size_t count, ESession kind) : m_eKind(kind)
    {
        for (size_t i = 0; i < count; ++i)
        {
            std::unique_ptr<CNetSession> session;
            if (kind == ESession::ZorNet)
            {
                auto zornet = NetTest::MakeZorNetSession("Peer" + std::to_string(i), m_pNow);
                m_kZorNet.push_back(zornet.get());
                session = std::move(zornet);
            }
            else
                session = std::make_unique<CNetSessionLoopback>(m_pHub);
            m_kPeers.push_back(std::make_unique<CGamePeer>(sheets, std::move(session)));
        }
    }

    // Peer 0 hosts, then each other joins; true once every driver lists every member.
    bool Connect()
    {
        if (m_eKind == ESession::Loopback)
        {
            Host().m_kDriver.CreateSession();
            for (size_t i = 1; i < Size(); ++i)
                (*this)[i].m_kDriver.JoinSession("127.0.0.1");
        }
        else
        {
            // Free ports: the game's fixed ports could be taken by another program.
            if (!m_kZorNet[0]->Host(0))
                return false;
            for (size_t i = 1; i < Size(); ++i)
                if (!m_kZorNet[i]->Join(0, "127.0.0.1", m_kZorNet[0]->GetLocalPort()))
                    return false;
        }
        return RunUntil(
            [this]
            {
                for (const auto& peer : m_kPeers)
                    if (peer->m_kDriver.GetPlayers().size() != Size())
                        return false;
                return true;
            },
            600, 0.0f);
    }

    void Frame(float ms)
    {
        *m_pNow += 10;
        for (size_t i = 0; i < m_kPeers.size(); ++i)
            m_kPeers[i]->Frame(i < m_kFrameFactors.size() ? ms * m_kFrameFactors[i] : ms);
    }
    // From now on peer i's frames last its factor times the frame time (peers whose frame rates
    // differ); a peer without a factor keeps the frame time.
    void SetFrameFactors(std::vector<float> factors) { m_kFrameFactors = std::move(factors); }
    // A frame in which one peer is held (its program runs no frame: what reaches it waits).
    void FrameHolding(size_t held, float ms = 20.0f)
    {
        *m_pNow += 10;
        for (size_t i = 0; i < m_kPeers.size(); ++i)
            if (i != held)
                m_kPeers[i]->Frame(ms);
    }
    // Frames until done holds, at most count; whether it held.
    bool RunUntil(const std::function<bool()>& done, int count, float ms = 20.0f)
    {
        for (int i = 0; i < count && !done(); ++i)
            Frame(ms);
        return done();
    }
    // The steps the first two peers have both run.
    size_t StepsBothRan() const
    {
        return std::min(m_kPeers.at(0)->m_kStepSums.size(), m_kPeers.at(1)->m_kStepSums.size());
    }
    // Frames until the first two peers have both run the steps, at most count; whether they have.
    bool RunBothTo(size_t steps, int count)
    {
        return RunUntil([&] { return StepsBothRan() >= steps; }, count);
    }
    template <typename T> bool AllIn() const
    {
        for (const auto& peer : m_kPeers)
            if (!peer->In<T>())
                return false;
        return true;
    }

    CGamePeer& Host() { return *m_kPeers.front(); }
    CGamePeer& operator[](size_t i) { return *m_kPeers.at(i); }
    size_t Size() const { return m_kPeers.size(); }

private:
    ESession m_eKind;
    std::vector<float> m_kFrameFactors;
    std::shared_ptr<CNetSessionLoopback::Hub> m_pHub = CNetSessionLoopback::CreateHub();
    // Shared with the nodes, which read it until they are deleted.
    std::shared_ptr<uint32_t> m_pNow = std::make_shared<uint32_t>(1000);
    std::vector<CNetSessionZorNet*> m_kZorNet;
    std::vector<std::unique_ptr<CGamePeer>> m_kPeers;
};

// The host's sums and those of the other peer agree at every step both ran.
inline void ExpectEqualStepSums(CGameMesh& mesh, size_t peer = 1)
{
    const std::vector<NetSyncCrcs>& host = mesh[0].m_kStepSums;
    const std::vector<NetSyncCrcs>& other = mesh[peer].m_kStepSums;
    const size_t steps = std::min(host.size(), other.size());
    ASSERT_GT(steps, 0u);
    for (size_t step = 0; step < steps; ++step)
        ASSERT_EQ(host[step], other[step]) << "step " << step + 1;
}

// The scenario every peer of the match plays: queued by the host as the skirmish menu does.
inline void StartScenario(CGameMesh& mesh, DataSheetManager& sheets, const char* name)
{
    const auto* scenario = GetSheet<CDataSheet_Scenario>(&sheets, name);
    ASSERT_NE(scenario, nullptr);
    mesh.Host().m_kActor.QueueStartScenarioCommand(scenario, 1, 0);
}

// Starts the scenario and runs frames, at most count, until every peer plays; whether all do.
inline bool PlayScenario(CGameMesh& mesh, DataSheetManager& sheets, const char* name, int count = 600)
{
    StartScenario(mesh, sheets, name);
    return !::testing::Test::HasFatalFailure() &&
           mesh.RunUntil([&] { return mesh.AllIn<CStateGamePlay>(); }, count);
}
} // namespace GameTest
