// The application object: start-up, frame, shut-down, the command line and the restart.
#include "Src/Game/Game.h"

#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>

#include "Common/Assert.h"
#include "Common/Clock.h"
#include "Common/GlobalRandom.h"
#include "Common/Logger.h"
#include "Platform/Window/MessageWindow.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/States/StateGameMenus.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/LobbyJoin.h"
#include "Src/Actors/Gui/States/StateGuiMenuIntro.h"
#include "Src/Config/Config.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Game/CursorRequest.h"
#include "Src/Game/GameControls.h"
#include "Src/Game/GameFactories.h"
#include "Src/Game/GameMessageQueue.h"
#include "Src/Game/GameSound.h"
#include "Src/Game/GameSoundWorld.h"
#include "Src/Game/NoticeBoard.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetSessionZorNet.h"
#include "Src/Replay/GameReplayDriver.h"
#include "Src/Replay/ReplayManager.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/SteamAPI/SteamAPI.h"
#include "ZorGui/System.h"
#include "ZorRenderer/GameClock.h"
#include "ZorRenderer/Particles/ParticleRandom.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace Gnar
{
namespace
{
// Runs the application: it builds the subsystems, drives them frame by frame and takes them down.
// Init creates each part after those it is handed, and Shutdown releases most of them with users
// before what they use. Frame turns clock time into scaled time and passes it to the command
// manager, which is given Step for advancing the scripts' countdowns and the actors. The GUI
// system is the exception to ownership by CGame: it lives in this pointer, between CreateGuiSystem
// and DeleteGuiSystem. The free functions at the end are callbacks that reach the game through
// GetInstance.
ZorGui::System* s_pGuiSystem = nullptr;
} // namespace

CGame::CGame()
{
    m_kAnimationMemory.Start(&HavokErrorReport);
}

CGame::~CGame()
{
    m_kAnimationMemory.Stop();
}

// The lambda runs once, on the first call, so the log is open and the effect clock installed
// before any caller gets the object. Nothing run during that first call may call GetInstance
// itself, because re-entering the initialisation of a static is undefined.
CGame& CGame::GetInstance()
{
    static CGame* game = []
    {
        static CGame instance;
        instance.OpenLog();
        // Trails and effects read the game clock on the render thread.
        ZorRenderer::GameClock::Install([] { return GetInstance().m_uScaledTimeUs; });
        return &instance;
    }();
    return *game;
}

// The flag is constant-initialised, so it holds false before any code runs and a signal handler
// may be the first to touch it.
std::atomic<bool>& CGame::QuitFlag()
{
    static std::atomic<bool> quit{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "the quit flag is set from signal handlers");
    return quit;
}

// Takes the folder from the configuration at the moment of the first GetInstance call, so the user
// folder has to be set before that. The local time goes to the logger along with it.
void CGame::OpenLog()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Common::CLogger::GetInstance().OpenFileInFolder(CConfig::GetInstance().m_szUserFolder, local);
}

void CGame::TraceStep(const char* step) const
{
    if (m_fnTrace)
        m_fnTrace(step);
}

// An installed clock replaces the system one and must count milliseconds too, since Frame converts
// the difference on that basis.
uint64_t CGame::ReadClock() const
{
    return m_fnClock ? m_fnClock() : Common::GetTimeMs();
}

// The factors multiply, so independent causes combine: 2 for the viewer and 0.5 for a cut scene
// give 1, while a single 0 stops scaled time whatever the others are.
float CGame::GetSpeedFactor() const
{
    float product = m_afSpeedFactors[SPEED_VIEWER] * m_afSpeedFactors[SPEED_LOADING];
    product = product * m_afSpeedFactors[SPEED_PAUSE];
    product = product * m_afSpeedFactors[SPEED_CUT_SCENE];
    return product;
}

