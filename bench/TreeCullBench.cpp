// Tree culling of a scene of N nodes (links of four nodes in an octree, spread ahead of the
// camera, a part of them in view): the octree cull into a culling list, then the render keys
// and their sort by the render step, beside std::sort of N raw 64-bit keys.

// links: ZorRenderer
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "BenchNullShader.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/CullingList.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderStep.h"
#include "ZorRenderer/Shader.h"

namespace
{
using namespace ZorRenderer;

constexpr int kNodesPerLink = 4;

// Owns all that one cull needs. Nodes hold raw pointers into drawGeometries, and each of those
// points at the one shared geometry and shader, so the members must stay where they are while the
// octree is in use.
struct Scene
{
    explicit Scene(int nodes)
    {
        shaders.Compile(shader, "Mesh");
        geometry.SetBoundingRadius(1.0f);
        camera.SetPerspective(1.0f, 85.943665f, 1.0f, 4000.0f);
        camera.SetOrientation({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, true);
        // The fixed seed repeats the same positions on each run, so timings of two runs compare.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-1500.0f, 1500.0f);
        std::uniform_real_distribution<float> along(10.0f, 3000.0f);
        // Integer division: 10000 nodes give 2500 links. A count that is not a multiple of four
        // would leave the last draw geometries without a node.
        const int linkCount = nodes / kNodesPerLink;
        drawGeometries = std::make_unique<DrawGeometry[]>(size_t(nodes));
        links.reserve(size_t(linkCount));
        for (int i = 0; i < linkCount; ++i)
        {
            links.push_back(std::make_unique<Link>());
            Link& link = *links.back();
            // The braces make the three draws run left to right; as plain function arguments their
            // order would be unspecified and the scene could differ between compilers.
            link.SetPosition(
                Common::FixedVector3::FromVector3({across(random), across(random), along(random)}));
            for (int n = 0; n < kNodesPerLink; ++n)
            {
                DrawGeometry& drawGeometry = drawGeometries[size_t(i * kNodesPerLink + n)];
                drawGeometry.m_pGeometry = &geometry;
                // A distinct key per node, with the low five bits zero: link 2, node 3 has index
                // 11 and key 352.
                drawGeometry.m_batchKey = uint32_t(i * kNodesPerLink + n) << 5;
                drawGeometry.m_property.SetShader(&shader);
                Node node;
                node.offset = {float(n), 0.0f, 0.0f};
                node.drawGeometry = &drawGeometry;
                link.AddNode(node);
            }
            octree.AdoptLink(nullptr, &link);
        }
    }
    // The body runs before the members are destroyed, so the octree drops its links while they
    // still exist; links, declared last, would otherwise go first.
    ~Scene() { octree.Clear(); }

    // Steps collect only compiled shaders.
    Bench::NullShaderMaker shaders;
    Shader shader;
    Geometry geometry;
    Camera camera;
    LOctreeRoot octree;
    // Sized once and never grown, since nodes keep the addresses of its elements.
    std::unique_ptr<DrawGeometry[]> drawGeometries;
    std::vector<std::unique_ptr<Link>> links;
};

void BM_CullKeysAndSort(benchmark::State& state)
{
    // Built before the loop, so scene setup is not timed; list and step are reused by all
    // iterations.
    Scene scene(int(state.range(0)));
    const std::vector<LOctreeRoot*> roots = {&scene.octree};
    CullingList list;
    RenderStep step;
    for (auto _ : state)
    {
        list.Cull(roots, &scene.camera, CullingList::Options());
        step.Collect(list, scene.camera, 1);
        benchmark::DoNotOptimize(step.GetItems().data());
    }
    // Items kept by the last iteration, which shows how many of the N nodes were really collected.
    state.counters["drawn"] = double(step.GetItems().size());
    // Counts the nodes in the scene, not those drawn, so the rate is per N as in BM_SortRawKeys.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CullKeysAndSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_SortRawKeys(benchmark::State& state)
{
    std::mt19937_64 random(7);
    std::vector<uint64_t> keys(size_t(state.range(0)));
    for (uint64_t& key : keys)
        key = random();
    std::vector<uint64_t> sorted;
    for (auto _ : state)
    {
        // Sorting works in place, so each iteration starts from the unsorted keys again; the copy
        // is part of the measured time.
        sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SortRawKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
