// A game world whose dungeons load the built sample levels: the session fixture with a level
// loader on the sample level, room and trap files in its data folder.
#pragma once

#include <filesystem>
#include <string>

#include "Src/Level/Level.h"
#include "Src/Session/SessionFixture.h"

namespace DungeonTest
{
// The built sample level, room, trap, prop and light files, into the data folder.
inline void CopySampleLevels(const SheetTest::CWorkFolder& folder)
{
    for (const char* name : {"levels", "rooms", "traps", "props", "lights"})
        std::filesystem::copy(std::string(VORLUND_BINARY_DIR) + "/data/" + name, folder.DataPath(name),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
}

class CDungeonLevelTest : public SessionTest::CSessionTest
{
protected:
    CDungeonLevelTest()
    {
        CopySampleLevels(m_folder);
        m_host.m_pLevel = &m_level;
        Gnar::CLevel::SetCurrent(&m_level);
    }
    ~CDungeonLevelTest() override
    {
        m_pSession.reset();
        Gnar::CLevel::SetCurrent(nullptr);
    }

    Gnar::CLevel m_level;
};
} // namespace DungeonTest
