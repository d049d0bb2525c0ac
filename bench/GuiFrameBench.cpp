// One interface frame (System::Update) over a HUD of 2,000 objects: 40 windows of 49 interactive
// panels each. With nothing changed the frame only walks the clean updaters; beside it, the same
// frame after the HUD's root was moved, resized, turned, faded and disabled, which makes every
// object recompute everything. The ratio of the two is the price of a clean frame.
// links: ZorGui
#include <benchmark/benchmark.h>

#include <string>

#include "ZorGui/Obj/Node.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/Screen.h"
#include "ZorGui/System.h"

namespace
{
constexpr int kWindows = 40;
constexpr int kPanelsPerWindow = 49;

class Hud
{
public:
    Hud()
    {
        m_system.Init(); // without a render thread nothing is drawn, which is not measured here
        m_system.GetScreen().SetSize(1600, 900);
        ZorGui::ObjManager& manager = m_system.GetObjManager();
        m_pRoot = manager.CreateNode("Hud", &manager.GetDrawnObjRoot());
        for (int w = 0; w < kWindows; ++w)
        {
            const std::string window = "Window" + std::to_string(w);
            ZorGui::Node* node = manager.CreateNode(window.c_str(), m_pRoot);
            Place(*node, float(w % 8) * 200.0f, float(w / 8) * 180.0f, 190.0f, 170.0f);
            for (int p = 0; p < kPanelsPerWindow; ++p)
            {
                const std::string panel = "Panel" + std::to_string(p);
                ZorGui::Node* child = manager.CreateNode(panel.c_str(), node);
                Place(*child, float(p % 7) * 27.0f, float(p / 7) * 24.0f, 25.0f, 22.0f);
                child->SetInteractEnabled(true);
            }
        }
        Frame();
    }

    void Frame()
    {
        const float milliseconds = 16.0f;
        m_system.SetFrameTime(&milliseconds);
        m_system.Update();
    }
    void InvalidateAll()
    {
        m_pRoot->InvalidatePosition();
        m_pRoot->InvalidateSize();
        m_pRoot->InvalidateOrientation();
        m_pRoot->InvalidateAlpha();
        m_pRoot->InvalidateEnabled();
        m_pRoot->InvalidateFocusOwner();
        m_pRoot->InvalidateClipping();
    }

private:
    static void Place(ZorGui::Node& node, float x, float y, float width, float height)
    {
        node.SetPosition(ZorGui::UDim2(0.0f, x, 0.0f, y), 0);
        node.SetSize(ZorGui::UDim2(0.0f, width, 0.0f, height), 0);
    }

    ZorGui::System m_system{nullptr, nullptr};
    ZorGui::Node* m_pRoot = nullptr;
};

void CleanFrame(benchmark::State& state)
{
    Hud hud;
    for (auto _ : state)
        hud.Frame();
    state.SetItemsProcessed(state.iterations() * (kWindows * (kPanelsPerWindow + 1)));
}
BENCHMARK(CleanFrame)->Unit(benchmark::kMicrosecond);

void EverythingInvalidatedFrame(benchmark::State& state)
{
    Hud hud;
    for (auto _ : state)
    {
        hud.InvalidateAll();
        hud.Frame();
    }
    state.SetItemsProcessed(state.iterations() * (kWindows * (kPanelsPerWindow + 1)));
}
BENCHMARK(EverythingInvalidatedFrame)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
