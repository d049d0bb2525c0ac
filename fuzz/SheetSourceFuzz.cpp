// Fuzz target: the sheet tool's parsers. The input is read as sheet sources (then built into
// databases, whose contents dump back to sources) and as the raw text of a database (then
// written and dumped again, which must give the same text).
#include "fuzz/SampleDatabases.h"
#include "tools/sheets/RawDatabaseText.h"
#include "tools/sheets/SourceText.h"

namespace
{
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    for (const std::string& path : Fuzz::SampleSheetSources())
        seeds.Add(std::filesystem::path(path).filename().string(), Fuzz::ReadFile(path));
    SheetTool::BuiltDatabases built = Fuzz::BuildSampleDatabases();
    seeds.Add("Default_toc.txt", SheetTool::DumpRawDatabase(*built.tableOfContents));
    seeds.Add("Default.txt", SheetTool::DumpRawDatabase(*built.contents));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<SheetTool::SourceSheet> sheets;
    SheetTool::CSourceParser parser(text, "fuzz.sheets");
    if (parser.ParseSheets(sheets))
    {
        SheetTool::BuiltDatabases built = SheetTool::BuildSheetDatabases("datasheet/Fuzz", sheets);
        if (built.errors.empty() && built.contents)
        {
            std::string dumped, error;
            SheetTool::DumpSheets(*built.contents, dumped, error);
        }
    }

    std::string error;
    std::unique_ptr<SheetTool::DataFile> file = SheetTool::ParseRawDatabase(text, "fuzz.db", error);
    if (!file)
        return 0;
    const std::string dumped = SheetTool::DumpRawDatabase(*file);
    std::unique_ptr<SheetTool::DataFile> again = SheetTool::ParseRawDatabase(dumped, "fuzz.db", error);
    Check(again && SheetTool::DumpRawDatabase(*again) == dumped);
    SheetTool::WriteDatabase(*file);
    return 0;
}
