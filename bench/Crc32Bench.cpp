// CRC-32 over names and over a 1 MiB buffer (folded and by the tables), beside zlib's crc32
// on the same data.
// links: Common ZLIB::ZLIB
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "Common/Crc32.h"

namespace
{
// Times the engine's CRC-32 and zlib's on the same inputs: six short names, where the cost of each
// call weighs most, and one large buffer, where throughput does. Name runs report items and buffer
// runs report bytes, so compare within a group. The results are kept from being optimised away but
// are not checked against each other.
const char* const kNames[] = {
    "CRoomBuildRequest",       "CActorPlayerDungeon", "ZorRenderer::ParticleSystemLayout",
    "lua\\Utility\\Init.luac", "UI.soundgroup",       "GeneralConfig.config"};

std::vector<unsigned char> MakeBuffer()
{
    std::vector<unsigned char> buffer(1 << 20);
    // Fills the buffer with a repeatable pattern, the low byte of the product shifted right by 13:
    // byte 0 is 0 and byte 1 is 187. Every run therefore hashes the same data.
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    return buffer;
}

void GameCrcNames(benchmark::State& state)
{
    for (auto _ : state)
        for (const char* name : kNames)
            benchmark::DoNotOptimize(Common::Crc32String(name, 0xFFFFFFFFu));
    state.SetItemsProcessed(state.iterations() * std::size(kNames));
}

void ZlibCrcNames(benchmark::State& state)
{
    // zlib needs a length, so strlen is inside the timed loop; Crc32String takes the name without
    // one.
    for (auto _ : state)
        for (const char* name : kNames)
            benchmark::DoNotOptimize(
                crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
    state.SetItemsProcessed(state.iterations() * std::size(kNames));
}

void GameCrcBuffer(benchmark::State& state)
{
    const std::vector<unsigned char> buffer = MakeBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(Common::Crc32Bytes(buffer.size(), buffer.data()));
    state.SetBytesProcessed(state.iterations() * buffer.size());
}

// The table form alone, as on a processor without carry-less multiplication.
void GameCrcBufferByTables(benchmark::State& state)
{
    const std::vector<unsigned char> buffer = MakeBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(Common::Crc32BytesByTables(buffer.size(), buffer.data()));
    state.SetBytesProcessed(state.iterations() * buffer.size());
}

void ZlibCrcBuffer(benchmark::State& state)
{
    // Built before the loop, so filling it is not timed.
    const std::vector<unsigned char> buffer = MakeBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, buffer.data(), uInt(buffer.size())));
    state.SetBytesProcessed(state.iterations() * buffer.size());
}
} // namespace

BENCHMARK(GameCrcNames);
BENCHMARK(ZlibCrcNames);
BENCHMARK(GameCrcBuffer);
BENCHMARK(GameCrcBufferByTables);
BENCHMARK(ZlibCrcBuffer);
BENCHMARK_MAIN();
