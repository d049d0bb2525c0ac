// A world read from a save, as a fresh program reads it: a test host, and a script host of its
// own on the scripts of the data folder and the host's generator, as a peer's is.
#pragma once

#include <memory>
#include <string>

#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/Session/SessionTestHost.h"
#include "Support/TempFolder.h"

namespace GameTest
{
using namespace Gnar;

struct SFreshWorld
{
    explicit SFreshWorld(DataSheetManager& sheets)
    {
        TestSupport::WriteFile(user / "Lua/Init.lua", "function PreInit()\nend");
        lua.SetRandom(&host.GetRandom());
        host.SetScripts(&lua);
        host.m_pSheets = &sheets;
        lua.StartLua(user.Path().c_str());
        lua.CallPreInit();
        world = std::make_unique<CActorSession>(host);
        CLuaManager::SetCurrent(outer);
    }
    ~SFreshWorld()
    {
        CLuaManager::CScopedCurrent current(&lua);
        world.reset();
    }
    SFreshWorld(const SFreshWorld&) = delete;
    SFreshWorld& operator=(const SFreshWorld&) = delete;

    // Reads the save manager's slot into the world as a program started on it does (the caller
    // makes the script host current); true when the game and its world were read.
    bool ReadSlot(CSaveManager& saves)
    {
        bool read = false;
        CSaveManager::SGameLinks& links = saves.GetGameLinks();
        links.m_fnLoadScripts = [this](const std::string& bytes)
        { return lua.Load(static_cast<int32_t>(bytes.size()), bytes.data()); };
        links.m_fnStartGame = [&](const SaveHeader&, const CDataSheet_Scenario& scenario)
        {
            host.m_bLoadingSave = true;
            host.m_fnReadSave = [&](CActorSession& session) { read = saves.LoadSession(session); };
            world->Init(&scenario, 1, false);
            host.m_bLoadingSave = false;
            return true;
        };
        const bool loaded = saves.Load();
        links.m_fnStartGame = nullptr;
        host.m_fnReadSave = nullptr;
        return loaded && read;
    }

    // One simulation step as a peer runs it: the script timers, then the world.
    NetSyncCrcs Step()
    {
        CLuaManager::CScopedCurrent current(&lua);
        host.m_sums.Clear();
        lua.TickCountdowns();
        world->Step(50.0f);
        return host.m_sums;
    }

    // The script host becomes the current one when it is made: the one before is again.
    CLuaManager* outer = CLuaManager::GetInstance();
    SessionTest::CTestHost host{5};
    TestSupport::CTempFolder user{"fresh"};
    CLuaManager lua;
    std::unique_ptr<CActorSession> world;
};

} // namespace GameTest
