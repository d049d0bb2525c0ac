// Resolving data-file names: a name whose case matches the disk beside one found ignoring case.
// links: Common
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Common/System/FileSystem/DataFiles.h"
#include "Common/System/FileSystem/DataProviderLocal.h"

namespace
{
// A data tree of 200 files in one folder, made once per run.
const std::string& DataTree()
{
    static const std::string s_root = []
    {
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "vorlund_bench_data";
        std::filesystem::create_directories(root / "data/Localization");
        for (int i = 0; i < 200; ++i)
            std::ofstream(root / ("data/Localization/Export_" + std::to_string(i) + ".loc")) << "x";
        Common::GetDataProvider().SetDataFolder((root / "data").c_str());
        return root.string();
    }();
    return s_root;
}

void ResolveExactCase(benchmark::State& state)
{
    DataTree();
    char path[Common::kDataPathSize];
    for (auto _ : state)
        benchmark::DoNotOptimize(Common::GetDataPath(path, "Localization\\Export_150.dum", 7));
}
BENCHMARK(ResolveExactCase);

void ResolveOtherCase(benchmark::State& state)
{
    DataTree();
    char path[Common::kDataPathSize];
    for (auto _ : state)
        benchmark::DoNotOptimize(Common::GetDataPath(path, "localization\\export_150.dum", 7));
}
BENCHMARK(ResolveOtherCase);
} // namespace

BENCHMARK_MAIN();
