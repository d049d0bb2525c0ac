// Interface panels drawn by the game renderer on OpenGL under a real X server (Xvfb in CI): the
// built sample project's "Panel" of the look "common", a clipped panel inside it reaching past
// its edge and a half-faded panel over both, drawn by the GUI's frame through CRenderer::Render;
// the window read back shows each part of the nine-slice frame in its picture's colour where
// the frame puts it, the scene around the panels, the child cut at its parent's edge and the
// faded middle mixed with what is behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/GameScene.h"
#include "Src/Gfx/Renderer.h"
#include "Support/DeviceRefusals.h"
#include "Support/GlTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "Support/WindowCapture.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/ImagesetManager.h"
#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Obj/Node.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/Screen.h"
#include "ZorGui/System.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/Shader.h"

using namespace Gnar::Gfx;

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kTolerance = 3;

// The colours of the sample picture's frame cells (0xRRGGBB).
constexpr uint32_t kTopLeft = 0xC82828u;
constexpr uint32_t kTop = 0x28C828u;
constexpr uint32_t kTopRight = 0x2828C8u;
constexpr uint32_t kRight = 0xC8C828u;
constexpr uint32_t kBottomRight = 0xC828C8u;
constexpr uint32_t kBottom = 0x28C8C8u;
constexpr uint32_t kBottomLeft = 0xF08C14u;
constexpr uint32_t kLeft = 0x8C14F0u;
constexpr uint32_t kMiddle = 0xF0DCA0u;
// The scene step clears to black.
constexpr uint32_t kScene = 0x000000u;

// Half of the colour over the other, as the blend of an alpha of 127 / 255 makes it.
uint32_t Half(uint32_t over, uint32_t under)
{
    const float alpha = 127.0f / 255.0f;
    uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const float channel =
            float((over >> shift) & 0xFF) * alpha + float((under >> shift) & 0xFF) * (1.0f - alpha);
        mixed |= uint32_t(channel + 0.5f) << shift;
    }
    return mixed;
}

struct Sample
{
    int x, y;
    uint32_t colour;
    const char* what;
};

// The panel at (100, 50), 200 x 120; its child at (250, 110), 100 x 40, cut at x = 300; the
// faded panel at (20, 120), 110 x 30, its middle over the scene and over the panel's left edge.
const std::vector<Sample> kSamples = {
    {103, 53, kTopLeft, "panel top-left corner"},
    {200, 53, kTop, "panel top edge"},
    {296, 53, kTopRight, "panel top-right corner"},
    {296, 100, kRight, "panel right edge"},
    {296, 166, kBottomRight, "panel bottom-right corner"},
    {200, 166, kBottom, "panel bottom edge"},
    {103, 166, kBottomLeft, "panel bottom-left corner"},
    {103, 100, kLeft, "panel left edge"},
    {200, 100, kMiddle, "panel middle"},
    {50, 30, kScene, "scene above the panels"},
    {310, 200, kScene, "scene below the panels"},
    {253, 113, kTopLeft, "child top-left corner"},
    {280, 113, kTop, "child top edge"},
    {253, 130, kLeft, "child left edge"},
    {280, 130, kMiddle, "child middle"},
    {305, 130, kScene, "child past the panel's edge"},
    {316, 113, kScene, "child's top edge past the panel's edge"},
    {50, 135, Half(kMiddle, kScene), "faded middle over the scene"},
    {104, 135, Half(kMiddle, kLeft), "faded middle over the panel's left edge"},
};

std::string Mismatch(const std::vector<uint32_t>& pixels)
{
    for (const Sample& sample : kSamples)
    {
        const uint32_t shown = pixels[size_t(sample.y) * kWidth + size_t(sample.x)];
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((shown >> shift) & 0xFF) - int((sample.colour >> shift) & 0xFF)) > kTolerance)
            {
                char text[160];
                std::snprintf(text, sizeof(text), "%s at %d, %d shows 0x%06X, expected 0x%06X", sample.what,
                              sample.x, sample.y, shown, sample.colour);
                return text;
            }
    }
    return "";
}

class GuiPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GlTest::HasDisplay())
            GTEST_SKIP() << GlTest::kNoDisplay;
        m_previousEffects = ZorRenderer::GetRendererDataProvider().GetDataFolder();
        ZorRenderer::GetRendererDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
        // The render contexts take their effects from the shader sheets.
        m_sheets.Init(&m_language);
        ASSERT_TRUE(m_renderer.Init(kWidth, kHeight, false, false));
        m_started = true;
        ASSERT_STREQ(m_renderer.GetDevice()->GetGpuSystem()->GetBackendName(), "opengl");
        GfxTest::StartGameScene(m_renderer);
        // As the program starts the toolkit and its GUI actor the project.
        m_gui = std::make_unique<ZorGui::System>(nullptr, m_renderer.GetRenderThread());
        m_gui->Init();
        m_gui->GetScreen().SetSize(kWidth, kHeight);
        ASSERT_NE(m_gui->CreateBucket(), nullptr);
        ASSERT_TRUE(m_gui->LoadProject("gui/init.gui", nullptr));
    }
    void TearDown() override
    {
        if (!m_started)
            return;
        m_gui.reset();
        GfxTest::EndGameScene(m_renderer);
        ZorRenderer::GetRendererDataProvider().SetDataFolder(m_previousEffects.c_str());
        EXPECT_EQ(TestSupport::DeviceRefusals(m_log), "") << "the device refused what the game asked of it";
    }
    void Frame() { m_renderer.Render(16.0f, 16.0f); }
    ZorGui::BaseObj* Panel(const char* name, ZorGui::BaseObj* parent, float x, float y, float width,
                           float height)
    {
        ZorGui::BaseObj* panel = m_gui->GetObjManager().CreateFromLook(name, parent, "common", "Panel");
        EXPECT_NE(panel, nullptr) << name;
        if (!panel)
            return nullptr;
        panel->SetPosition(ZorGui::UDim2(0, x, 0, y), 0);
        panel->SetSize(ZorGui::UDim2(0, width, 0, height), 0);
        return panel;
    }

    const Common::CLogCapture m_log;
    TestSupport::CDataFolderGuard m_data{VORLUND_BINARY_DIR "/data"};
    Gnar::LanguageContext m_language;
    Gnar::DataSheetManager m_sheets;
    std::string m_previousEffects;
    CRenderer m_renderer;
    bool m_started = false;
    std::unique_ptr<ZorGui::System> m_gui;
};
} // namespace

TEST_F(GuiPictureTest, FramedPanelsShowTheirPartsClippedAndFadedOverTheScene)
{
    ZorGui::BaseObj& root = m_gui->GetObjManager().GetDrawnObjRoot();
    ZorGui::BaseObj* panel = Panel("Panel", &root, 100, 50, 200, 120);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(Panel("Child", panel, 150, 60, 100, 40), nullptr);
    ZorGui::BaseObj* faded = Panel("Faded", &root, 20, 120, 110, 30);
    ASSERT_NE(faded, nullptr);
    faded->SetAlpha(0.5f);

    // Loaded: the project's texture in the GUI bucket and the "gui" effect.
    const ZorGui::Imageset* common = m_gui->GetImagesetManager().FindImageset("common");
    ASSERT_NE(common, nullptr);
    ZorRenderer::Shader* shader = m_gui->GetGuiShader();
    ASSERT_NE(shader, nullptr);
    const auto loadDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(common->IsTextureReady() && shader->IsCompiled()) &&
           std::chrono::steady_clock::now() < loadDeadline)
    {
        shader->EnsureCompiled(*m_renderer.GetDevice(), false);
        Frame();
    }
    ASSERT_TRUE(common->IsTextureReady()) << "the common texture loads from the data folder";
    ASSERT_TRUE(shader->IsCompiled());
    for (const std::string& line : m_log.Lines())
        EXPECT_FALSE(line.find("Cannot read") != std::string::npos &&
                     line.find("common.dds") != std::string::npos)
            << "the texture's path is resolved once: " << line;

    void* window = m_renderer.GetRenderThread()->GetWindow().GetHandle();
    std::string mismatch = "nothing captured";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!mismatch.empty() && std::chrono::steady_clock::now() < deadline)
    {
        Frame();
        // The next frame's begin presents this one.
        Frame();
        std::vector<uint32_t> pixels;
        if (TestSupport::CaptureWindow(window, pixels, kWidth, kHeight))
        {
            mismatch = Mismatch(pixels);
        }
    }
    EXPECT_EQ(mismatch, "");
}
