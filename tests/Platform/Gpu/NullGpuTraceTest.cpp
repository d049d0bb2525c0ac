// The null device's call trace: off unless a test turns it on, and held to its bound when on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Gpu/GpuSystem.h"
#include "Platform/Gpu/NullGpu.h"

namespace
{
using namespace Platform::Gpu;

// A device of the system with one open scene and a few clears traced while it draws.
std::unique_ptr<IGpuDevice> OpenDevice(NullGpuSystem& system)
{
    PresentParameters parameters;
    parameters.width = 4;
    parameters.height = 4;
    std::unique_ptr<IGpuDevice> device = system.CreateDevice(0, DeviceType::Hardware, nullptr, 0, parameters);
    if (device)
        device->BeginScene();
    return device;
}

void Clears(IGpuDevice& device, int count)
{
    for (int i = 0; i < count; ++i)
        device.Clear(CLEAR_TARGET, uint32_t(i), 1.0f, 0);
}

TEST(NullGpuTraceTest, AHeadlessGamesSystemTracesNothing)
{
    const std::unique_ptr<IGpuSystem> game = CreateGpuSystem(true);
    auto* null = dynamic_cast<NullGpuSystem*>(game.get());
    ASSERT_NE(null, nullptr);
    EXPECT_FALSE(null->GetSettings().IsTracing());
    std::unique_ptr<IGpuDevice> device = OpenDevice(*null);
    ASSERT_NE(device, nullptr);
    Clears(*device, 100);
    device->EndScene();
    EXPECT_TRUE(null->GetSettings().GetTrace().empty());
    EXPECT_FALSE(null->GetSettings().Traced("Clear"));
}

TEST(NullGpuTraceTest, ATurnedOnTraceKeepsTheLatestLinesUpToItsBound)
{
    auto settings = std::make_shared<NullGpuSettings>();
    NullGpuSystem system(settings);
    std::unique_ptr<IGpuDevice> device = OpenDevice(system);
    ASSERT_NE(device, nullptr);
    settings->EnableTrace(3);
    EXPECT_TRUE(settings->IsTracing());
    EXPECT_EQ(settings->GetTraceBound(), 3u);
    Clears(*device, 5);
    const std::vector<std::string> trace = settings->GetTrace();
    ASSERT_EQ(trace.size(), 3u);
    // Clears 2, 3 and 4 of 0 to 4: the oldest lines went.
    for (size_t i = 0; i < trace.size(); ++i)
        EXPECT_EQ(trace[i].rfind("Clear ", 0), 0u) << trace[i];
    EXPECT_NE(trace.front().find(" 0x00000002 "), std::string::npos) << trace.front();
    EXPECT_NE(trace.back().find(" 0x00000004 "), std::string::npos) << trace.back();

    // A smaller bound cuts what is held at once; turning the trace off empties it.
    settings->EnableTrace(1);
    EXPECT_EQ(settings->GetTrace(), std::vector<std::string>{trace.back()});
    settings->DisableTrace();
    EXPECT_FALSE(settings->IsTracing());
    Clears(*device, 2);
    EXPECT_TRUE(settings->GetTrace().empty());
}

TEST(NullGpuTraceTest, TheDefaultBoundHoldsAGamesWorthOfFramesAndNoMore)
{
    auto settings = std::make_shared<NullGpuSettings>();
    NullGpuSystem system(settings);
    std::unique_ptr<IGpuDevice> device = OpenDevice(system);
    ASSERT_NE(device, nullptr);
    settings->EnableTrace();
    Clears(*device, int(NullGpuSettings::kDefaultTraceBound) + 10);
    EXPECT_EQ(settings->GetTrace().size(), NullGpuSettings::kDefaultTraceBound);
    EXPECT_EQ(settings->CountTraced("Clear "), NullGpuSettings::kDefaultTraceBound);
}
} // namespace
