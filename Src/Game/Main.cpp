// The program entry: configuration, crash handler, application object and Lua manager, the
// main loop that pumps messages and runs frames, the shut-down and the restart.
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Crash/CrashHandler.h"
#include "Platform/Window/MessageWindow.h"
#include "Src/Config/Config.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameMessageQueue.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetLogBridge.h"

namespace
{
void OnQuitSignal(int)
{
    Gnar::CGame::QuitFlag().store(true);
}

void InstallQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Runs frames while no message waits; the exit code of the loop.
int RunMainLoop(Gnar::CGame& game)
{
    std::atomic<bool>& quit = Gnar::CGame::QuitFlag();
    while (!quit.load())
    {
        if (game.m_bRestartRequest)
            break;
        Platform::WindowMessage message;
        if (Platform::CMessageWindow::Peek(message))
        {
            if (message.message == Platform::kWmQuit)
            {
                quit = true;
                break;
            }
            Platform::CMessageWindow::Dispatch(message);
            continue;
        }
        if (!game.Frame())
        {
            quit = true;
            return game.m_iExitCode;
        }
    }
    return 1;
}

void Restart()
{
    const std::vector<std::string> words = Gnar::CGame::BuildRestartArguments();
    std::vector<char*> arguments;
    for (const std::string& word : words)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
}
} // namespace

int main(int argc, char** argv)
{
    Gnar::CConfig& config = Gnar::CConfig::GetInstance();
    Platform::CCrashHandler::Install(config.m_szUserFolder, &Gnar::CrashDumpWritten);
    InstallQuitSignals();
    // The network library's lines go to the game's log for the whole run.
    const Gnar::CNetLogBridge netLog;

    Gnar::CGameMessageQueue queue;
    Gnar::CGame& game = Gnar::CGame::GetInstance();
    game.SetCommandLine(std::vector<std::string>(argv, argv + argc));
    auto lua = std::make_unique<Gnar::CLuaManager>();

    if (!game.Init(config.m_iWidth, config.m_iHeight, &queue, config.m_bFullScreen, config.m_bVSync,
                   lua.get()))
        return 2;
    const int exitCode = RunMainLoop(game);
    game.Shutdown();
    lua.reset();
    Platform::CCrashHandler::Uninstall();
    if (game.m_bRestartRequest)
        Restart();
    return exitCode;
}