// Looks for the lobby argument and takes the word after it as the lobby id. The scan starts at 1
// to pass over the program name, and if the argument is given twice the last one wins.
void CGame::ParseCommandLine()
{
    for (size_t i = 1; i < m_kCommandLine.size(); ++i)
    {
        if (m_kCommandLine[i] != kConnectLobbyArgument)
            continue;
        // The argument came last with no id behind it, so no request is made for it.
        if (i + 1 >= m_kCommandLine.size())
            break;
        const std::string& word = m_kCommandLine[i + 1];
        uint64_t id = 0;
        // from_chars reads leading digits only, so "12ab" gives 12; a word without leading digits,
        // or a number too large for 64 bits, leaves 0.
        std::from_chars(word.data(), word.data() + word.size(), id);
        m_uLobbyId = id;
        m_bJoinLobbyRequest = true;
        // Steps over the id so that it is not examined as an argument itself.
        ++i;
    }
}

// Gives the program path and the restart marker. The present command line is not carried over, so
// a lobby request is not repeated after a restart.
std::vector<std::string> CGame::BuildRestartArguments()
{
    char path[PATH_MAX] = {};
    // readlink writes no terminator, so the string is built from the returned length. If it fails,
    // the link itself serves as the path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string own =
        length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string("/proc/self/exe");
    return {own, kRestartedArgument};
}

void CGame::SetSound(std::unique_ptr<CGameSound> sound)
{
    m_pSound = std::move(sound);
}

// After the swap the parameter holds the former sound, which goes to the caller alive; SetSound
// destroys it instead.
std::unique_ptr<CGameSound> CGame::ReplaceSound(std::unique_ptr<CGameSound> sound)
{
    std::swap(m_pSound, sound);
    return sound;
}

// Installs the manager and ties it to this object. The callbacks capture this, so the manager must
// not call them once the game is gone. Passing null only drops the present manager.
void CGame::SetCommandManager(std::unique_ptr<CNetCommandManager> manager)
{
    m_pCommandManager = std::move(manager);
    if (!m_pCommandManager)
        return;
    m_pCommandManager->SetStepFunction([this](float stepMs) { Step(stepMs); });
    m_pCommandManager->SetSpeedFunction([this] { return GetSpeedFactor(); });
    // The board is looked up on each notice, so the hook can be set before Init creates the board;
    // notices that come earlier are dropped.
    m_pCommandManager->GetHooks().m_fnDeliverNotice = [this](int notice, const NoticeParams& params)
    {
        if (m_pNoticeBoard)
            m_pNoticeBoard->Deliver(notice, &params);
    };
    // The session shows the player under the online service's persona name.
    m_pCommandManager->GetHooks().m_fnPlayerName = []
    {
        CSteamAPI& online = CSteamAPI::GetInstance();
        return online.IsStarted() ? online.GetClient().GetPersonaName() : std::string();
    };
}

void CGame::SetWorld(std::unique_ptr<Gfx::CWorld> world)
{
    m_pWorld = std::move(world);
}

void CGame::SetMainCamera(std::unique_ptr<Gfx::CCamera> camera)
{
    m_pMainCamera = std::move(camera);
}

void CGame::SetGameActor(std::unique_ptr<CActorGame> actor)
{
    m_pGameActor = std::move(actor);
}

// Advances the simulation by one step: script countdowns first, then the game actor, then the GUI,
// so the GUI steps after the game state it may show. Missing parts are skipped.
void CGame::Step(float stepMs)
{
    if (m_pLuaManager)
        m_pLuaManager->TickCountdowns();
    if (m_pGameActor)
        m_pGameActor->Step(stepMs);
    if (m_pGuiActor)
        m_pGuiActor->Step(stepMs);
}

// Only a failed class registration gives false and stops start-up. If the window itself cannot be
// made, an assert is shown, the pointer stays null and start-up goes on.
bool CGame::CreateInputWindow()
{
    m_bInputClassRegistered = Platform::CMessageWindow::RegisterClass(kInputClassName, &InputCatcherWndProc);
    if (!m_bInputClassRegistered)
    {
        Common::ShowAssert("Cannot register class");
        return false;
    }
    m_pInputWindow = Platform::CMessageWindow::Create(kInputClassName, kInputWindowTitle);
    if (!m_pInputWindow)
        Common::ShowAssert("Unable to create input Window");
    return true;
}

