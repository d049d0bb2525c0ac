// Props drawn by the game renderer on OpenGL under a real X server (Xvfb in CI): render objects
// made of the sample prop models load through the world's base octree, the scene step draws
// their boxes with the "props_painter" effect, and the window read back shows each box in the
// colour of its model's source where the main camera projects its corners, the clear colour
// elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/BoxPicture.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/FogOfWarContext.h"
#include "Src/Gfx/GameScene.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Support/DeviceRefusals.h"
#include "Support/GlTestSupport.h"
#include "Support/TempFolder.h"
#include "Support/WindowCapture.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/MaterialLibrary.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/Texture.h"

using namespace Gnar;
using namespace Gnar::Gfx;

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;
struct SProp
{
    const char* model;
    Common::Vector3 foot;
};
const SProp kProps[] = {
    {"crate", {-160.0f, 0.0f, 0.0f}},
    {"barrel", {150.0f, 60.0f, 0.0f}},
    {"pillar", {0.0f, 200.0f, 0.0f}},
};

class PropsPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GlTest::HasDisplay())
            GTEST_SKIP() << GlTest::kNoDisplay;
        m_previousEffects = ZorRenderer::GetRendererDataProvider().GetDataFolder();
        ZorRenderer::GetRendererDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
        m_sheets.Init(&m_language);
        ASSERT_TRUE(m_renderer.Init(kWidth, kHeight, false, false));
        m_started = true;
        ASSERT_STREQ(m_renderer.GetDevice()->GetGpuSystem()->GetBackendName(), "opengl");
        GfxTest::StartGameScene(m_renderer);
    }
    void TearDown() override
    {
        if (!m_started)
            return;
        m_objects.clear();
        GfxTest::EndGameScene(m_renderer);
        ZorRenderer::GetRendererDataProvider().SetDataFolder(m_previousEffects.c_str());
        EXPECT_EQ(TestSupport::DeviceRefusals(m_log), "") << "the device refused what the game asked of it";
    }

    CWorld& World() { return *CGame::GetInstance().GetWorld(); }
    CCamera& Camera() { return *CGame::GetInstance().GetMainCamera(); }
    // As the program's frame: the loading objects stepped, the octrees' queues applied, a frame.
    void Frame()
    {
        UpdateLoadingObjects();
        World().Update(16.0f);
        m_renderer.Render(16.0f, 16.0f);
    }
    CObject* MakeProp(const SProp& prop)
    {
        CObjectDesc desc;
        std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "models/props/%s.mdl", prop.model);
        desc.m_position = Common::FixedVector3::FromVector3(prop.foot);
        m_objects.push_back(CObject::Create(desc));
        return m_objects.back().get();
    }
    // Frames until every object is loaded, for ten seconds at most.
    bool WaitForLoad()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Frame();
            if (std::all_of(m_objects.begin(), m_objects.end(),
                            [](const auto& object) { return object->IsLoaded(); }))
                return true;
        }
        return false;
    }
    // Frames until the window shows the outlines (it maps and compiles asynchronously); the last
    // mismatch after twenty seconds.
    std::string RenderUntilShown(const std::vector<GfxTest::SOutline>& outlines, size_t& boxPixels)
    {
        void* window = m_renderer.GetRenderThread()->GetWindow().GetHandle();
        std::string mismatch = "nothing captured";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Frame();
            // The next frame's begin presents this one.
            Frame();
            std::vector<uint32_t> pixels;
            if (!TestSupport::CaptureWindow(window, pixels, kWidth, kHeight))
                continue;
            mismatch = GfxTest::Mismatch(outlines, pixels, kWidth, kHeight, boxPixels);
            if (mismatch.empty())
                return mismatch;
        }
        return mismatch;
    }

    // Everything logged from the start to the end of the scene.
    const Common::CLogCapture m_log;
    TestSupport::CDataFolderGuard m_data{VORLUND_BINARY_DIR "/data"};
    LanguageContext m_language;
    DataSheetManager m_sheets;
    std::string m_previousEffects;
    CRenderer m_renderer;
    bool m_started = false;
    std::vector<std::unique_ptr<CObject>> m_objects;
};
} // namespace

TEST_F(PropsPictureTest, EachPropsBoxShowsInItsColourWhereTheCameraProjectsIt)
{
    Camera().Place(Common::FixedVector3::FromVector3({0.0f, -700.0f, 900.0f}),
                   Common::FixedVector3::FromVector3({0.0f, 50.0f, 80.0f}));
    std::vector<GfxTest::SOutline> outlines;
    for (const SProp& prop : kProps)
    {
        CObject* object = MakeProp(prop);
        EXPECT_TRUE(object->IsInWorld()) << prop.model;
        EXPECT_FALSE(object->IsLoaded()) << prop.model;
        outlines.push_back(GfxTest::Project(Camera(), GfxTest::ReadPropBox(prop.model, {prop.foot})));
        // The scene keeps every box inside the picture.
        for (const GfxTest::SPoint corner : outlines.back().hull)
            ASSERT_TRUE(corner.x > 0.0f && corner.x < kWidth && corner.y > 0.0f && corner.y < kHeight)
                << prop.model << " at " << corner.x << ", " << corner.y;
    }
    // Loaded once the model's copy reached the link, its nodes then the model's one box.
    ASSERT_TRUE(WaitForLoad());
    for (const auto& object : m_objects)
    {
        EXPECT_EQ(object->GetLink().GetNodes().Count(), 1);
        EXPECT_EQ(object->GetLink().GetOctree(), World().GetOctree(0));
    }
    size_t boxPixels = 0;
    EXPECT_EQ(RenderUntilShown(outlines, boxPixels), "");
    // The boxes were compared over more than a thousand pixels, not a few.
    EXPECT_GT(boxPixels, 1000u);
}

// The fog's blank texture is made on the device: the lake's material, which samples it, becomes
// ready, and nothing is refused on the way.
TEST_F(PropsPictureTest, TheFogTextureIsMadeOnTheDeviceAndTheMaterialSamplingItBecomesReady)
{
    const ZorRenderer::Texture* fog = m_renderer.GetFogOfWarContext()->GetBlankTexture();
    ASSERT_TRUE(fog && fog->m_pRef);
    const ZorRenderer::PropertyModifier* lake =
        m_renderer.GetRenderThread()->GetMaterialLibrary()->GetMaterial("water_lake");
    ASSERT_NE(lake, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(fog->IsReady() && lake->IsReady()) && std::chrono::steady_clock::now() < deadline)
        Frame();
    EXPECT_TRUE(fog->IsReady());
    EXPECT_TRUE(fog->m_pRef->HasDeviceSide());
    EXPECT_TRUE(lake->IsReady());
}
