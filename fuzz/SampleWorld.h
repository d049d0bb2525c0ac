// A world of the sample scenario for targets that read into one: the sample sheets and the
// built sample levels in a scratch data folder (made once per process), and per world its own
// host and level.
#pragma once

#include <filesystem>
#include <memory>

#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Level/Level.h"
#include "fuzz/SampleDatabases.h"
#include "tests/Src/Session/SessionTestHost.h"

namespace Fuzz
{
constexpr const char* kSampleScenario = "SmallDungeon.scenario";

struct SSampleData
{
    SSampleData() : folder("sampleworld")
    {
        WriteSampleDatabases(folder);
        for (const char* name : {"levels", "rooms", "traps", "props", "lights"})
            std::filesystem::copy(BinaryFolder() + "/data/" + name, folder / name,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        language.Init("en");
        manager.Init(&language);
    }
    CScratchFolder folder;
    Gnar::LanguageContext language;
    Gnar::DataSheetManager manager;
};

inline SSampleData& SampleData()
{
    static SSampleData s_data;
    return s_data;
}

// The world is the level's current one while it lives; Init places the sample scenario (a
// save to read is set on the host first).
struct SSampleWorld
{
    SSampleWorld()
    {
        host.m_pSheets = &SampleData().manager;
        host.m_pLevel = &level;
        Gnar::CLevel::SetCurrent(&level);
        world = std::make_unique<Gnar::CActorSession>(host);
    }
    ~SSampleWorld()
    {
        world.reset();
        Gnar::CLevel::SetCurrent(nullptr);
    }
    SSampleWorld(const SSampleWorld&) = delete;
    SSampleWorld& operator=(const SSampleWorld&) = delete;

    bool Init()
    {
        return world->Init(Gnar::GetSheet<Gnar::CDataSheet_Scenario>(host.m_pSheets, kSampleScenario), 1,
                           false);
    }

    SessionTest::CTestHost host;
    Gnar::CLevel level;
    std::unique_ptr<Gnar::CActorSession> world;
};
} // namespace Fuzz