// The window goes before the class it was made from. Clearing the flag keeps a second call from
// unregistering the class again.
void CGame::DestroyInputWindow()
{
    Platform::CMessageWindow::Destroy(m_pInputWindow);
    m_pInputWindow = nullptr;
    if (m_bInputClassRegistered)
        Platform::CMessageWindow::UnregisterClass(kInputClassName);
    m_bInputClassRegistered = false;
}

// Each step is traced before it runs, so the last name traced tells where a failed start stopped.
// On false the parts already built stay in place; Shutdown tests the optional ones before using
// them.
bool CGame::Init(int width, int height, Common::IMessageQueue* queue, bool fullScreen, bool verticalSync,
                 CLuaManager* luaManager)
{
    CConfig& config = CConfig::GetInstance();
    TraceStep("Welcome");
    LogMessage(LOG_POS, "Welcome to Vorlund!");
    TraceStep("Steam");
    if (!CSteamAPI::GetInstance().Startup())
        return false;
    TraceStep("Version");
    std::strncpy(m_szVersion, kVersion, sizeof(m_szVersion) - 1);
    LogMessage(LOG_POS, "Game version is %s", m_szVersion);

    TraceStep("Random");
    // One clock value seeds the interface, game and global generators. The particle seed is the
    // interface generator's first draw, and the game generator's first draw is thrown away, so its
    // users start at the second.
    const uint32_t seed = static_cast<uint32_t>(Common::GetTimeMs());
    m_kInterfaceRandom.Seed(seed);
    // The particles draw on the render thread from a generator of their own.
    ZorRenderer::ParticleRandom::Seed(m_kInterfaceRandom.Rand32());
    m_kGameRandom.Seed(seed);
    m_kGameRandom.Rand32();
    Common::SeedGlobalRandom(seed);

    TraceStep("Lua");
    m_pLuaManager = luaManager;
    if (m_pLuaManager)
    {
        // The generator is set before Lua starts, so scripts have it from their first call.
        // CallPreInit runs before the data sheets, renderer and actors are created and cannot rely
        // on them.
        m_pLuaManager->SetRandom(&m_kGameRandom);
        m_pLuaManager->StartLua();
        m_pLuaManager->CallPreInit();
    }
    TraceStep("SaveManager");
    m_pSaveManager = std::make_unique<CSaveManager>();
    m_pSaveManager->RecoverSlots();
    TraceStep("ClassFactories");
    RegisterGameFactories();
    TraceStep("CommandLine");
    ParseCommandLine();
    TraceStep("LanguageContext");
    m_pLanguageContext = std::make_unique<LanguageContext>();
    m_pLanguageContext->Init(config.m_szLanguage);
    TraceStep("DataSheets");
    // The sheets receive the language context's raw pointer, so the context is made first and
    // released after them.
    m_pDataSheets = std::make_unique<DataSheetManager>();
    m_pDataSheets->Init(m_pLanguageContext.get());

    TraceStep("Renderer");
    m_pRenderer = std::make_unique<Gfx::CRenderer>();
    if (!m_pRenderer->Init(width, height, fullScreen, verticalSync))
        return false;
    TraceStep("WindowHandle");
    ZorRenderer::RenderThread* renderThread = m_pRenderer->GetRenderThread();
    // The queue and the controls both take the render window below, so the handle has to exist by
    // then.
    renderThread->WaitForWindowHandle();
    // Only the game's own queue type needs the window; another queue is still passed to the render
    // thread.
    if (auto* gameQueue = dynamic_cast<CGameMessageQueue*>(queue))
        gameQueue->SetRenderWindow(&renderThread->GetWindow());
    if (queue)
        renderThread->SetMessageQueue(queue);
    TraceStep("Clock");
    // The first Frame subtracts this reading, so it must be taken before the frame loop starts.
    m_uLastClock = ReadClock();
    for (float& factor : m_afSpeedFactors)
        factor = 1.0f;

    TraceStep("InputWindow");
    if (!CreateInputWindow())
        return false;
    TraceStep("GameControls");
    m_pGameControls = std::make_unique<CGameControls>();
    if (!m_pGameControls->Init(width, height, 0, &renderThread->GetWindow(), m_pInputWindow))
        return false;
    TraceStep("CommandManager");
    // Going through the setter attaches the step, speed, notice and name callbacks, which a direct
    // assignment would miss.
    SetCommandManager(std::make_unique<CNetCommandManager>());
    m_pCommandManager->SetSession(std::make_unique<CNetSessionZorNet>());
    m_pCommandManager->ResetTurnState();
    TraceStep("ReplayManager");
    m_pReplayManager = std::make_unique<CReplayManager>();
    m_pReplayManager->WriteReadMe();
    m_pReplayManager->PurgeOldReplays();
    TraceStep("GuiSystem");
    ZorGui::System* gui = CreateGuiSystem(m_pRenderer->GetRenderContext(), renderThread);
    gui->SetDataPath("gui/textures");
    gui->GetScreen().SetSize(width, height);
    TraceStep("Sound");
    // The sound object is given this world's pointer, so the world comes first.
    m_pSoundWorld = std::make_unique<CGameSoundWorld>(*this);
    m_pSound = std::make_unique<CGameSound>(Audio::OutputFactory{}, m_pSoundWorld.get());
    m_pSound->Init(config, m_pDataSheets.get());
    TraceStep("Localization");
    // A failed load only skips the title line; start-up continues.
    if (LoadLocalization(CSteamAPI::GetInstance().GetLanguageCode(), m_kTexts, gui->GetStringTable(),
                         nullptr))
        LogMessage(LOG_POS, "Game title is %s", gui->GetStringTable().GetText("menu:title"));
    TraceStep("CursorRequest");
    m_pCursorRequest = std::make_unique<CursorRequest>();
    m_pCursorRequest->m_pRenderThread = renderThread;

    TraceStep("Actors");
    m_pGameActor = std::make_unique<CActorGame>();
    // The network manager and level services are handed over before Init, so the actor has them
    // while it initialises. The driver hooks follow once it is ready.
    m_pGameActor->SetNetManager(m_pCommandManager.get());
    m_pGameActor->SetLevelServices(&m_kLevelServices);
    m_pGameActor->Init();
    m_pGameActor->HookDriver(m_pCommandManager->GetHooks());
    // The replay driver takes references to the actor and the command manager, so both must exist
    // now and outlive it.
    m_pReplayDriver = std::make_unique<CGameReplayDriver>(*m_pGameActor, *m_pCommandManager);
    m_pReplayDriver->Connect(*m_pReplayManager);
    m_pGuiActor = std::make_unique<CActorGui>();
    m_pGuiActor->SetGameControls(m_pGameControls.get());
    m_pGuiActor->Init();
    TraceStep("World");
    m_pWorld = std::make_unique<Gfx::CWorld>();
    m_pWorld->Init();
    m_pMainCamera = std::make_unique<Gfx::CCamera>(m_pRenderer.get());
    m_pRenderer->CreateRenderContexts();
    TraceStep("NoticeBoard");
    m_pNoticeBoard = std::make_unique<CNoticeBoard>();
    TraceStep("IntroScreen");
    m_pGuiActor->ChangeState(new CStateGuiMenuIntro());
    TraceStep("JoinLobby");
    // The request was parsed early but is carried out only here, with the actors and the GUI in
    // place. The join is tried only if the switch to the main menu left the game actor with a
    // state.
    if (m_bJoinLobbyRequest)
    {
        SwitchToMainMenu(*m_pGameActor);
        if (m_pGameActor->GetCurrentState())
            JoinLobbyById(m_uLobbyId);
    }
    TraceStep("Resolutions");
    config.BuildResolutionList();
    TraceStep("Initialized");
    LogMessage(LOG_POS, "Game successfully initialized");
    return true;
}

