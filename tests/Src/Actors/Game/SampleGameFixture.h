// A test on the sample game's data: the sample databases and the compiled sample scripts (and,
// when the test asks, the sample levels) in a work folder of its own, the sheets read from it,
// and the log and every failed check captured while the test runs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Game/GamePeers.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

namespace GameTest
{
class CSampleGameFixture : public ::testing::Test
{
protected:
    // Whether the work folder also holds the sample levels, rooms, traps, props and lights.
    enum class ELevels
    {
        None,
        Sample
    };

    explicit CSampleGameFixture(ELevels levels = ELevels::None)
    {
        SheetTest::WriteSampleDatabases(m_folder);
        CopySampleScripts(m_folder);
        if (levels == ELevels::Sample)
            DungeonTest::CopySampleLevels(m_folder);
        m_manager.Init(&m_language);
    }

    // How many lines of the log hold the text.
    size_t Lines(const std::string& text) const { return m_log.CountContaining(text); }

    SheetTest::CWorkFolder m_folder;
    LanguageContext m_language;
    DataSheetManager m_manager;
    Common::CLogCapture m_log;
    Common::CAssertCapture m_asserts;
};
} // namespace GameTest
