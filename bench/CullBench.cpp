// Culling a scene of N links (one node each, spread through an octree around a camera that
// sees a part of them): the hierarchical cell cull with each link's sphere test, beside the
// sphere test of every link with no cell culled. Then a render step's Collect of 10,000 items
// (filters, render keys and its quicksort) beside std::sort of the same keys. And the cell cull
// alone, its children tested four at a time beside one at a time.

// links: ZorRenderer
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "BenchNullShader.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/Culler.h"
#include "ZorRenderer/CullingList.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Frustum.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderStep.h"
#include "ZorRenderer/Shader.h"

namespace
{
using namespace ZorRenderer;

struct Scene
{
    explicit Scene(int count)
    {
        shaders.Compile(shader, "Mesh");
        geometry.SetBoundingRadius(2.0f);
        camera.SetPerspective(1.0f, 60.0f, 1.0f, 3000.0f);
        camera.SetOrientation({0.0f, 0.3f, 1.0f}, {0.0f, 0.0f, 1.0f}, true);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> across(-3900.0f, 3900.0f);
        drawGeometries = std::make_unique<DrawGeometry[]>(size_t(count));
        links.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
        {
            DrawGeometry& draw = drawGeometries[size_t(i)];
            draw.m_pGeometry = &geometry;
            draw.m_batchKey = uint32_t(i) << 5;
            draw.m_property.SetShader(&shader);
            draw.m_property.SetStep(0);
            Link* link = octree.NewLink();
            Node node;
            node.drawGeometry = &draw;
            link->AddNode(node);
            link->SetPosition(
                Common::FixedVector3::FromVector3({across(random), across(random), across(random)}));
            links.push_back(link);
        }
        octree.ApplyQueuedCommands();
    }
    ~Scene() { octree.Clear(); }

    Bench::NullShaderMaker shaders;
    Shader shader;
    Geometry geometry;
    Camera camera;
    LOctreeRoot octree{4096.0f, 7};
    std::unique_ptr<DrawGeometry[]> drawGeometries;
    std::vector<Link*> links;
};

void BM_CullCellsAndSpheres(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    const std::vector<LOctreeRoot*> roots = {&scene.octree};
    CullingList list;
    for (auto _ : state)
    {
        scene.octree.Lock();
        list.Cull(roots, &scene.camera, CullingList::Options());
        scene.octree.Unlock();
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["cells"] = double(list.visibleCells.size());
    state.counters["drawn"] = double(list.items.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CullCellsAndSpheres)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The cells alone, by the path of the argument (0 one at a time, 1 four at a time).
void BM_CullCells(benchmark::State& state)
{
    Scene scene(50000);
    const auto path = state.range(0) == 0 ? Culler::PATH_SCALAR : Culler::PATH_WIDE;
    FrustumPlanes planes;
    Frustum::ComputePlanes(scene.camera.GetFrustum(), scene.camera.GetView(), scene.camera.GetPosition(),
                           planes);
    Culler::Cells cells;
    for (auto _ : state)
    {
        cells.clear();
        scene.octree.Lock();
        Culler::Collect(scene.octree, planes, cells, true, path);
        scene.octree.Unlock();
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["cells"] = double(cells.size());
}
BENCHMARK(BM_CullCells)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SphereTestEveryLink(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    FrustumPlanes planes;
    size_t drawn = 0;
    for (auto _ : state)
    {
        Frustum::ComputePlanes(scene.camera.GetFrustum(), scene.camera.GetView(), scene.camera.GetPosition(),
                               planes);
        drawn = 0;
        for (const Link* link : scene.links)
            drawn += Frustum::IntersectsSphere(planes, planes.reference, link->GetPosition(),
                                               link->GetRotation(), {}, scene.geometry.GetBoundingRadius())
                         ? 1
                         : 0;
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["drawn"] = double(drawn);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SphereTestEveryLink)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Every link's node as an item: the octree culled with cull flag 0.
struct Items
{
    Items() : scene(10000)
    {
        const std::vector<LOctreeRoot*> roots = {&scene.octree};
        list.cullNodes = 0;
        list.Cull(roots, &scene.camera, CullingList::Options());
    }
    Scene scene;
    CullingList list;
};

void BM_CollectItems(benchmark::State& state)
{
    Items items;
    RenderStep step;
    for (auto _ : state)
    {
        step.Collect(items.list, items.scene.camera, 1);
        benchmark::DoNotOptimize(step.GetItems().data());
    }
    state.counters["items"] = double(step.GetItems().size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(items.list.items.size()));
}
BENCHMARK(BM_CollectItems)->Unit(benchmark::kMicrosecond);

void BM_StdSortOfTheSameKeys(benchmark::State& state)
{
    Items items;
    RenderStep step;
    step.Collect(items.list, items.scene.camera, 1);
    std::vector<uint64_t> keys;
    for (const DrawItem& item : step.GetItems())
        keys.push_back(item.key);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
    std::vector<uint64_t> work;
    for (auto _ : state)
    {
        work = keys;
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(keys.size()));
}
BENCHMARK(BM_StdSortOfTheSameKeys)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