// Runs one frame and returns false once an exit code other than 0 is set. That test comes last, so
// the frame in which the code is set still runs to its end.
bool CGame::Frame()
{
    const uint64_t now = ReadClock();
    const uint64_t elapsed = now - m_uLastClock;
    m_fRawFrameMs = static_cast<float>(elapsed);
    const float scaledMs = static_cast<float>(elapsed) * GetSpeedFactor();
    m_uLastClock = now;

    // With 16 ms elapsed and a speed factor of 0.5, scaledMs is 8: the effect clock gains 8000
    // microseconds and the game time 0.008 seconds. Fractions of a microsecond are cut off.
    m_uScaledTimeUs += static_cast<uint64_t>(scaledMs * 1000.0f);
    m_fGameTime += scaledMs * 0.001f;
    if (m_pWorld)
        m_pWorld->SetTime(m_fGameTime);
    CSteamAPI::GetInstance().RunCallbacks();
    // A replay hands its turns to the driver before the driver's own messages arrive.
    if (m_pReplayManager)
        m_pReplayManager->UpdatePlayback();
    if (m_pCommandManager)
        m_pCommandManager->Update(scaledMs);
    if (m_pMainCamera)
        m_pMainCamera->UpdatePositionVisitor();
    if (m_pGameControls)
        m_pGameControls->Update(scaledMs);
    // Submit leaves the request unsent while the texture is not ready, so it is tried again each
    // frame until it goes through.
    if (m_pCursorRequest && !m_pCursorRequest->m_bSent)
        m_pCursorRequest->Submit();
    if (m_pGameActor)
        m_pGameActor->Update(&scaledMs);
    if (m_pGuiActor)
    {
        m_pGuiActor->Update(&scaledMs);
        // The fade and the sound get unscaled time, so they keep moving when a speed factor of 0
        // halts the game.
        m_pGuiActor->UpdateFade(m_fRawFrameMs);
    }
    if (m_pSound)
        m_pSound->Update(m_fRawFrameMs);
    Gfx::UpdateLoadingObjects();
    // The frame steps the animations; without a renderer they are stepped here.
    if (m_pRenderer)
        m_pRenderer->Render(scaledMs, m_fRawFrameMs);
    else
        ZorRenderer::SkeletonAnimSet::StepAll(scaledMs, m_fRawFrameMs);
    if (m_iExitCode == 0)
        return true;
    // Lua is closed here and not in Shutdown. Init was handed this manager as a plain pointer, so
    // it is closed but not deleted.
    if (m_pLuaManager)
        m_pLuaManager->Close();
    return false;
}

