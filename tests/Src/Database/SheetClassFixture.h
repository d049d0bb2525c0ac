// A fixture for the tests of sheet classes: writes a set of records as the default databases
// of a temporary data folder and looks sheets up through a manager started on them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetTestFolder.h"
#include "Support/LogCapture.h"
#include "tools/sheets/SheetDatabases.h"

namespace SheetTest
{
// The sample sheet sources of the data folder, by name.
inline std::vector<std::string> SampleSheetSources()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(VORLUND_SOURCE_DIR "/data/datasheet"))
        if (entry.path().extension() == ".sheets")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Builds the sample sheets into the default databases of the folder.
inline void WriteSampleDatabases(CWorkFolder& folder)
{
    std::vector<SheetTool::SourceSheet> sources;
    std::string error;
    ASSERT_TRUE(SheetTool::ParseSheetFiles(SampleSheetSources(), sources, error)) << error;
    SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Default", sources);
    folder.Write(*built.tableOfContents);
    folder.Write(*built.contents);
}

class CSheetClassTest : public ::testing::Test
{
protected:
    // Writes the databases of these sheets and starts the manager on them.
    void Load(const std::vector<SheetTool::SheetRecord>& sheets)
    {
        WriteDefaultDatabases(m_folder, sheets);
        m_manager.Init(&m_language);
    }

    template <typename T> T* Get(const char* name) { return Gnar::GetSheet<T>(&m_manager, name); }
    // What a reference of class classId to name resolves to: null for no sheet of that class.
    Gnar::CDataSheet* Resolve(const char* name, int32_t classId)
    {
        return m_manager.GetSheetOfClass(name, classId);
    }

    // Runs each check with the sheet it looks at in the failure trace.
    using Checks = std::vector<std::pair<const char*, std::function<void()>>>;
    static void RunChecks(const Checks& checks)
    {
        for (const auto& [sheet, check] : checks)
        {
            SCOPED_TRACE(sheet);
            check();
        }
    }

    CWorkFolder m_folder;
    Gnar::LanguageContext m_language;
    Gnar::DataSheetManager m_manager;
    Common::CLogCapture m_log;
};
} // namespace SheetTest
