// Fuzz target: the sheet manager and the record reader. The input is two pieces, a table of
// contents and its content database, written as "datasheet/Default_toc.db" and
// "datasheet/Default.db" into a scratch data folder; every sheet the contents name is then
// read as the class its record gives (references, tables and sub-records included) and as
// one other class, and the scenario sheets are collected.
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Database/CellRef.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassRegistry.h"
#include "fuzz/SampleDatabases.h"
#include "tools/sheets/SourceText.h"

using namespace Gnar;

namespace
{
std::string Pair(SheetTool::BuiltDatabases& built)
{
    return Fuzz::CPieces::Join(
        {Fuzz::DatabaseBytes(*built.tableOfContents), Fuzz::DatabaseBytes(*built.contents)});
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    SheetTool::BuiltDatabases sample = Fuzz::BuildSampleDatabases();
    seeds.Add("sample", Pair(sample));
    // Sheets that refer to each other: a cycle and a chain.
    std::string source = R"(
        sheet "knight.character" Character { Name "knight" Weapons [ "sword.weapon" "axe.weapon" ] }
        sheet "sword.weapon" Weapon { Name "sword" Characters [ "knight.character" ] }
        sheet "axe.weapon" Weapon { Name "axe" Characters [ "knight.character" "c0.character" ] }
    )";
    for (int i = 0; i < 8; ++i)
    {
        const std::string n = std::to_string(i), next = std::to_string(i + 1);
        source += "sheet \"c" + n + ".character\" Character { Name \"c" + n + "\" Weapons [ \"w" + n +
                  ".weapon\" ] }\n";
        source += "sheet \"w" + n + ".weapon\" Weapon { Name \"w" + n + "\" Characters [ \"c" + next +
                  ".character\" ] }\n";
    }
    std::vector<SheetTool::SourceSheet> sheets;
    SheetTool::CSourceParser parser(source, "linked.sheets");
    if (!parser.ParseSheets(sheets))
        std::abort();
    SheetTool::BuiltDatabases linked = SheetTool::BuildSheetDatabases("datasheet/Default", sheets);
    if (!linked.errors.empty())
        std::abort();
    seeds.Add("linked", Pair(linked));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

// The class id a sheet's record starts with, 0 when it has none.
int32_t StoredClassId(const DataSheetManager& manager, int32_t sheetId)
{
    const DataSheetSerializer::DataFile* file = manager.GetRegistry()->Get(sheetId >> 24);
    const DataSheetSerializer::Table* contents = file ? file->FindTable("Contents") : nullptr;
    if (!contents)
        return 0;
    const uint8_t* start = nullptr;
    int32_t size = 0;
    if (!CellRef(contents, (sheetId & 0xFFFFFF) - 1, contents->FindColumn("DataStream"))
             .ReadBlob(start, size) ||
        size < 4)
        return 0;
    return int32_t(uint32_t(start[0]) | uint32_t(start[1]) << 8 | uint32_t(start[2]) << 16 |
                   uint32_t(start[3]) << 24);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Fuzz::CScratchFolder s_folder("sheets");
    Fuzz::CPieces pieces(data, size);
    std::string_view toc, contents;
    if (!pieces.Next(toc))
        return 0;
    pieces.Next(contents);
    Fuzz::WriteFile(s_folder / "datasheet/Default_toc.db", toc);
    Fuzz::WriteFile(s_folder / "datasheet/Default.db", contents);
    Common::GetDataProvider().SetDataFolder(s_folder.Path().c_str());

    LanguageContext language;
    language.Init("en");
    DataSheetManager manager;
    manager.Init(&language);
    manager.LoadDatabase("datasheet/Default.db");
    const std::vector<SheetClassInfo>& classes = RegisteredSheetClasses();
    for (const auto& [name, id] : manager.GetSheetIds())
    {
        const int32_t classId = StoredClassId(manager, id);
        if (FindSheetClass(classId))
            manager.GetSheetOfClass(name.c_str(), classId);
        manager.GetSheetOfClass(name.c_str(), classes[size_t(id) % classes.size()].id);
    }
    Common::TArray<CDataSheet_Scenario*> scenarios;
    manager.CollectScenarioSheets(scenarios);
    return 0;
}
