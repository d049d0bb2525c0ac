// Serializer throughput over an object graph of 5,000, 20,000 or 80,000 units (the argument of
// each benchmark), beside a plain memcpy of the same bytes.
// links: Common
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"

namespace
{
using ZorRenderer::Serializer;

struct CUnit
{
    int32_t m_iId = 0;
    float m_fHealth = 0.0f;
    int16_t m_iLevel = 0;
    char m_name[48] = {};
    CUnit* m_pTarget = nullptr; // shared: many units aim at one
    Common::TArray<int32_t> m_skills;

    void Serialize(Serializer s)
    {
        s.SerializeInteger(&m_iId);
        s.SerializeFloat(&m_fHealth);
        s.SerializeInt16(&m_iLevel);
        s.SerializeCharArray48(m_name);
        s.SerializePointer(&m_pTarget);
        s.SerializeArray(m_skills);
    }
};

struct CArmy
{
    Common::TArray<CUnit*> m_units;
    CArmy() = default;
    CArmy(const CArmy&) = delete;
    CArmy& operator=(const CArmy&) = delete;
    ~CArmy()
    {
        for (CUnit* unit : m_units)
            delete unit;
    }
    void Serialize(Serializer s) { s.SerializeArray(m_units); }
};

void Build(CArmy& army, int64_t units)
{
    for (int i = 0; i < units; ++i)
    {
        CUnit* unit = new CUnit;
        unit->m_iId = i;
        unit->m_fHealth = float(i) * 0.5f;
        unit->m_iLevel = int16_t(i % 30);
        std::snprintf(unit->m_name, sizeof(unit->m_name), "unit %d", i);
        for (int k = 0; k < 16; ++k)
            unit->m_skills.Add(i * 16 + k);
        army.m_units.Add(unit);
    }
    for (int i = 0; i < units; ++i)
        army.m_units[i]->m_pTarget = army.m_units[(i / 8) * 8];
}

std::vector<unsigned char> WriteArmy(CArmy& army)
{
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    manager.SerializeRoot(army, &stream);
    stream.SwitchToReading();
    std::vector<unsigned char> bytes(size_t(stream.GetSize()));
    stream.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

void SerializerWrite(benchmark::State& state)
{
    CArmy army;
    Build(army, state.range(0));
    size_t bytes = 0;
    for (auto _ : state)
    {
        ZorRenderer::IOSTreamMemory stream;
        stream.OpenWrite(nullptr);
        ZorRenderer::SerializationManager manager;
        benchmark::DoNotOptimize(manager.SerializeRoot(army, &stream));
        bytes = size_t(stream.GetSize());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The same into a stream whose chunks exist already (rewound, written over), so the time is the
// serializer's rather than the allocator's and the kernel's handing out fresh pages.
void SerializerWriteRewound(benchmark::State& state)
{
    CArmy army;
    Build(army, state.range(0));
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    size_t bytes = 0;
    for (auto _ : state)
    {
        stream.Rewind();
        ZorRenderer::SerializationManager manager;
        benchmark::DoNotOptimize(manager.SerializeRoot(army, &stream));
        bytes = size_t(stream.GetPosition());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// One manager for every run, as a game that saves again and again keeps it: its lists and maps
// keep their memory from run to run.
void SerializerWriteKeptManager(benchmark::State& state)
{
    CArmy army;
    Build(army, state.range(0));
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    size_t bytes = 0;
    for (auto _ : state)
    {
        stream.Rewind();
        benchmark::DoNotOptimize(manager.SerializeRoot(army, &stream));
        bytes = size_t(stream.GetPosition());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// Each read makes a new army; the one it made is freed with the timing paused, because what
// a read costs is making the objects, not throwing them away afterwards.
void SerializerRead(benchmark::State& state)
{
    CArmy source;
    Build(source, state.range(0));
    std::vector<unsigned char> bytes = WriteArmy(source);
    for (auto _ : state)
    {
        auto army = std::make_unique<CArmy>();
        {
            ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
            ZorRenderer::SerializationManager manager;
            benchmark::DoNotOptimize(manager.SerializeRoot(*army, &stream));
        }
        state.PauseTiming();
        army.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void SerializerReadKeptManager(benchmark::State& state)
{
    CArmy source;
    Build(source, state.range(0));
    std::vector<unsigned char> bytes = WriteArmy(source);
    ZorRenderer::SerializationManager manager;
    for (auto _ : state)
    {
        auto army = std::make_unique<CArmy>();
        {
            ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
            benchmark::DoNotOptimize(manager.SerializeRoot(*army, &stream));
        }
        state.PauseTiming();
        army.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void PlainMemcpy(benchmark::State& state)
{
    CArmy source;
    Build(source, state.range(0));
    const std::vector<unsigned char> bytes = WriteArmy(source);
    std::vector<unsigned char> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
// The graph sizes every benchmark runs at, so growth can be read from one run.
void UnitCounts(benchmark::internal::Benchmark* benchmark)
{
    for (const int64_t units : {5000, 20000, 80000})
        benchmark->Arg(units);
}

} // namespace

BENCHMARK(SerializerWrite)->Apply(UnitCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializerWriteRewound)->Apply(UnitCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializerWriteKeptManager)->Apply(UnitCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializerRead)->Apply(UnitCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializerReadKeptManager)->Apply(UnitCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainMemcpy)->Apply(UnitCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
