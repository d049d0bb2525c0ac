// CGame: the application object. It owns every long-lived service of the program, starts them
// in order (Init), runs one frame of the main loop at a time (Frame) and releases them in order
// (Shutdown). It also holds the game time, the four speed factors, the exit code, the restart
// request and the two random generators.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/MessageQueue.h"
#include "Common/Random.h"
#include "Platform/Window/WindowMessage.h"
#include "Src/Game/AnimationKitMemory.h"
#include "Src/Game/GameLevelServices.h"
#include "Src/Game/Localization.h"

namespace Platform
{
class CMessageWindow;
}

namespace ZorGui
{
class System;
}

namespace ZorRenderer
{
class RenderThread;
}

namespace Gnar
{
namespace Gfx
{
class CCamera;
class CRenderer;
class CWorld;
} // namespace Gfx
class CActorGame;
class CActorGui;
class CGameControls;
class CGameSound;
class CGameSoundWorld;
class CLuaManager;
class CNetCommandManager;
class CNoticeBoard;
class CGameReplayDriver;
class CReplayManager;
class CSaveManager;
class CStateMachine;
class DataSheetManager;
class LanguageContext;
struct CursorRequest;

class CGame
{
public:
    enum ESpeedFactor
    {
        SPEED_VIEWER,
        SPEED_LOADING,
        SPEED_PAUSE,
        SPEED_CUT_SCENE,
        SPEED_FACTOR_COUNT
    };
    static constexpr const char* kVersion = "1.0.1.1";
    static constexpr const char* kInputClassName = "ZorInputWin32Catcher";
    static constexpr const char* kInputWindowTitle = "ZorInputWin32Window";
    static constexpr const char* kRestartedArgument = "--restarted";
    static constexpr const char* kConnectLobbyArgument = "+connect_lobby";
    // The activation notice the render window posts to the input window.
    static constexpr uint32_t kWmActivationNotice = Platform::kWmUser + 20;
    using Clock = std::function<uint64_t()>;
    using Trace = std::function<void(const char* step)>;

    CGame();
    ~CGame();
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // The application object of the program, built on first use.
    static CGame& GetInstance();
    // The program's quit flag: set by closing the window and by SIGINT and SIGTERM.
    static std::atomic<bool>& QuitFlag();

    // The start-up sequence; false when a fatal step fails (the program then exits with 2).
    bool Init(int width, int height, Common::IMessageQueue* queue, bool fullScreen, bool verticalSync,
              CLuaManager* luaManager);
    // One frame; false once the exit code is set.
    bool Frame();
    // Releases every service in order and closes the log.
    void Shutdown();
    // Reads "+connect_lobby <id>" from the command line words (the first word is the program).
    void ParseCommandLine();
    // ((viewer × loading) × pause) × cut scene, each product rounded to float.
    float GetSpeedFactor() const;

    // Opens the log file "Vorlund_<start time>.log" in the user folder.
    void OpenLog();

    // The command line words, set by the program entry before Init.
    void SetCommandLine(std::vector<std::string> words) { m_kCommandLine = std::move(words); }
    // The words that start the program again: its own file and "--restarted".
    static std::vector<std::string> BuildRestartArguments();

    // The clock of the frames (milliseconds); GetTimeMs unless a test sets its own.
    void SetClock(Clock clock) { m_fnClock = std::move(clock); }
    // Told the name of each step of Init and Shutdown as it runs (diagnosis and tests).
    void SetTrace(Trace trace) { m_fnTrace = std::move(trace); }

    // The services; null before Init and after Shutdown.
    Gfx::CWorld* GetWorld() const { return m_pWorld.get(); }
    Gfx::CRenderer* GetRenderer() const { return m_pRenderer.get(); }
    Gfx::CCamera* GetMainCamera() const { return m_pMainCamera.get(); }
    CGameControls* GetGameControls() const { return m_pGameControls.get(); }
    CursorRequest* GetCursorRequest() const { return m_pCursorRequest.get(); }
    CActorGame* GetGameActor() const { return m_pGameActor.get(); }
    CActorGui* GetGuiActor() const { return m_pGuiActor.get(); }
    CGameSound* GetSound() const { return m_pSound.get(); }
    CNetCommandManager* GetCommandManager() const { return m_pCommandManager.get(); }
    CNoticeBoard* GetNoticeBoard() const { return m_pNoticeBoard.get(); }
    CReplayManager* GetReplayManager() const { return m_pReplayManager.get(); }
    Platform::CMessageWindow* GetInputWindow() const { return m_pInputWindow; }
    // Services a test gives to a bare application object.
    void SetSound(std::unique_ptr<CGameSound> sound);
    // Puts the sound service in place and hands back the one it replaces.
    std::unique_ptr<CGameSound> ReplaceSound(std::unique_ptr<CGameSound> sound);
    void SetCommandManager(std::unique_ptr<CNetCommandManager> manager);
    void SetWorld(std::unique_ptr<Gfx::CWorld> world);
    void SetMainCamera(std::unique_ptr<Gfx::CCamera> camera);
    void SetGameActor(std::unique_ptr<CActorGame> actor);