// Takes the parts down in an order that keeps what they were handed alive while they use it. The
// null tests let it run after an Init that stopped halfway.
void CGame::Shutdown()
{
    TraceStep("HavokMemory");
    LogMessage(LOG_POS, "Havok Memory still in use: %d B",
               static_cast<int>(m_kAnimationMemory.GetBytesInUse()));
    TraceStep("CursorRequest");
    m_pCursorRequest.reset();
    TraceStep("PopStates");
    // States are popped while the sound, save manager and actors still exist, GUI states before
    // game states, so their exit code can still use those parts.
    if (m_pGuiActor)
        while (m_pGuiActor->GetCurrentState())
            m_pGuiActor->PopState();
    if (m_pGameActor)
        while (m_pGameActor->GetCurrentState())
            m_pGameActor->PopState();
    TraceStep("Sound");
    // The sound was initialised with the data sheets, so it ends well before they are released.
    if (m_pSound)
        m_pSound->Shutdown();
    m_pSound.reset();
    TraceStep("SaveManager");
    m_pSaveManager.reset();
    TraceStep("Actors");
    // The driver is disconnected while the replay manager is alive, then released before the actor
    // and command manager it refers to.
    if (m_pReplayDriver && m_pReplayManager)
        m_pReplayDriver->Disconnect(*m_pReplayManager);
    m_pReplayDriver.reset();
    if (m_pGuiActor)
        m_pGuiActor->Shutdown();
    m_pGuiActor.reset();
    if (m_pGameActor)
        m_pGameActor->Shutdown();
    m_pGameActor.reset();
    TraceStep("World");
    m_pWorld.reset();
    // The camera was built on the renderer's pointer and the GUI system on its context and thread,
    // so both go before the renderer.
    m_pMainCamera.reset();
    TraceStep("GuiSystem");
    DeleteGuiSystem();
    m_kTexts = CLocalizedTexts();
    TraceStep("CommandManager");
    // The state is cleared only now, after the game actor that was given this manager has been
    // released.
    if (m_pCommandManager)
        m_pCommandManager->ClearState();
    m_pCommandManager.reset();
    TraceStep("Renderer");
    if (m_pRenderer)
        m_pRenderer->Shutdown();
    m_pRenderer.reset();
    TraceStep("DataSheets");
    m_pDataSheets.reset();
    m_pLanguageContext.reset();
    TraceStep("GameControls");
    // The controls were given the input window, so they go before it. Messages that still arrive
    // find no controls, and InputCatcherWndProc answers 0.
    m_pGameControls.reset();
    DestroyInputWindow();
    m_pReplayManager.reset();
    m_pNoticeBoard.reset();
    TraceStep("Steam");
    CSteamAPI::GetInstance().Shutdown();
    TraceStep("Log");
    // The log closes last, so the steps above can still write to it.
    Common::CLogger::GetInstance().CloseFile();
}

