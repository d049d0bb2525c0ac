// Props drawn by the game renderer on OpenGL under a real X server (Xvfb in CI): render objects
// made of the sample prop models load through the world's base octree, the scene step draws
// their boxes with the "props_painter" effect, and the window read back shows each box in the
// colour of its model's source where the main camera projects its corners, the clear colour
// elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/GameScene.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Support/GlTestSupport.h"
#include "Support/TempFolder.h"
#include "Support/WindowCapture.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "tools/zef/LinkSource.h"

using namespace Gnar;
using namespace Gnar::Gfx;

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The scene step clears to black; the gamma pass at the default gamma leaves colours as they are.
constexpr uint32_t kClear = 0x000000u;
// Pixels this close to a box's outline are not compared.
constexpr float kEdge = 1.5f;
constexpr int kTolerance = 3;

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

// A box as its model's source gives it: its node's place over the foot, half extents, colour.
struct SBox
{
    Common::Vector3 centre;
    std::array<float, 3> half{};
    uint32_t colour = 0;
};

SBox ReadBox(const SProp& prop)
{
    const std::string path = std::string(VORLUND_SOURCE_DIR "/data/models/props/") + prop.model + ".zeflink";
    ZefTool::LinkSource source;
    std::string error;
    EXPECT_TRUE(ZefTool::ParseLinkSource(TestSupport::ReadFile(path), source, error)) << error;
    SBox box;
    if (source.nodes.size() != 1 || !source.nodes[0].IsDrawn())
    {
        ADD_FAILURE() << prop.model << " is not one drawn node";
        return box;
    }
    const ZefTool::SourceNode& node = source.nodes[0];
    box.centre = {prop.foot.x + node.position[0], prop.foot.y + node.position[1],
                  prop.foot.z + node.position[2]};
    box.half = node.box;
    for (int c = 0; c < 3; ++c)
        box.colour |= uint32_t(std::lround(node.colour[size_t(c)] * 255.0f)) << (16 - 8 * c);
    return box;
}

struct SPoint
{
    float x, y;
};

// The convex outline of points, counter-clockwise in screen pixels (y down: clockwise on the page).
std::vector<SPoint> Hull(std::vector<SPoint> points)
{
    std::sort(points.begin(), points.end(),
              [](SPoint a, SPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto cross = [](SPoint o, SPoint a, SPoint b)
    { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<SPoint> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, low = k + 1; i-- > 0;)
    {
        while (k >= low && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// The distance of the point inside the outline to its nearest edge; negative outside.
float Inside(const std::vector<SPoint>& hull, SPoint p)
{
    float nearest = 1e9f;
    for (size_t i = 0; i < hull.size(); ++i)
    {
        const SPoint a = hull[i];
        const SPoint b = hull[(i + 1) % hull.size()];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        const float side = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
        nearest = std::min(nearest, side);
    }
    return nearest;
}

struct SOutline
{
    std::vector<SPoint> hull;
    uint32_t colour;
};

// The first pixel off its expected colour, the count compared; empty when all match.
std::string Mismatch(const std::vector<SOutline>& outlines, const std::vector<uint32_t>& pixels,
                     size_t& boxPixels)
{
    boxPixels = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const SPoint centre{float(x) + 0.5f, float(y) + 0.5f};
            uint32_t expected = kClear;
            bool near = false;
            int covering = 0;
            for (const SOutline& outline : outlines)
            {
                const float inside = Inside(outline.hull, centre);
                near = near || std::fabs(inside) < kEdge;
                if (inside >= kEdge)
                {
                    expected = outline.colour;
                    ++covering;
                }
            }
            // Near an outline, or where boxes overlap on the screen, nothing is compared.
            if (near || covering > 1)
                continue;
            boxPixels += expected != kClear;
            const uint32_t shown = pixels[size_t(y) * kWidth + size_t(x)];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((shown >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > kTolerance)
                {
                    char text[96];
                    std::snprintf(text, sizeof(text), "pixel %d, %d shows 0x%06X, expected 0x%06X", x, y,
                                  shown, expected);
                    return text;
                }
        }
    return {};
}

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
    // The outline of the box's eight corners projected by the main camera.
    SOutline Project(const SBox& box)
    {
        std::vector<SPoint> corners;
        for (int i = 0; i < 8; ++i)
        {
            const Common::Vector3 corner{box.centre.x + (i & 1 ? box.half[0] : -box.half[0]),
                                         box.centre.y + (i & 2 ? box.half[1] : -box.half[1]),
                                         box.centre.z + (i & 4 ? box.half[2] : -box.half[2])};
            SPoint point{};
            Camera().ProjectToScreen(Common::FixedVector3::FromVector3(corner), point.x, point.y);
            corners.push_back(point);
        }
        return {Hull(corners), box.colour};
    }
    // Frames until the window shows the outlines (it maps and compiles asynchronously); the last
    // mismatch after twenty seconds.
    std::string RenderUntilShown(const std::vector<SOutline>& outlines, size_t& boxPixels)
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
            mismatch = Mismatch(outlines, pixels, boxPixels);
            if (mismatch.empty())
                return mismatch;
        }
        return mismatch;
    }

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
    std::vector<SOutline> outlines;
    for (const SProp& prop : kProps)
    {
        CObject* object = MakeProp(prop);
        EXPECT_TRUE(object->IsInWorld()) << prop.model;
        EXPECT_FALSE(object->IsLoaded()) << prop.model;
        outlines.push_back(Project(ReadBox(prop)));
        // The scene keeps every box inside the picture.
        for (const SPoint corner : outlines.back().hull)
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