    Common::CRandom& GetInterfaceRandom() { return m_kInterfaceRandom; }
    Common::CRandom& GetGameRandom() { return m_kGameRandom; }
    const CAnimationKitMemory& GetAnimationMemory() const { return m_kAnimationMemory; }

    bool m_bRestartRequest = false;
    uint64_t m_uLastClock = 0;
    uint64_t m_uScaledTimeUs = 0;
    float m_fGameTime = 0.0f;
    int32_t m_iExitCode = 0;
    float m_afSpeedFactors[SPEED_FACTOR_COUNT] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_fRawFrameMs = 0.0f;
    bool m_bJoinLobbyRequest = false;
    uint64_t m_uLobbyId = 0;
    char m_szVersion[16] = {};

private:
    void TraceStep(const char* step) const;
    uint64_t ReadClock() const;
    void Step(float stepMs);
    bool CreateInputWindow();
    void DestroyInputWindow();

    CLocalizedTexts m_kTexts;
    std::unique_ptr<Gfx::CWorld> m_pWorld;
    std::unique_ptr<Gfx::CCamera> m_pMainCamera;
    std::unique_ptr<Gfx::CRenderer> m_pRenderer;
    std::unique_ptr<CGameControls> m_pGameControls;
    std::unique_ptr<CursorRequest> m_pCursorRequest;
    std::unique_ptr<CActorGame> m_pGameActor;
    std::unique_ptr<CActorGui> m_pGuiActor;
    CLuaManager* m_pLuaManager = nullptr;
    // What sound asks of the running game; outlives the sound that reads it.
    std::unique_ptr<CGameSoundWorld> m_pSoundWorld;
    // What the nodes of the game actor's levels use; lives as long as the application.
    CGameLevelServices m_kLevelServices{*this};
    std::unique_ptr<CGameSound> m_pSound;
    std::unique_ptr<CSaveManager> m_pSaveManager;
    std::unique_ptr<DataSheetManager> m_pDataSheets;
    std::unique_ptr<LanguageContext> m_pLanguageContext;
    std::unique_ptr<CNetCommandManager> m_pCommandManager;
    std::unique_ptr<CReplayManager> m_pReplayManager;
    std::unique_ptr<CGameReplayDriver> m_pReplayDriver;
    std::unique_ptr<CNoticeBoard> m_pNoticeBoard;
    Common::CRandom m_kInterfaceRandom;
    Common::CRandom m_kGameRandom;
    CAnimationKitMemory m_kAnimationMemory;

    std::vector<std::string> m_kCommandLine;
    Platform::CMessageWindow* m_pInputWindow = nullptr;
    bool m_bInputClassRegistered = false;
    Clock m_fnClock;
    Trace m_fnTrace;
};

// The GUI system singleton, made and started on the first call.
ZorGui::System* CreateGuiSystem(void* renderContext, ZorRenderer::RenderThread* renderThread);
// Deletes the GUI system singleton made by CreateGuiSystem.
void DeleteGuiSystem();
// Changes the machine to a new main-menu state.
void SwitchToMainMenu(CStateMachine& machine);
// The animation kit's error report: a log line.
void HavokErrorReport(const char* text);
// The crash handler's callback: tells the user on standard error that a dump was written (only
// async-signal-safe calls); returns the success flag.
bool CrashDumpWritten(const char* dumpFolder, const char* dumpId, void* context, void* exception,
                      void* assertion, bool succeeded);
// The procedure of the input window (main thread).
intptr_t InputCatcherWndProc(Platform::CMessageWindow* window, const Platform::WindowMessage& message);
} // namespace Gnar
