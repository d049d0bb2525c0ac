// A fixture for game-world tests: the sample sheet databases in a temporary data folder, a test
// host on them and a world made with that host, set up from "SmallDungeon.scenario".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Session/SessionTestHost.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "tools/sheets/SheetDatabases.h"

namespace SessionTest
{
class CSessionTest : public ::testing::Test
{
protected:
    static constexpr const char* kScenario = "SmallDungeon.scenario";

    CSessionTest()
    {
        SheetTest::WriteSampleDatabases(m_folder);
        m_manager.Init(&m_language);
        m_host.m_pSheets = &m_manager;
        m_pSession = std::make_unique<Gnar::CActorSession>(m_host);
        m_host.Attach(*m_pSession);
    }

    const Gnar::CDataSheet_Scenario* Scenario()
    {
        return Gnar::GetSheet<Gnar::CDataSheet_Scenario>(&m_manager, kScenario);
    }
    // Init from the sample scenario; the log starts empty after it.
    void InitWorld()
    {
        ASSERT_NE(Scenario(), nullptr);
        m_pSession->Init(Scenario(), 1, false);
        m_host.m_log.clear();
        m_host.m_kScripts.clear();
        m_host.m_kStats.clear();
        m_host.m_hud = Gnar::CScenarioHud();
    }
    Gnar::CActorSession& World() { return *m_pSession; }
    // Starts a script host of the test's own on an empty start script in the user folder and
    // gives it to the world's host.
    void StartScripts(Gnar::CLuaManager& scripts, const TestSupport::CTempFolder& user)
    {
        TestSupport::WriteFile(user / "Lua/Init.lua", "function PreInit()\nend");
        ASSERT_TRUE(scripts.StartLua(user.Path().c_str()));
        m_host.SetScripts(&scripts);
    }

    SheetTest::CWorkFolder m_folder;
    Gnar::LanguageContext m_language;
    Gnar::DataSheetManager m_manager;
    Common::CLogCapture m_log;
    Common::CAssertCapture m_asserts;
    CTestHost m_host;
    std::unique_ptr<Gnar::CActorSession> m_pSession;
};
} // namespace SessionTest
