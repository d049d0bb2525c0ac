// The game renderer's start: the start record it hands the device layer, the thread masks it
// applies by the processor layout, the shader globals it declares for every draw, and a device
// that cannot start.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Common/System/ComputerInfo.h"
#include "Platform/Gpu/NullGpu.h"
#include "Src/Gfx/Renderer.h"
#include "Support/LogCapture.h"

using namespace Gnar::Gfx;

// MakeStartRecord is called on the class itself, so the record can be checked field by field
// without a renderer, a window or a device.
TEST(GameRendererTest, TheStartRecordAsksForTheWindowTheGameWants)
{
    // Both sizes are odd, so a record that rounded them to an even number would fail the width and
    // height checks below.
    const ZorRenderer::RendererInitDesc desc = CRenderer::MakeStartRecord(1281, 721, true, false);
    EXPECT_EQ(desc.fullScreen, 1);
    EXPECT_EQ(desc.window, nullptr);
    EXPECT_EQ(desc.windowStyle, 0x00C80000u);
    EXPECT_EQ(desc.width, 1281);
    EXPECT_EQ(desc.height, 721);
    EXPECT_EQ(desc.allowProfilingAdapter, 1);
    EXPECT_EQ(desc.verticalSync, 0);
    // The record carries no thread affinity of its own; the masks per thread come from
    // ComputeThreadMasks, tested below.
    EXPECT_EQ(desc.useAffinity, 0);
    EXPECT_EQ(desc.renderThreadAffinity, 0u);
    EXPECT_EQ(desc.multithreadedDevice, 0);
    EXPECT_EQ(desc.nullDevice, 0);
    EXPECT_EQ(std::u16string(desc.title), u"Vorlund");
    // The comparison above stops at the first zero, so it cannot see leftovers behind the name.
    // The title has seven characters, at 0 to 6; index 7 is its terminator, and the rest up to 63
    // must be zero too.
    for (size_t i = 7; i < 64; ++i)
        EXPECT_EQ(desc.title[i], 0) << i;
    // The last two arguments are swapped against the first record, which shows that the third one
    // sets fullScreen and the fourth verticalSync.
    EXPECT_EQ(CRenderer::MakeStartRecord(800, 600, false, true).verticalSync, 1);
    EXPECT_EQ(CRenderer::MakeStartRecord(800, 600, false, true).fullScreen, 0);
}

// The topology is passed in rather than read from the machine, so each layout gives the same
// result wherever the test runs.
TEST(GameRendererTest, ThreadsArePinnedOnlyOnTwoCoresWithHyperThreading)
{
    struct Case
    {
        const char* what;
        std::vector<uint64_t> cores;
        bool pinned;
    };
    // Each mask stands for one core, with one bit per logical processor. 0x5 is processors 0 and
    // 2, 0xA is 1 and 3: two cores with two threads each, the one layout here that is pinned. 0x1
    // and 0x2 have a single bit each, so there is no hyper-threading.
    const Case cases[] = {
        {"one core", {0x3}, false},
        {"two cores without hyper-threading", {0x1, 0x2}, false},
        {"two cores with hyper-threading", {0x5, 0xA}, true},
        {"four cores with hyper-threading", {0x11, 0x22, 0x44, 0x88}, false},
    };
    for (const Case& c : cases)
    {
        Common::ProcessorTopology topology;
        // The core count and the mask list are separate fields, so both are filled from the same
        // vector to stay in agreement.
        topology.cores = int(c.cores.size());
        topology.coreMasks.Reset(int(c.cores.size()));
        for (uint64_t mask : c.cores)
            topology.coreMasks.Append(mask);
        const CRenderer::SThreadMasks masks = CRenderer::ComputeThreadMasks(topology);
        EXPECT_EQ(masks.use, c.pinned) << c.what;
        if (!c.pinned)
        {
            // The four masks or-ed together are zero only if each of them is zero.
            EXPECT_EQ(masks.main | masks.render | masks.process | masks.loading, 0u) << c.what;
            // The checks below read cores[1], which the one-core case does not have.
            continue;
        }
        // Main and loading share the first core, render and process the second: with 0x5 and 0xA
        // the first pair gets 0x5 and the second 0xA. Each thread may use both logical processors
        // of its core.
        EXPECT_EQ(masks.main, c.cores[0]);
        EXPECT_EQ(masks.loading, c.cores[0]);
        EXPECT_EQ(masks.render, c.cores[1]);
        EXPECT_EQ(masks.process, c.cores[1]);
    }
}

