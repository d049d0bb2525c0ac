// Seeds shared by the database targets: the sample data's sheet databases, built from
// data/datasheet/*.sheets by the sheet tool's own builder.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/System/FileSystem/DataProviderLocal.h"
#include "fuzz/FuzzSupport.h"
#include "tools/sheets/DatabaseBuilder.h"
#include "tools/sheets/SheetDatabases.h"

namespace Fuzz
{
// The paths of the sample sheet sources, in name order.
inline std::vector<std::string> SampleSheetSources()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(SourceFolder() + "/data/datasheet"))
        if (entry.path().extension() == ".sheets")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The table of contents and the content database of the sample sheets; aborts when the
// sources do not build (the seeds would be worthless).
inline SheetTool::BuiltDatabases BuildSampleDatabases()
{
    std::vector<SheetTool::SourceSheet> sheets;
    std::string error;
    if (!SheetTool::ParseSheetFiles(SampleSheetSources(), sheets, error))
        std::abort();
    SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Default", sheets);
    if (!built.errors.empty() || !built.tableOfContents || !built.contents)
        std::abort();
    return built;
}

inline std::string DatabaseBytes(SheetTool::DataFile& file)
{
    const std::vector<uint8_t> bytes = SheetTool::WriteDatabase(file);
    return std::string(bytes.begin(), bytes.end());
}

// The sample databases written where the game looks for them below the folder, which becomes
// the data folder.
inline void WriteSampleDatabases(const CScratchFolder& folder)
{
    SheetTool::BuiltDatabases built = BuildSampleDatabases();
    WriteFile(folder / "datasheet/Default_toc.db", DatabaseBytes(*built.tableOfContents));
    WriteFile(folder / "datasheet/Default.db", DatabaseBytes(*built.contents));
    Common::GetDataProvider().SetDataFolder(folder.Path().c_str());
}
} // namespace Fuzz
