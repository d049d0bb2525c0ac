// The octree's frame: 10,000 links of one node each, every one moved by a queued position
// command, then the queue applied (each link re-filed in the cell its new position asks for),
// beside filing the same 10,000 links from scratch in a new octree at the same positions.
// The ratio of the two is the cost of moving everything against rebuilding the tree.

// links: ZorRenderer
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/OctreeRoot.h"

namespace
{
using namespace ZorRenderer;

constexpr int kLinks = 10000;
constexpr float kHalfExtent = 8192.0f;
constexpr int kDepth = 8;

// Positions for a number of frames, drifting a few units per frame.
struct Paths
{
    explicit Paths(int frames)
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(-kHalfExtent * 0.9f, kHalfExtent * 0.9f);
        std::uniform_real_distribution<float> step(-40.0f, 40.0f);
        std::vector<Common::Vector3> current(kLinks);
        for (Common::Vector3& p : current)
            p = {across(random), across(random), across(random)};
        positions.resize(size_t(frames));
        for (auto& frame : positions)
        {
            frame.reserve(kLinks);
            for (Common::Vector3& p : current)
            {
                p = {p.x + step(random), p.y + step(random), p.z + step(random)};
                frame.push_back(Common::FixedVector3::FromVector3(p));
            }
        }
    }
    std::vector<std::vector<Common::FixedVector3>> positions;
};

// One node of a small geometry per link.
struct Model
{
    Model()
    {
        geometry.SetBoundingRadius(2.0f);
        drawGeometry.m_pGeometry = &geometry;
        node.drawGeometry = &drawGeometry;
    }
    Geometry geometry;
    DrawGeometry drawGeometry;
    Node node;
};

std::vector<Link*> Populate(LOctreeRoot& octree, const Model& model,
                            const std::vector<Common::FixedVector3>& at)
{
    std::vector<Link*> links;
    links.reserve(at.size());
    for (const Common::FixedVector3& position : at)
    {
        Link* link = octree.NewLink();
        link->AddNode(model.node);
        link->SetPosition(position);
        links.push_back(link);
    }
    octree.ApplyQueuedCommands();
    return links;
}

void BM_MoveEveryLinkAndApply(benchmark::State& state)
{
    constexpr int kFrames = 64;
    const Paths paths(kFrames);
    const Model model;
    LOctreeRoot octree(kHalfExtent, kDepth);
    const std::vector<Link*> links = Populate(octree, model, paths.positions[0]);
    size_t frame = 0;
    for (auto _ : state)
    {
        frame = (frame + 1) % kFrames;
        const std::vector<Common::FixedVector3>& at = paths.positions[frame];
        for (size_t i = 0; i < links.size(); ++i)
            links[i]->SetPosition(at[i]);
        octree.ApplyQueuedCommands();
    }
    state.SetItemsProcessed(state.iterations() * kLinks);
    state.counters["cells"] = double(octree.GetCellCount());
}
BENCHMARK(BM_MoveEveryLinkAndApply)->Unit(benchmark::kMillisecond);

void BM_FileEveryLinkFromScratch(benchmark::State& state)
{
    const Paths paths(2);
    const Model model;
    for (auto _ : state)
    {
        LOctreeRoot octree(kHalfExtent, kDepth);
        benchmark::DoNotOptimize(Populate(octree, model, paths.positions[1]).data());
    }
    state.SetItemsProcessed(state.iterations() * kLinks);
}
BENCHMARK(BM_FileEveryLinkFromScratch)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
