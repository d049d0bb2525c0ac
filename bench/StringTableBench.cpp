// The text table filled as the localisation loader fills it, 10,000 keys one by one (each new
// id grows the sorted array by one), beside sorting the same (id, text) pairs once.
// links: ZorGui
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ZorGui/StringTable.h"

namespace
{
constexpr int kKeys = 10000;

const std::vector<std::string>& Keys()
{
    static const std::vector<std::string> keys = []
    {
        std::vector<std::string> made;
        for (int i = 0; i < kKeys; ++i)
            made.push_back("message:sample_text_" + std::to_string(i) + ".description");
        return made;
    }();
    return keys;
}

void InsertOneByOne(benchmark::State& state)
{
    const std::vector<std::string>& keys = Keys();
    for (auto _ : state)
    {
        ZorGui::StringTable table;
        for (const std::string& key : keys)
            table.SetText(key.c_str(), key.c_str());
        benchmark::DoNotOptimize(table.GetTextCount());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(InsertOneByOne)->Unit(benchmark::kMillisecond);

void SortPairsOnce(benchmark::State& state)
{
    const std::vector<std::string>& keys = Keys();
    for (auto _ : state)
    {
        std::vector<std::pair<uint32_t, const char*>> pairs;
        pairs.reserve(keys.size());
        for (const std::string& key : keys)
            pairs.emplace_back(ZorGui::StringTable::MakeId(key.c_str()), key.c_str());
        std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(pairs.data());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(SortPairsOnce)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
