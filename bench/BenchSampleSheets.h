// The sample sheets of data/datasheet built into the databases of a temporary data folder, and
// a manager on them: what the benchmarks that make units from the sample sheets read.
#pragma once

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSessionHost.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "tools/sheets/SheetDatabases.h"

struct SBenchSampleSheets
{
    explicit SBenchSampleSheets(const std::string& name)
    {
        folder = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::directory_iterator(VORLUND_SOURCE_DIR "/data/datasheet"))
            if (entry.path().extension() == ".sheets")
                paths.push_back(entry.path().string());
        std::sort(paths.begin(), paths.end());
        std::vector<SheetTool::SourceSheet> sources;
        std::string error;
        if (!SheetTool::ParseSheetFiles(paths, sources, error))
            return;
        SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Default", sources);
        for (SheetTool::DataFile* file : {built.tableOfContents.get(), built.contents.get()})
            SheetTool::SaveBytes((folder / file->name).string(), SheetTool::WriteDatabase(*file));
        Common::GetDataProvider().SetDataFolder(folder.string().c_str());
        manager.Init(&language);
    }
    ~SBenchSampleSheets() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    Gnar::LanguageContext language;
    Gnar::DataSheetManager manager;
};

// The bench host with the sample sheets, built once per benchmark program in a temporary folder
// named after it.
class CSheetBenchHost : public CBenchSessionHost
{
public:
    using CBenchSessionHost::CBenchSessionHost;
    Gnar::DataSheetManager* GetSheets() override
    {
        static SBenchSampleSheets s_sheets(std::string("vorlund_") + program_invocation_short_name);
        return &s_sheets.manager;
    }
};
