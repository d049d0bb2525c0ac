// The DDS level copier: one 2048 × 2048 DXT5 level (4 MB) read from memory into a caller's
// block, plain and tiled, beside fread of the same bytes from a file and memcpy of them.
// Bytes per second are the level's bytes.
// links: ZorRenderer DDSTool
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Platform/Gpu/NullGpu.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DDSReader.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Texture.h"
#include "fuzz/NullRenderHarness.h"
#include "tools/dds/DDSWriter.h"

namespace
{
using namespace ZorRenderer;

constexpr uint32_t kEdge = 2048;
// DXT5 stores each 4 × 4 block in 16 bytes, which is one byte a pixel: 512 × 512 blocks × 16 =
// 4,194,304 bytes, the same as 2048 × 2048.
constexpr size_t kLevelBytes = size_t(kEdge) * kEdge;

// The fuzz targets' render thread on the null device takes the closing status of each load.
using Harness = Fuzz::NullRenderHarness;

Harness& GetHarness()
{
    return Harness::Get();
}

// Builds the whole DDS file in memory, header and a single level, so that no disk is involved in
// the copier's runs. The tiled flag is the only thing that differs between the two files.
std::vector<uint8_t> MakeFile(bool tiled)
{
    DDSTool::FileDesc desc;
    desc.width = kEdge;
    desc.height = kEdge;
    desc.mipCount = 1;
    desc.fourCC = DDSTool::FourCCOf(DDSTool::Format::DXT5);
    desc.tiled = tiled;
    std::vector<uint8_t> level(kLevelBytes);
    // The sum is cut to a byte. The first term repeats every 256 bytes and the second moves the
    // pattern on by one every 4,096: byte 1 is 31, byte 4,096 is 1.
    for (size_t i = 0; i < level.size(); ++i)
        level[i] = uint8_t(i * 31 + (i >> 12));
    std::vector<uint8_t> file;
    std::string error;
    DDSTool::WriteFile(desc, {{level}}, file, error);
    return file;
}

// The file, the texture and the target block are made once, before the timing. Only the stream and
// the request are made anew in each iteration, so their small cost is part of the result.
void CopyLevel(benchmark::State& state, bool tiled)
{
    Harness& harness = GetHarness();
    std::vector<uint8_t> file = MakeFile(tiled);
    const InputElementDesc element = InputElementDesc::Make("DIFFUSE", Platform::Gpu::FORMAT_DXT5, 1);
    BufferReference reference;
    reference.m_flags = BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D;
    reference.m_pLayout = InputLayoutTree::GetInstance().GetLayout(&element, 1);
    reference.m_width = kEdge;
    reference.m_height = kEdge;
    reference.m_level = 1;
    // The reference is a local variable, not a heap object, so the function takes a count on it
    // for as long as the texture and the loads use it.
    reference.AddRef();
    Texture texture;
    texture.m_pRef = &reference;
    BufferUpdatePtr block = AllocateBufferUpdate(&reference, uint32_t(kLevelBytes));
    // The same region serves as the region and as the tile of the request, so the level is asked
    // for in one piece.
    const TextureRegion whole{0, 0, 0, kEdge, kEdge, 1, 0};
    for (auto _ : state)
    {
        // A fresh stream starts at the head of the file again; a stream already read would stand
        // at its end.
        IOSTreamExistingMemory stream(file.data(), uint32_t(file.size()), false, true);
        TextureLoadRequest request;
        request.bucket = harness.thread.GetDefaultBucket();
        request.texture = &texture;
        request.stream = &stream;
        request.region = &whole;
        request.tile = &whole;
        request.block = block.get();
        if (!LoadTextureFromStream(request))
            state.SkipWithError("the level was not copied");
        // Using the last byte of the level keeps the result of the copy observable to the
        // optimiser.
        benchmark::DoNotOptimize(block->data[kLevelBytes - 1]);
    }
    // The statuses queued for the reference run before it goes.
    harness.Flush();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLevelBytes));
}

void BM_LevelCopierPlain(benchmark::State& state)
{
    CopyLevel(state, false);
}
BENCHMARK(BM_LevelCopierPlain)->Unit(benchmark::kMillisecond);

void BM_LevelCopierTiled(benchmark::State& state)
{
    CopyLevel(state, true);
}
BENCHMARK(BM_LevelCopierTiled)->Unit(benchmark::kMillisecond);

// The file is written once before the timing, but each iteration opens, seeks, reads and closes
// it, so those calls count too. The system will usually serve the bytes from its file cache rather
// than from the disk.
void BM_FreadOfTheLevel(benchmark::State& state)
{
    const std::vector<uint8_t> file = MakeFile(false);
    const std::string path = (std::filesystem::temp_directory_path() / "vorlund_bench_level.dds").string();
    if (FILE* out = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    std::vector<uint8_t> destination(kLevelBytes);
    for (auto _ : state)
    {
        FILE* in = std::fopen(path.c_str(), "rb");
        // The level begins after the 128 bytes of the DDS magic and header. The tests
        // short-circuit, so a file that did not open is neither sought nor read, and a short read
        // counts as a failure.
        if (!in || std::fseek(in, 128, SEEK_SET) != 0 ||
            std::fread(destination.data(), 1, kLevelBytes, in) != kLevelBytes)
            state.SkipWithError("the level could not be read");
        if (in)
            std::fclose(in);
        benchmark::DoNotOptimize(destination[kLevelBytes - 1]);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLevelBytes));
}
BENCHMARK(BM_FreadOfTheLevel)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheLevel(benchmark::State& state)
{
    const std::vector<uint8_t> file = MakeFile(false);
    std::vector<uint8_t> destination(kLevelBytes);
    for (auto _ : state)
    {
        // The offset skips the same header as the seek in the fread benchmark, so both move
        // exactly the same bytes.
        std::memcpy(destination.data(), file.data() + 128, kLevelBytes);
        benchmark::DoNotOptimize(destination[kLevelBytes - 1]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLevelBytes));
}
BENCHMARK(BM_MemcpyOfTheLevel)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
