// links: Src SheetTool
// Loading a table of contents of 5,000 sheets, and first and cached lookups by name, beside a
// plain ordered-map search of the same names.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "Common/Logger.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Database/DataSheetWriteSerializer.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/Sheets/DataSheet_TreasureLevel.h"
#include "tools/sheets/DatabaseBuilder.h"

namespace
{
// Writes a table of contents and a contents database to a temporary folder, points the shared data
// provider at it, and times a sheet manager over those files. Data() builds this sample on its
// first call, so a benchmark has to call it before it sets up a manager. The benchmarks differ in
// what they keep off the clock: the sample alone, the manager's set-up as well, or a whole warming
// pass over the names.
constexpr int kSheets = 5000;

struct SampleData
{
    std::vector<std::string> names;
    std::filesystem::path folder;

    SampleData()
    {
        // The process id keeps two runs at the same time from writing to, or deleting, each
        // other's folder.
        folder = std::filesystem::temp_directory_path() / ("vorlund_sheet_bench_" + std::to_string(getpid()));
        std::vector<SheetTool::SheetRecord> records;
        for (int i = 0; i < kSheets; ++i)
        {
            // 7919 shares no factor with 5000, so the remainders take each value from 0 to 4999
            // once, in mixed order: i = 1 gives step_2919 and i = 2 gives step_838. With a common
            // factor, several records would get the same name.
            names.push_back("step_" + std::to_string(i * 7919 % kSheets) + ".treasure");
            Gnar::DataSheetWriteSerializer record;
            record.WriteInt(Gnar::SheetClass_TreasureLevel);
            record.WriteInt(i);
            record.WriteInt(i % 4);
            records.push_back({names.back(), record.Bytes()});
        }
        auto toc = SheetTool::BuildTableOfContents("datasheet/Default_toc.db", names, "bench", {});
        auto content = SheetTool::BuildContents("datasheet/Default.db", records);
        SheetTool::SaveBytes((folder / "datasheet/Default_toc.db").string(), SheetTool::WriteDatabase(*toc));
        SheetTool::SaveBytes((folder / "datasheet/Default.db").string(), SheetTool::WriteDatabase(*content));
        // Set after both files are saved; the benchmarks then name files relative to this folder.
        Common::GetDataProvider().SetDataFolder(folder.string().c_str());
    }
    ~SampleData() { std::filesystem::remove_all(folder); }
};

SampleData& Data()
{
    // Being a function-local static, the sample is built once, shared by the benchmarks and
    // destroyed at program exit, which removes the folder.
    static SampleData s_data;
    return s_data;
}

void BM_LoadTableOfContents(benchmark::State& state)
{
    // Called only for its side effects, and before the loop so that writing the files is not
    // timed.
    Data();
    for (auto _ : state)
    {
        // Declared before the manager so that it is destroyed after it, since the manager is given
        // its address. Making and destroying both counts in the time.
        Gnar::LanguageContext language;
        Gnar::DataSheetManager manager;
        manager.Init(&language);
        benchmark::DoNotOptimize(manager.GetSheetIds().size());
    }
}
BENCHMARK(BM_LoadTableOfContents)->Unit(benchmark::kMillisecond);

void BM_FirstLookups(benchmark::State& state)
{
    const auto& names = Data().names;
    for (auto _ : state)
    {
        // Each iteration gets a new manager, made with the clock stopped, so no lookup can be
        // answered by a sheet cached in an earlier iteration.
        state.PauseTiming();
        Gnar::LanguageContext language;
        auto manager = std::make_unique<Gnar::DataSheetManager>();
        manager->Init(&language);
        manager->LoadDatabase("datasheet/Default.db");
        state.ResumeTiming();
        for (const std::string& name : names)
            benchmark::DoNotOptimize(
                Gnar::GetSheet<Gnar::CDataSheet_TreasureLevel>(manager.get(), name.c_str()));
        // Destroying the manager stays out of the time too. The clock has to run again before the
        // loop's next check, hence the resume at the end of the body.
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSheets);
}
BENCHMARK(BM_FirstLookups)->Unit(benchmark::kMillisecond);

void BM_CachedLookups(benchmark::State& state)
{
    const auto& names = Data().names;
    Gnar::LanguageContext language;
    Gnar::DataSheetManager manager;
    manager.Init(&language);
    // One untimed pass looks up every name, so the timed passes repeat lookups this manager has
    // already done.
    for (const std::string& name : names)
        Gnar::GetSheet<Gnar::CDataSheet_TreasureLevel>(&manager, name.c_str());
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(Gnar::GetSheet<Gnar::CDataSheet_TreasureLevel>(&manager, name.c_str()));
    state.SetItemsProcessed(state.iterations() * kSheets);
}
BENCHMARK(BM_CachedLookups)->Unit(benchmark::kMillisecond);

void BM_PlainMapLookups(benchmark::State& state)
{
    const auto& names = Data().names;
    std::map<std::string, int> ids;
    for (size_t i = 0; i < names.size(); ++i)
        ids[names[i]] = static_cast<int>(i);
    // The search starts from a character pointer, as GetSheet does, so each find first builds a
    // std::string key and then needs about 13 comparisons among 5,000 names.
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(ids.find(name.c_str()));
    state.SetItemsProcessed(state.iterations() * kSheets);
}
BENCHMARK(BM_PlainMapLookups)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