// Only the first call builds and initialises the system. Later calls return the same one and
// ignore their arguments until DeleteGuiSystem has run.
ZorGui::System* CreateGuiSystem(void* renderContext, ZorRenderer::RenderThread* renderThread)
{
    if (!s_pGuiSystem)
    {
        s_pGuiSystem = new ZorGui::System(renderContext, renderThread);
        s_pGuiSystem->Init();
    }
    return s_pGuiSystem;
}

void DeleteGuiSystem()
{
    delete s_pGuiSystem;
    // Clearing the pointer lets a later CreateGuiSystem build a new system instead of returning
    // the deleted one.
    s_pGuiSystem = nullptr;
}

void SwitchToMainMenu(CStateMachine& machine)
{
    machine.ChangeState(new CStateGameMenus());
}

void HavokErrorReport(const char* text)
{
    // The text goes in as an argument, not as the format, so percent signs in it are printed as
    // they are; null prints as an empty line.
    LogMessage(LOG_POS, "%s", text ? text : "");
}

bool CrashDumpWritten(const char*, const char*, void*, void*, void*, bool succeeded)
{
    if (succeeded)
    {
        static const char kMessage[] = "Fatal Error: Unhandled exception. A crash dump has been generated.\n";
        // The process is in a crashed state, so the message goes out by a plain write, without
        // stdio buffers or allocation. The length leaves out the terminating zero.
        const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
        (void)written;
    }
    // The result is passed back unchanged, so the caller still learns whether the dump was
    // written.
    return succeeded;
}

// Receives the input window's messages, handles activation changes of the render window and passes
// messages on to the input.
intptr_t InputCatcherWndProc(Platform::CMessageWindow*, const Platform::WindowMessage& message)
{
    CGame& game = CGame::GetInstance();
    CGameControls* controls = game.GetGameControls();
    // There are no controls before Init creates them or after Shutdown releases them.
    if (!controls)
        return 0;
    if (message.message == CGame::kWmActivationNotice)
    {
        CActorController* controller = game.GetGameActor() ? game.GetGameActor()->GetController() : nullptr;
        // wParam packs two 16-bit values: 0x00010002 gives state 2 and minimized 1.
        const int state = Platform::LowWord(static_cast<intptr_t>(message.wParam));
        const int minimized = Platform::HighWord(static_cast<intptr_t>(message.wParam));
        const void* window = reinterpret_cast<const void*>(message.lParam);
        const void* renderWindow =
            game.GetRenderer() ? game.GetRenderer()->GetRenderThread()->GetWindow().GetHandle() : nullptr;
        // lParam names the window concerned. A notice about another window ends here and does not
        // reach the input.
        if (window != renderWindow)
            return 0;
        if (state != Platform::kWaInactive)
        {
            LogMessage(LOG_POS, "Window Activated by mouse click = %d, minimized = %d, (from window %p)",
                       state == Platform::kWaClickActive ? 1 : 0, minimized, window);
            if (controller)
                controller->SetInactive(false);
            // The input is reset on activation, so state from before the window lost focus does
            // not carry over.
            controls->GetInput().Reset();
        }
        else
        {
            LogMessage(LOG_POS, "Window Deactivated minimized = %d, (from window %p)", minimized, window);
            if (controller)
                controller->DropPendingInput();
        }
    }
    // A message no controller takes gets the default answer, which is 0 as well.
    controls->GetInput().HandleMessage(message);
    return 0;
}
} // namespace Gnar
