// The screen's pool of quad buffers: a batch group takes a buffer of at least its quads and
// gives it back, on a pool of 2,048 free buffers of 1 to 64 quads. The pool finds the smallest
// that fits by walking its entries; beside it, free lists per power-of-two size class, which
// pop and push at once, show what that walk costs. The ratio of the two is the price of best fit.
// links: ZorGui ZorRenderer
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ZorGui/Render/QuadBuffer.h"
#include "ZorGui/Render/QuadBufferPool.h"
#include "ZorGui/Screen.h"
#include "ZorGui/System.h"
#include "ZorRenderer/RenderThread.h"

namespace
{
constexpr int kBuffers = ZorGui::QuadBufferPool::kCapacity;
constexpr uint32_t kMaxQuads = 64;

// Quads 1 to 64, spread by a fixed stride so sizes mix.
uint32_t QuadsOf(int i)
{
    return 1 + uint32_t(i * 37) % kMaxQuads;
}

// A GUI system over a render thread that is never started: buffers are made in its default
// bucket and nothing is drawn.
class PoolOwner
{
public:
    PoolOwner()
    {
        std::vector<ZorGui::QuadBuffer*> buffers;
        for (int i = 0; i < kBuffers; ++i)
            buffers.push_back(Pool().Acquire(QuadsOf(i), 4, nullptr));
        for (ZorGui::QuadBuffer* buffer : buffers)
            Pool().Release(buffer);
    }
    ZorGui::QuadBufferPool& Pool() { return m_system.GetScreen().GetQuadBufferPool(); }

private:
    ZorRenderer::RenderThread m_thread;
    ZorGui::System m_system{nullptr, &m_thread};
};

void PoolAcquireRelease(benchmark::State& state)
{
    PoolOwner owner;
    int i = 0;
    for (auto _ : state)
    {
        ZorGui::QuadBuffer* buffer = owner.Pool().Acquire(QuadsOf(i++), 4, nullptr);
        benchmark::DoNotOptimize(buffer);
        owner.Pool().Release(buffer);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PoolAcquireRelease)->Unit(benchmark::kMicrosecond);

// Free lists by size class (the next power of two of the quads), holding capacities.
void SizeClassFreeLists(benchmark::State& state)
{
    std::array<std::vector<uint32_t>, 8> lists;
    const auto classOf = [](uint32_t quads)
    {
        uint32_t size = 0;
        while ((1u << size) < quads)
            ++size;
        return size;
    };
    for (int i = 0; i < kBuffers; ++i)
        lists[classOf(QuadsOf(i))].push_back(QuadsOf(i));
    int i = 0;
    for (auto _ : state)
    {
        std::vector<uint32_t>& list = lists[classOf(QuadsOf(i++))];
        const uint32_t taken = list.back();
        list.pop_back();
        benchmark::DoNotOptimize(taken);
        list.push_back(taken);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SizeClassFreeLists)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
