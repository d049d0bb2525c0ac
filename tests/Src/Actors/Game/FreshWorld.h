// A game world read from a save, as a peer's would be: a test host with a script host of its own
// on the scripts of the data folder and the host's generator, standing on a level of its own
// when asked (its dungeons then load the sample levels of the data folder).
#pragma once

#include <memory>
#include <string>

#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Level/Level.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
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
    explicit SFreshWorld(Gnar::DataSheetManager& sheets, bool onLevel = false) : onLevel(onLevel)
    {
        TestSupport::WriteFile(user / "Lua/Init.lua", "function PreInit()\nend");
        lua.SetRandom(&host.GetRandom());
        host.SetScripts(&lua);
        host.m_pSheets = &sheets;
        if (onLevel)
            host.m_pLevel = &level;
        lua.StartLua(user.Path().c_str());
        lua.CallPreInit();
        world = std::make_unique<Gnar::CActorSession>(host);
        // The script functions reach this world, as a program's reach its own.
        context = std::make_unique<Gnar::CLuaBindingContext>(*world);
        context->Attach(&lua);
        Gnar::CLuaManager::SetCurrent(outer);
    }
    ~SFreshWorld()
    {
        Gnar::CLuaManager::CScopedCurrent current(&lua);
        CLevelScope scope(*this);
        world.reset();
        context.reset();
    }
    SFreshWorld(const SFreshWorld&) = delete;
    SFreshWorld& operator=(const SFreshWorld&) = delete;

    // The world's level is the current one while the world runs (its nodes find their tiles there).
    struct CLevelScope
    {
        explicit CLevelScope(SFreshWorld& fresh) : m_bOn(fresh.onLevel)
        {
            if (m_bOn)
                Gnar::CLevel::SetCurrent(&fresh.level);
        }
        ~CLevelScope()
        {
            if (m_bOn)
                Gnar::CLevel::SetCurrent(nullptr);
        }
        CLevelScope(const CLevelScope&) = delete;
        CLevelScope& operator=(const CLevelScope&) = delete;
        bool m_bOn;
    };

    // Reads the save manager's slot into the world as a program started on it does (the caller
    // makes the script host current); true when the game and its world were read.
    bool ReadSlot(CSaveManager& saves)
    {
        CLevelScope scope(*this);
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
    Gnar::NetSyncCrcs Step()
    {
        Gnar::CLuaManager::CScopedCurrent current(&lua);
        CLevelScope scope(*this);
        host.m_sums.Clear();
        lua.TickCountdowns();
        world->Step(50.0f);
        return host.m_sums;
    }

    // The world's frame update over the time, as a program's frames update it.
    void Frame(float ms)
    {
        Gnar::CLuaManager::CScopedCurrent current(&lua);
        CLevelScope scope(*this);
        world->Update(&ms);
    }

    // The script host becomes the current one when it is made: the one before is again.
    Gnar::CLuaManager* outer = Gnar::CLuaManager::GetInstance();
    bool onLevel;
    SessionTest::CTestHost host{5};
    TestSupport::CTempFolder user{"fresh"};
    Gnar::CLevel level;
    Gnar::CLuaManager lua;
    std::unique_ptr<Gnar::CActorSession> world;
    std::unique_ptr<Gnar::CLuaBindingContext> context;
};
} // namespace GameTest