// The lists are compared index by index, so moving a declaration fails the test just as renaming
// it does.
TEST(GameRendererTest, TheViewAndObjectGlobalsAreDeclaredInOrder)
{
    struct Declared
    {
        std::string name;
        int32_t format;
    };
    const std::vector<Declared> view = {
        {"VIEW", 20002},
        {"PROJECTION", 20002},
        {"VIEWINV", 20002},
        {"CAMPOS", 10115},
        {"VIEWPORTOFFSET", 115},
        {"QUADOFFSET", 115},
        {"HIGHCONTRAST", 114},
        {"TIME", 114},
        {"MAXANISOTROPY", 10021},
        {"SCREENSIZE", 115},
        {"WORLDBOUND", 116},
        {"VIEWPORTOFFSETSCALE", 116},
        {"QUADVIEWPORTOFFSETSCALE", 116},
    };
    const std::vector<Declared> object = {{"WORLD", 20002}, {"WORLDPOS", 10115}};
    // The pairs hold pointers, so one loop body checks both lists without copying them.
    for (const auto& [declared, expected] : {std::pair{&CRenderer::GetViewDeclarations(), &view},
                                             std::pair{&CRenderer::GetObjectDeclarations(), &object}})
    {
        // This has to be an ASSERT: the loop below indexes the declared list by the expected size
        // and would read past the end of a shorter one.
        ASSERT_EQ(declared->size(), expected->size());
        for (size_t i = 0; i < expected->size(); ++i)
        {
            EXPECT_EQ(std::string((*declared)[i].name), (*expected)[i].name) << i;
            EXPECT_EQ((*declared)[i].format, (*expected)[i].format) << (*expected)[i].name;
            EXPECT_EQ((*declared)[i].Quantity, 1u) << (*expected)[i].name;
        }
    }
    // The sizes were checked above, so this ties the two constants to 13 and 2; a new declaration
    // needs its constant raised as well.
    EXPECT_EQ(CRenderer::GetViewDeclarations().size(), size_t(CRenderer::kViewDeclarationCount));
    EXPECT_EQ(CRenderer::GetObjectDeclarations().size(), size_t(CRenderer::kObjectDeclarationCount));
}

// The fixed table of shader names the materials are found and tested by, in its order; past its
// end nothing.
TEST(GameRendererTest, TheShaderNameTableHoldsEveryNameInItsOrder)
{
    using Gnar::Gfx::CRenderer;
    // A name's position here is its EShaderName value, from 0 for army_painter to 28 for
    // spider_web, so inserting a name shifts all that follow.
    const std::vector<std::string> expected = {"army_painter",
                                               "army_painter_as",
                                               "props_painter",
                                               "props_painter_as",
                                               "props_painter_activ",
                                               "props_painter_team",
                                               "props_painter_fwd",
                                               "props_painter_offset",
                                               "tree_billboard_activ",
                                               "unifiedshaderattach",
                                               "unifiedshaderattach_as",
                                               "particle_all",
                                               "decal_nmap",
                                               "decal_nmap_build",
                                               "decal_nmap_buildt",
                                               "water_lake",
                                               "glass",
                                               "weapon_trail",
                                               "light_point",
                                               "light_point_sm",
                                               "light_point_sm_hw",
                                               "light_point_sm_pcf",
                                               "light_point_sm_pois",
                                               "light_ambient_cube",
                                               "light_ambient_sun_cube",
                                               "cloud",
                                               "cloud_border",
                                               "shield",
                                               "spider_web"};
    std::vector<std::string> names;
    // The loop runs to the enum's own Count, so an enumerator added without a name in the list
    // above makes the lengths differ.
    for (int i = 0; i < int(CRenderer::EShaderName::Count); ++i)
        names.emplace_back(CRenderer::ShaderName(CRenderer::EShaderName(i)));
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(CRenderer::ShaderName(CRenderer::EShaderName::Count), "");
}

namespace
{
// A device layer that refuses every device it is asked for.
class CRefusingGpuSystem : public Platform::Gpu::NullGpuSystem
{
public:
    // Only device creation is replaced; everything else still behaves as in the null system. The
    // parameters are unnamed because the refusal does not depend on them.
    std::unique_ptr<Platform::Gpu::IGpuDevice> CreateDevice(uint32_t, Platform::Gpu::DeviceType, void*,
                                                            uint32_t,
                                                            Platform::Gpu::PresentParameters&) override
    {
        return nullptr;
    }
};
} // namespace

TEST(GameRendererTest, ADeviceThatCannotStartFailsTheStartInsteadOfBeingWaitedFor)
{
    // Declared before the renderer, the capture is in place when Init logs and is destroyed after
    // the renderer.
    Common::CLogCapture log;
    CRenderer renderer;
    // The system must be set before Init, which is where the device is asked for.
    renderer.GetDevice()->SetGpuSystem(std::make_unique<CRefusingGpuSystem>());
    EXPECT_FALSE(renderer.Init(640, 480, false, false));
    EXPECT_TRUE(log.Contains("The render device cannot start"));
    // The start stops at the device: nothing that needs one is made.
    EXPECT_EQ(renderer.GetShadowLightManager(), nullptr);
    EXPECT_EQ(renderer.GetSecondCameraTexture(), nullptr);
}
