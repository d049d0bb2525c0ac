// The game renderer on the null device with the built sample sheets and effects: the render
// contexts in their order, one frame's trace through them, resizes, the extra views, the
// device-reset ring, the world's time and bucket, and the shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Common/Crc32.h"
#include "Platform/Gpu/GpuEffect.h"
#include "Platform/Gpu/NullGpu.h"
#include "Src/Config/Config.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/CSMContext.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/DebugView.h"
#include "Src/Gfx/DeferredContext.h"
#include "Src/Gfx/DeviceResetCallback.h"
#include "Src/Gfx/FogOfWarContext.h"
#include "Src/Gfx/ForwardAlphaContext.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/GameScene.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/OmniSMContext.h"
#include "Src/Gfx/RenderContext.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/RestoreContext.h"
#include "Src/Gfx/ShadowLightManager.h"
#include "Src/Gfx/SharedGeometry.h"
#include "Src/Gfx/World.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/AbstractMaterial.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialLibrary.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderTestSupport.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/SkeletonAnimSet.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureHolder.h"

using namespace Gnar;
using namespace Gnar::Gfx;

namespace
{
// Both sizes are odd so that integer division shows: 1281 / 2 gives 640 and 721 / 2 gives 360. The
// resize test then goes to 1280x720, one less each way, so a value left from the old size is
// caught.
constexpr int kWidth = 1281;
constexpr int kHeight = 721;

// Two floats of a material's constant.
std::vector<float> Floats(const ZorRenderer::Material& material, const char* name, uint32_t count)
{
    // The vector starts at -1, so a constant that GetValue does not write fails the caller's
    // comparison instead of passing as a zero.
    std::vector<float> values(count, -1.0f);
    // GetValue returns a size in bytes, four for each float: a count of 2 must give 8. The check
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    const uint32_t size = material.GetStreamBuffer().GetValue(name, values.data(), 1, 0);
    EXPECT_EQ(size, count * 4) << name;
    return values;
}

// A context that writes down what the frame asks of it and the roots it is given.
class CRecordingContext : public CRenderContext
{
public:
    // The log is held by reference, so it has to outlive the context. Sharing one log between
    // contexts is what makes their relative order visible.
    explicit CRecordingContext(std::vector<std::string>& log) : m_log(log) {}
    void Update(float) override { m_log.push_back(std::string("Update ") + GetName()); }
    void Render(CRenderer&, ZorRenderer::LOctreeRoot* const* roots) override
    {
        m_log.push_back(std::string("Render ") + GetName());
        // The array is one entry longer than the limit on displayed roots, and the copy takes that
        // last entry too: nine pointers for a limit of eight. Each Render replaces the copy, so a
        // test sees the latest frame's roots.
        m_roots.assign(roots, roots + CRenderer::kMaxDisplayedRoots + 1);
    }
    // These are plain pointers owned elsewhere, good for comparing after a frame but not for
    // keeping beyond the octrees' life.
    std::vector<ZorRenderer::LOctreeRoot*> m_roots;

private:
    std::vector<std::string>& m_log;
};

// A device-reset listener that counts its calls in a shared log.
class CResetListener : public CDeviceResetCallback
{
public:
    // Being built and being destroyed are all it takes to join and leave the ring, as the tests
    // make no other call. The id tells the listeners apart in the shared log.
    CResetListener(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
    void OnDeviceReset() override { m_log.push_back(m_id); }

private:
    std::vector<int>& m_log;
    int m_id;
};

// Each test gets a started renderer on a null device that traces its calls, but no scene: a test
// that needs the world, its cameras or the standard contexts calls StartScene first. The settings
// object is shared with the device, so the test reads the trace from its own pointer.
class GameRendererFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data provider is shared by the whole program, so its folder is remembered here and
        // put back in TearDown. Otherwise later tests would read from this fixture's folder.
        m_previousEffects = ZorRenderer::GetRendererDataProvider().GetDataFolder();
        ZorRenderer::GetRendererDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
        // The sheets are loaded before the renderer starts because GetShader looks shaders up in
        // the database and asserts on a name it does not find.
        m_sheets.Init(&m_language);
        m_settings->EnableTrace();
        // The GPU system has to be in place before Init, which starts the renderer on it. Tracing
        // is switched on just before, so the start is traced as well.
        m_renderer.GetDevice()->SetGpuSystem(std::make_unique<Platform::Gpu::NullGpuSystem>(m_settings));
        // A failure here skips the test's body, but googletest still runs TearDown.
        ASSERT_TRUE(m_renderer.Init(kWidth, kHeight, false, false));
        m_started = true;
    }
    void TearDown() override
    {
        // This runs whatever the test left behind: no scene at all, a released world, or a
        // renderer that was already shut down with the game's world set to null. A change to
        // EndGameScene has to keep all of these working.
        GfxTest::EndGameScene(m_renderer);
        ZorRenderer::GetRendererDataProvider().SetDataFolder(m_previousEffects.c_str());
    }

    // The application's world with its base octree displayed, its main camera, the contexts.
    void StartScene() { GfxTest::StartGameScene(m_renderer); }
    // The pointer is followed without a check, so call this only while the game holds a world. The
    // shut-down test sets it to null and does not call this again.
    CWorld& World() { return *CGame::GetInstance().GetWorld(); }
    ZorRenderer::RenderThread& Thread() { return *m_renderer.GetRenderThread(); }
    // One frame, run to its end on the render thread.
    void Frame()
    {
        // The render thread works behind this call. The flush waits for it, so that the trace and
        // the materials can be read straight afterwards.
        m_renderer.Render(16.0f, 16.0f);
        // A failed ASSERT in a helper returns from the helper only: the test that called Frame
        // goes on, marked as failed.
        ASSERT_TRUE(RenderTest::FlushReleaseQueue(Thread()));
    }
    // Frames until the Restore and gamma effects are compiled (they load on the worker threads).
    bool FramesUntilCompiled()
    {
        // A frame is drawn on each try, so the number of frames before a test's own work varies.
        // Tests that read the trace therefore clear it afterwards, through TraceOneFrame.
        return RenderTest::WaitUntil(
            [&]
            {
                Frame();
                const ZorRenderer::DrawGeometry* restore = m_renderer.GetRestoreContext()->GetDrawGeometry();
                const ZorRenderer::DrawGeometry* gamma =
                    m_renderer.GetDeferredContext()->GetGammaPass()->m_pDrawGeometry;
                // The shader pointer is tested before IsCompiled because a draw geometry may not
                // have its shader yet in the first frames.
                return restore->m_property.GetShader() && restore->m_property.GetShader()->IsCompiled() &&
                       gamma->m_property.GetShader() && gamma->m_property.GetShader()->IsCompiled();
            });
    }
    // The trace of one frame from its scene's begin to its end.
    std::vector<std::string> TraceOneFrame()
    {
        // Clearing first drops the lines of the start and of earlier frames, which would otherwise
        // supply the first BeginScene found below.
        m_settings->ClearTrace();
        Frame();
        // The frame's end presents at the next begin: a second frame closes the first's trace.
        const std::vector<std::string> trace = m_settings->GetTrace();
        // The result runs from the first BeginScene to the EndScene after it, both included. For
        // the lines "Reset", "BeginScene", "Clear", "EndScene", "Present" it holds the middle
        // three.
        std::vector<std::string> frame;
        bool inScene = false;
        for (const std::string& line : trace)
        {
            if (line == "BeginScene")
                inScene = true;
            if (inScene)
                frame.push_back(line);
            // The break comes after the push so that EndScene is kept as the last line, which the
            // frame test relies on. An EndScene with no BeginScene before it stops the loop with
            // an empty result.
            if (line == "EndScene")
                break;
        }
        return frame;
    }

    // Members are destroyed in reverse order, so the renderer, declared below, goes before the
    // sheets, the language, the data folder guard and these settings. Keep it last among them.
    std::shared_ptr<Platform::Gpu::NullGpuSettings> m_settings =
        std::make_shared<Platform::Gpu::NullGpuSettings>();
    TestSupport::CDataFolderGuard m_data{VORLUND_BINARY_DIR "/data"};
    // The sheets are initialised with this object's address, so it is declared before them and
    // outlives them.
    LanguageContext m_language;
    DataSheetManager m_sheets;
    std::string m_previousEffects;
    CRenderer m_renderer;
    bool m_started = false;
};

// The index of the first line at or after "from" that starts with the prefix, or lines.size() when
// there is none. Searches can be chained: a missing step gives the size, a search from there gives
// the size again, and one ASSERT_LT at the end of the chain catches it.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& prefix, size_t from = 0)
{
    // Asking rfind to look from position 0 makes it test the start of the line alone, so a match
    // further along does not count.
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0)
            return i;
    return lines.size();
}

// The id N of the effect whose trace has a line "Effect N <what>".
std::string EffectOf(const std::vector<std::string>& lines, const std::string& what)
{
    for (const std::string& line : lines)
    {
        // The leading space makes the match start at a whole word. In "Effect 3 SetTexture
        // FinalScene" the space before "SetTexture" is at 8, so the result is "Effect 3", the word
        // included.
        const size_t at = line.find(' ' + what);
        if (line.rfind("Effect ", 0) == 0 && at != std::string::npos)
            return line.substr(0, at);
    }
    // No real result can equal "none", as those start with "Effect ". Callers can test for it, and
    // a search for "none Begin " finds nothing.
    return "none";
}
// The effect of the frame's first "Begin": the Restore draw's.
std::string RestoreEffect(const std::vector<std::string>& lines)
{
    // This relies on Restore being the first context in the list. A context that draws ahead of it
    // would be taken for Restore here.
    for (const std::string& line : lines)
    {
        const size_t at = line.find(" Begin ");
        if (line.rfind("Effect ", 0) == 0 && at != std::string::npos)
            return line.substr(0, at);
    }
    return "none";
}
} // namespace

TEST_F(GameRendererFrameTest, TheContextsAreMadeInTheirOrderWithTheirNamesKeysAndSettings)
{
    StartScene();
    const char* names[] = {"Restore", "FogOfWar", "OmniSM", "CSM", "Deferred", "ForwardAlpha", "PostProcess"};
    // The count is an ASSERT because the loop below follows the pointer of each of the seven
    // contexts.
    ASSERT_EQ(m_renderer.GetContextCount(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_STREQ(m_renderer.GetContext(i)->GetName(), names[i]);
        // The key is the CRC-32 of the name with 0xFFFFFFFF as the starting value, so another seed
        // or another spelling of the name gives a different key.
        EXPECT_EQ(m_renderer.GetContext(i)->GetNameKey(), Common::Crc32String(names[i], 0xFFFFFFFFu))
            << names[i];
        // The comparison gives the expected flag: true for index 4, Deferred, and false for the
        // other six.
        EXPECT_EQ(m_renderer.GetContext(i)->GetUpdateAnimations(), i == 4) << names[i];
    }
    EXPECT_EQ(m_renderer.GetContext(0), m_renderer.GetRestoreContext());
    EXPECT_EQ(m_renderer.GetContext(4), m_renderer.GetDeferredContext());
    EXPECT_FALSE(m_renderer.GetFogOfWarContext()->IsCullerEnabled());
    EXPECT_FALSE(m_renderer.GetFogOfWarContext()->IsFogShown());
    EXPECT_EQ(m_renderer.GetOmniSMContext()->GetMapCount(), CConfig::GetInstance().m_iOmniShadowNumber);
    EXPECT_TRUE(m_renderer.GetCSMContext()->IsSetUp());
    EXPECT_EQ(m_renderer.GetShadowLightManager()->GetMapSize(), 64);
    // The value is 0xFE7FFFFF: every step bit is set except bits 23 and 24, since 0x1800000 is
    // 0x1000000 plus 0x800000.
    EXPECT_EQ(m_renderer.GetDeferredContext()->GetStepMask(), ~0x1800000u);

    // The odd screen size gives the temporary targets its truncated half and quarter.
    const struct
    {
        int divisor;
        const char* name;
        uint32_t width, height;
    } temps[] = {{1, "TEMPSCREEN_DIV1", 1281, 721},
                 {2, "TEMPSCREEN_DIV2", 640, 360},
                 {4, "TEMPSCREEN_DIV4", 320, 180}};
    for (const auto& temp : temps)
    {
        // The argument is the divisor itself, 1, 2 or 4, and not an index into a list.
        const ZorRenderer::Texture* texture = m_renderer.GetTempScreen(temp.divisor);
        ASSERT_NE(texture, nullptr) << temp.name;
        EXPECT_STREQ(texture->GetName(), temp.name);
        EXPECT_EQ(texture->m_pRef->m_width, temp.width) << temp.name;
        EXPECT_EQ(texture->m_pRef->m_height, temp.height) << temp.name;
    }
    const ZorRenderer::Texture* diffuse = m_renderer.GetSecondCameraTexture();
    ASSERT_NE(diffuse, nullptr);
    EXPECT_STREQ(diffuse->GetName(), "DIFFUSE");
    EXPECT_EQ(diffuse->m_pRef->m_width, 1281u);

    // The full-screen material: the view globals, installed as the render thread's global one.
    const ZorRenderer::Material* screen = m_renderer.GetFullScreenMaterial();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Thread().GetGlobalMaterial(), screen);
    EXPECT_EQ(screen->GetStreamBuffer().GetElementCount(), 13u);
    // These floats are compared exactly. That holds as long as the renderer computes the value
    // with one float division too; multiplying by a rounded 1 / 1281 could differ in the last bit.
    EXPECT_EQ(Floats(*screen, "VIEWPORTOFFSET", 2), (std::vector<float>{0.5f / 1281, 0.5f / 721}));
    EXPECT_EQ(Floats(*screen, "SCREENSIZE", 2), (std::vector<float>{1281.0f, 721.0f}));
    EXPECT_EQ(Floats(*screen, "VIEWPORTOFFSETSCALE", 4), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(Floats(*screen, "QUADVIEWPORTOFFSETSCALE", 4), (std::vector<float>{0, 0, 1, 1}));
    // MAXANISOTROPY is an integer constant, so it is read into an int32_t and not through Floats.
    // The -1 shows when nothing was written.
    int32_t anisotropy = -1;
    screen->GetStreamBuffer().GetValue("MAXANISOTROPY", &anisotropy, 1, 0);
    EXPECT_EQ(anisotropy, CConfig::GetInstance().m_iMaxAnisotropy);
    // The painter blocks went to the material library by shader name.
    ZorRenderer::MaterialLibrary* library = Thread().GetMaterialLibrary();
    ASSERT_NE(library, nullptr);
    for (const char* name :
         {"army_painter", "props_painter_activ", "weapon_trail", "light_point_sm_pois", "spider_web"})
        EXPECT_NE(library->GetMaterial(name), nullptr) << name;
    // Names that differ by the "_as" suffix lead to the same block, so a constant set through one
    // is seen through the other. The line after shows that two painters do not share.
    EXPECT_EQ(library->GetMaterial("army_painter"), library->GetMaterial("army_painter_as"));
    EXPECT_NE(library->GetMaterial("army_painter"), library->GetMaterial("unifiedshaderattach"));
}

// The library is checked against a table with one row for each block. Tests for a new name belong
// in the row of the block it shares; a new block needs a row of its own.
TEST_F(GameRendererFrameTest, EachPainterBlockHasItsKindConstantsAndTexturesUnderEveryOneOfItsNames)
{
    StartScene();
    CDeferredContext& deferred = *m_renderer.GetDeferredContext();
    ZorRenderer::Texture* depth = deferred.GetTarget("GDEPTH");
    ZorRenderer::Texture* normal = deferred.GetTarget("GNORMAL");
    ZorRenderer::Texture* light = deferred.GetTarget("LIGHTACCU");
    ZorRenderer::Texture* scene = deferred.GetTarget("SCENET");
    ZorRenderer::Texture* fog = m_renderer.GetFogOfWarContext()->GetBlankTexture();
    // Without this check a missing target would put a null in the expected lists, where it would
    // match an empty texture slot.
    ASSERT_TRUE(depth && normal && light && scene && fog);
    // Names in a row must lead to one and the same block. Constants and textures are compared as
    // whole lists, so a row gives them in declaration order and slot order.
    struct SRow
    {
        std::vector<const char*> names;
        bool abstract;
        std::vector<std::string> constants;
        std::vector<ZorRenderer::Texture*> textures;
    };
    // Nine constants shared by several rows. Their order counts: moving one in the block's
    // declaration fails each row that uses this list.
    const std::vector<std::string> painter = {"OUTLINE_COLOR",   "OUTLINE_WIDTH",   "PAINTCOLOR10",
                                              "EFFECT_COLOR",    "USE_EFFECT_TEX",  "EFFECT_TEX_OPACITY",
                                              "EFFECT_PARAMS_1", "EFFECT_PARAMS_2", "EFFECT_COLOR_WEIGHT"};
    const SRow rows[] = {
        {{"army_painter", "army_painter_as"}, true, painter, {}},
        {{"unifiedshaderattach", "unifiedshaderattach_as"}, true, painter, {}},
        {{"particle_all"}, false, {}, {depth}},
        {{"water_lake", "glass", "shield"}, false, {"LIGHTDIRECTION", "LIGHTCOLOR"}, {depth, scene, fog}},
        {{"decal_nmap", "decal_nmap_build", "decal_nmap_buildt"}, false, {}, {depth}},
        {{"weapon_trail"}, true, {"TRAILTRANSFORMS", "CURRENTTIME", "OPACITY", "SUBDIVISION_COUNT"}, {}},
        {{"light_point", "light_point_sm", "light_point_sm_hw", "light_point_sm_pcf", "light_point_sm_pois"},
         false,
         {},
         {depth, normal}},
        {{"light_ambient_cube", "light_ambient_sun_cube"}, false, {}, {depth, normal, light}},
        {{"props_painter_activ", "tree_billboard_activ"}, true, painter, {fog}},
        {{"props_painter_team"}, true, {"OUTLINE_COLOR", "OUTLINE_WIDTH", "PAINTCOLOR10"}, {}},
        {{"props_painter_fwd"}, true, {"FORWARD_OPACITY"}, {light}},
        {{"cloud", "cloud_border"}, true, {}, {depth}},
        {{"spider_web"}, true, {}, {fog}},
    };
    ZorRenderer::MaterialLibrary* library = Thread().GetMaterialLibrary();
    ASSERT_NE(library, nullptr);
    std::vector<ZorRenderer::PropertyModifier*> blocks;
    for (const SRow& row : rows)
    {
        // The first name fetches the block and the loop below holds the others to it, so the later
        // checks need to look at one pointer per row.
        ZorRenderer::PropertyModifier* block = library->GetMaterial(row.names.front());
        ASSERT_NE(block, nullptr) << row.names.front();
        blocks.push_back(block);
        for (const char* name : row.names)
            EXPECT_EQ(library->GetMaterial(name), block) << name << " shares its row's block";
        // A block is either an AbstractMaterial or a Material. The two casts are checked
        // separately, so a block that is both, or neither, fails.
        EXPECT_EQ(dynamic_cast<ZorRenderer::AbstractMaterial*>(block) != nullptr, row.abstract)
            << row.names.front();
        EXPECT_EQ(dynamic_cast<ZorRenderer::Material*>(block) != nullptr, !row.abstract) << row.names.front();
        std::vector<ZorRenderer::InputElementDesc> declared;
        block->DeclareConstants(declared);
        std::vector<std::string> constants;
        for (const ZorRenderer::InputElementDesc& element : declared)
            constants.push_back(element.name);
        EXPECT_EQ(constants, row.constants) << row.names.front();
        std::vector<ZorRenderer::Texture*> textures;
        // Slots are read from 0 upwards. For "water_lake" that must give depth, then the scene,
        // then the fog texture.
        for (uint32_t i = 0; i < block->GetTextureCount(); ++i)
            textures.push_back(block->GetTexture(i));
        EXPECT_EQ(textures, row.textures) << row.names.front();
    }
    // Sorting puts equal pointers side by side and unique then squeezes them out, so it returns
    // the end only if all 13 rows gave different blocks. Two rows on one block would make it stop
    // one earlier.
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(std::unique(blocks.begin(), blocks.end()), blocks.end()) << "one block per row";
}

TEST_F(GameRendererFrameTest, AFrameDrawsRestoreTheSceneIntoTheFinalTargetAndItThroughTheGammaPass)
{
    StartScene();
    // An effect that is still compiling could leave its lines out of the trace, so the test waits
    // before it records a frame.
    ASSERT_TRUE(FramesUntilCompiled());
    const std::vector<std::string> frame = TraceOneFrame();
    // front and back must not be called on an empty vector, so this has to stop the test first.
    ASSERT_FALSE(frame.empty());
    ASSERT_EQ(frame.front(), "BeginScene");
    ASSERT_EQ(frame.back(), "EndScene");
    // The gamma pass is recognised by what it samples, the final scene, because effect numbers
    // depend on the order in which effects are made.
    const std::string gamma = EffectOf(frame, "SetTexture FinalScene");
    ASSERT_NE(gamma, "none");
    // Restore: the first effect the frame begins, before any target is bound.
    const std::string restore = RestoreEffect(frame);
    EXPECT_NE(restore, gamma);
    // The space after Begin and the whole effect name in the prefix keep "Effect 1" from matching
    // "Effect 12".
    const size_t restoreBegin = IndexOf(frame, restore + " Begin ");
    EXPECT_LT(restoreBegin, IndexOf(frame, "SetRenderTarget"));
    const size_t restoreDraw = IndexOf(frame, "DrawIndexedPrimitive", restoreBegin);
    // The slot number and the space after it pick the binding of target 0 and skip those of
    // further targets in the same step.
    const size_t sceneBind = IndexOf(frame, "SetRenderTarget 0 ", restoreDraw);
    ASSERT_LT(sceneBind, frame.size());
    // The whole line is kept, target included, so that searching for it again finds a binding of
    // this same target and no other.
    const std::string finalScene = frame[sceneBind];
    // The Deferred step clears its target to (0, 0, 0, 0) and depth 1.
    const size_t sceneClear = IndexOf(frame, "Clear ", sceneBind);
    ASSERT_LT(sceneClear, frame.size());
    EXPECT_NE(frame[sceneClear].find("0x00000000 1 0"), std::string::npos) << frame[sceneClear];
    // Then the frame binds the final scene again without clearing it ...
    const size_t rebind = IndexOf(frame, finalScene, sceneClear + 1);
    ASSERT_LT(rebind, frame.size());
    const size_t backBuffer = IndexOf(frame, "SetRenderTarget 0 ", rebind + 1);
    ASSERT_LT(backBuffer, frame.size());
    // The next binding of slot 0 after the scene's second one must name something else: that is
    // the default target the gamma pass draws to.
    EXPECT_NE(frame[backBuffer], finalScene);
    EXPECT_EQ(IndexOf(frame, "Clear ", rebind), frame.size()) << "nothing is cleared after the scene";
    // ... and the gamma pass draws it to the default target last.
    const size_t gammaBegin = IndexOf(frame, gamma + " Begin ", backBuffer);
    ASSERT_LT(gammaBegin, frame.size());
    // The last index, size - 1, holds EndScene, so the draw has to come before it. A missing draw
    // gives size and fails as well.
    EXPECT_LT(IndexOf(frame, "DrawIndexedPrimitive", gammaBegin), frame.size() - 1);
    EXPECT_EQ(IndexOf(frame, restore + " Begin ", restoreBegin + 1), frame.size()) << "Restore draws once";
}

TEST_F(GameRendererFrameTest, WithNothingDisplayedTheContextsGetEightNullRootsAndRestoreStillDraws)
{
    StartScene();
    ASSERT_TRUE(FramesUntilCompiled());
    std::vector<std::string> log;
    CRecordingContext recorder(log);
    // The name is set before any frame because the recorder builds its log lines from it.
    recorder.SetName("Recorder");
    ASSERT_TRUE(m_renderer.AddContext(&recorder));
    // Popping the one displayed set leaves nothing to show, while the world and its octree stay.
    // The push further down can therefore show octree 0 again.
    World().PopOctreeSet();
    const std::vector<std::string> frame = TraceOneFrame();
    // Nine entries are expected, eight for the displayed roots and the extra one that Render
    // copies, and all of them must be null.
    ASSERT_EQ(recorder.m_roots.size(), 9u);
    for (ZorRenderer::LOctreeRoot* root : recorder.m_roots)
        EXPECT_EQ(root, nullptr);
    const std::string restoreEffect = RestoreEffect(frame);
    EXPECT_NE(restoreEffect, EffectOf(frame, "SetTexture FinalScene"));
    const size_t restore = IndexOf(frame, restoreEffect + " Begin ");
    ASSERT_LT(restore, frame.size());
    // The draw must lie between the effect's Begin and its End. If it is missing, IndexOf gives
    // the size, which cannot be less than the End's index.
    EXPECT_LT(IndexOf(frame, "DrawIndexedPrimitive", restore),
              IndexOf(frame, restoreEffect + " End", restore));
    // No scene step ran: no target was cleared.
    EXPECT_EQ(IndexOf(frame, "Clear "), frame.size());
    // With octree 0 displayed again the roots fill from the front: entry 0 is its root and entry 1
    // is null.
    World().PushOctreeSet(0);
    Frame();
    EXPECT_EQ(recorder.m_roots[0], World().GetOctree(0));
    EXPECT_EQ(recorder.m_roots[1], nullptr);
}

// No scene is started here, so the recorders stand in for the standard contexts and the log holds
// their 14 lines alone.
TEST_F(GameRendererFrameTest, EachContextIsUpdatedThenRenderedInListOrder)
{
    std::vector<std::string> log;
    const char* names[] = {"Restore", "FogOfWar", "OmniSM", "CSM", "Deferred", "ForwardAlpha", "PostProcess"};
    // Each context is allocated on its own because the renderer is given its address, which must
    // not change when the vector grows.
    std::vector<std::unique_ptr<CRecordingContext>> contexts;
    for (const char* name : names)
    {
        contexts.push_back(std::make_unique<CRecordingContext>(log));
        contexts.back()->SetName(name);
        ASSERT_TRUE(m_renderer.AddContext(contexts.back().get()));
    }
    Frame();
    std::vector<std::string> expected;
    for (const char* name : names)
    {
        // Update and Render alternate context by context. So Deferred's Update runs after CSM's
        // Render, and no context may count on the Update of a later one having run in this frame.
        expected.push_back(std::string("Update ") + name);
        expected.push_back(std::string("Render ") + name);
    }
    EXPECT_EQ(log, expected);
}

TEST_F(GameRendererFrameTest, AResizeGivesEveryPassAndTheScreenGlobalsTheNewSize)
{
    StartScene();
    // The request is only noted here: it stays pending until the next frame carries it out.
    m_renderer.RequestResize(1280, 720);
    EXPECT_TRUE(m_renderer.IsResizePending());
    Frame();
    EXPECT_FALSE(m_renderer.IsResizePending());
    const ZorRenderer::Material* pass = m_renderer.GetDeferredContext()->GetGammaPass()->m_pMaterial;
    // The quad offset is one whole pixel of the new size and the viewport offset half of one: 1 /
    // 1280 is 0.00078125 against 0.000390625.
    EXPECT_EQ(Floats(*pass, "QUADOFFSET", 2), (std::vector<float>{1.0f / 1280, 1.0f / 720}));
    EXPECT_EQ(Floats(*pass, "VIEWPORTOFFSET", 2), (std::vector<float>{0.5f / 1280, 0.5f / 720}));
    const ZorRenderer::Material* screen = m_renderer.GetFullScreenMaterial();
    EXPECT_EQ(Floats(*screen, "SCREENSIZE", 2), (std::vector<float>{1280.0f, 720.0f}));
    EXPECT_EQ(Floats(*screen, "VIEWPORTOFFSET", 2), (std::vector<float>{0.5f / 1280, 0.5f / 720}));
    EXPECT_TRUE(m_settings->Traced("Reset 1280x720"));
    // The target is looked up by name again after the resize, so a pointer kept from before is not
    // relied on.
    EXPECT_EQ(m_renderer.GetDeferredContext()->GetTarget("FINALSCENE")->m_pRef->m_width, 1280u);
    // The next frames see the reset and keep the device's size.
    Frame();
    EXPECT_EQ(m_renderer.GetWidth(), 1280);
    EXPECT_EQ(m_renderer.GetHeight(), 720);
}

TEST_F(GameRendererFrameTest, TheDeviceResetRingCallsEveryListenerOnceAfterAReset)
{
    StartScene();
    std::vector<int> log;
    {
        CResetListener first(log, 1);
        CResetListener second(log, 2);
        // The third listener is on the heap so that it can be destroyed between its neighbours.
        // This takes an entry out of the middle of the ring, where both sides have to be joined
        // again.
        auto third = std::make_unique<CResetListener>(log, 3);
        CResetListener fourth(log, 4);
        third.reset();
        Frame();
        EXPECT_TRUE(log.empty()) << "no reset yet";
        m_renderer.RequestResize(800, 600);
        Frame();
        // Two frames are run because a reset may reach the listeners a frame late. The log must
        // still hold one call for each of them.
        Frame();
        // Sorting leaves the order of the calls open. A listener called twice, or the destroyed
        // third one, would still show.
        std::sort(log.begin(), log.end());
        EXPECT_EQ(log, (std::vector<int>{1, 2, 4}));
    }
    // The scene is still up here, so an empty ring also means that none of its own parts is a
    // listener.
    EXPECT_EQ(CDeviceResetCallback::GetTail(), nullptr);
}

TEST_F(GameRendererFrameTest, AMissingShaderSheetGivesNoShaderAndOneAssertion)
{
    Common::CAssertCapture asserts;
    // The shader is looked up before anything is loaded, so an unknown name ends in one assertion
    // and a null that the caller has to handle.
    EXPECT_EQ(m_renderer.GetShader(nullptr, "NoSuch.shader"), nullptr);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Shader is not referenced in DataBase"});
    EXPECT_NE(m_renderer.GetShader(nullptr, "Restore.shader"), nullptr);
    // The count is taken after a successful lookup, which shows that a known shader adds no
    // assertion to the first one.
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_FALSE(m_renderer.Init(kWidth, kHeight, false, false)) << "a started renderer is not started again";
}

TEST_F(GameRendererFrameTest, TheGammaFollowsItsFormulaAndKeepsItsLastValueWithoutALogarithm)
{
    StartScene();
    CDeferredContext& deferred = *m_renderer.GetDeferredContext();
    deferred.SetGamma(1.0f);
    // An argument of 0.125 + 0.75 * gamma fits the three cases here: gamma 1 gives 0.875, gamma
    // 0.5 gives 0.5, and gamma -0.2 gives -0.025, which has no logarithm.
    EXPECT_NEAR(deferred.GetGammaConstant(), std::log(0.875f) / std::log(0.5f), 1e-6f);
    EXPECT_NEAR(deferred.GetGammaConstant(), 0.1926f, 1e-4f);
    // At 0.5 the two logarithms are the same and the quotient is exactly 1, so no tolerance is
    // needed. It also leaves a value unlike the first, to tell "kept the last one" from "went back
    // to the start".
    deferred.SetGamma(0.5f);
    EXPECT_EQ(deferred.GetGammaConstant(), 1.0f);
    Common::CLogCapture log;
    deferred.SetGamma(-0.2f);
    EXPECT_EQ(deferred.GetGammaConstant(), 1.0f);
    EXPECT_TRUE(log.Contains("has no correction"));
}

TEST_F(GameRendererFrameTest, TheWorldsTimeReachesTheFullScreenMaterialThroughItsBucket)
{
    StartScene();
    ASSERT_NE(World().GetBucket(), nullptr);
    EXPECT_STREQ(World().GetBucket()->GetName(), "Bucket_World_Default");
    World().SetTime(12.5f);
    Frame();
    // The time is set on the world alone and read back from the renderer's material after one
    // frame. 12.5 has an exact float value, so plain equality works.
    EXPECT_EQ(Floats(*m_renderer.GetFullScreenMaterial(), "TIME", 1), std::vector<float>{12.5f});
    {
        Common::CAssertCapture asserts;
        // Init on a world that still has its bucket raises the assertion. Release has to come
        // first, and after it Init makes a new bucket.
        World().Init();
        EXPECT_TRUE(asserts.Contains("World Bucket Already exist!"));
    }
    World().Release();
    EXPECT_EQ(World().GetBucket(), nullptr);
    World().Init();
    EXPECT_NE(World().GetBucket(), nullptr);
}

TEST_F(GameRendererFrameTest, AFifthViewKeepsTheFirstFourAndRemovalMovesTheLastIntoTheGap)
{
    std::vector<std::unique_ptr<CCamera>> cameras;
    for (int i = 0; i < 6; ++i)
    {
        cameras.push_back(std::make_unique<CCamera>(&m_renderer));
        CRenderView view;
        view.m_pCamera = cameras.back().get();
        view.m_iOctree = i;
        m_renderer.AddView(view);
        // Four views fit in the first form of the list. Adding the fifth, i = 4, switches it to
        // the array form, and the loop below checks that the first four came along in order.
        EXPECT_EQ(m_renderer.GetViews().IsArrayForm(), i >= 4);
    }
    ASSERT_EQ(m_renderer.GetViewCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_renderer.GetViews().At(i).m_pCamera, cameras[size_t(i)].get()) << i;
    // The last view fills the gap instead of the others moving up: 0, 1, 2, 3, 4, 5 becomes 0, 5,
    // 2, 3, 4. An index kept across a removal may therefore name another view.
    m_renderer.RemoveView(cameras[1].get());
    ASSERT_EQ(m_renderer.GetViewCount(), 5);
    EXPECT_EQ(m_renderer.GetViews().At(1).m_pCamera, cameras[5].get());
    m_renderer.RemoveView(cameras[1].get());
    EXPECT_EQ(m_renderer.GetViewCount(), 5) << "no view of that camera";
    CRenderView moved;
    moved.m_pCamera = cameras[2].get();
    moved.m_iOctree = 42;
    // The camera is the key and the new view replaces the one stored for it, so the new view must
    // name the same camera.
    m_renderer.UpdateView(cameras[2].get(), moved);
    EXPECT_EQ(m_renderer.GetViews().Find(cameras[2].get())->m_iOctree, 42);
    {
        Common::CAssertCapture asserts;
        // The view still names cameras[2], so using it for cameras[3] raises the assertion
        // although neither pointer is null.
        m_renderer.UpdateView(cameras[3].get(), moved);
        EXPECT_TRUE(asserts.Contains("Wrong arguments : camera must not be null"));
        m_renderer.AddView(CRenderView());
        EXPECT_TRUE(asserts.Contains("Camera must not be null"));
    }
    // The cameras end with this test's body, before TearDown, and a shut-down with views left
    // asserts. So the list is emptied here, from the front, until the count is 0.
    while (m_renderer.GetViewCount() > 0)
        m_renderer.GetViews().RemoveAt(0);
}

TEST_F(GameRendererFrameTest, AnInactiveViewIsSkippedAndAViewOnAShownOctreeDrawsWithoutPointShadows)
{
    StartScene();
    CCamera viewCamera(&m_renderer);
    viewCamera.Place(Common::FixedVector3::FromVector3({0, -500, 500}),
                     Common::FixedVector3::FromVector3({0, 0, 0}));
    CCamera& main = *CGame::GetInstance().GetMainCamera();
    main.Place(Common::FixedVector3::FromVector3({100, 200, 300}),
               Common::FixedVector3::FromVector3({0, 0, 0}));
    ZorRenderer::Texture* texture = m_renderer.CreateRenderTarget("PORTRAIT", 64, 64);
    int before = 0, after = 0;
    // This starts at true, and the output pointer at null, so the values expected later can only
    // come from the callback.
    bool shadowsDuringView = true;
    ZorRenderer::Texture* outputDuringView = nullptr;
    CRenderView view;
    view.m_pTexture = texture;
    view.m_pCamera = &viewCamera;
    view.m_iOctree = 0;
    view.m_iRight = 64;
    view.m_iBottom = 64;
    // What this returns is handed to m_after, so the sum of 7 below shows both that the value was
    // passed on and that the pair ran once. Both callbacks hold this test's locals by reference.
    view.m_before = [&]
    {
        ++before;
        return 7;
    };
    view.m_after = [&](int32_t value)
    {
        after += value;
        shadowsDuringView = m_renderer.GetShadowLightManager()->AreShadowsEnabled();
        outputDuringView = m_renderer.GetDeferredContext()->GetOutputTarget();
    };
    m_renderer.AddView(view);
    // The main camera's place is kept so that the test can tell whether drawing the view left it
    // moved.
    const Common::FixedVector3 eye = main.GetPositionVisitor().m_position;
    m_settings->ClearTrace();
    Frame();
    // A view is inactive when added: a whole frame passes without either callback until
    // EnableView.
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(main.GetPositionVisitor().m_position, eye);

    m_renderer.EnableView(&viewCamera, true);
    Frame();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 7);
    EXPECT_FALSE(shadowsDuringView) << "the view's octree is displayed";
    // During m_after the deferred context still writes to the view's texture, so the callback runs
    // before the settings are put back.
    EXPECT_EQ(outputDuringView, texture);
    // Everything the view changed is back.
    EXPECT_TRUE(m_renderer.GetShadowLightManager()->AreShadowsEnabled());
    EXPECT_EQ(m_renderer.GetDeferredContext()->GetOutputOverride(), nullptr);
    EXPECT_EQ(main.GetPositionVisitor().m_position, eye);
    EXPECT_EQ(World().GetDisplayedSetCount(), 1);
    EXPECT_TRUE(m_renderer.GetForwardAlphaContext()->AreDecalsEnabled());
    EXPECT_NE(m_renderer.GetDeferredContext()->GetStepMask() & CDeferredContext::kSSAOBit, 0u);

    // On an octree that is not displayed the view keeps the point shadows.
    const int32_t other = World().CreateOctree(1000.0f, 2, Common::FixedVector3::FromVector3({5000, 0, 0}));
    view.m_iOctree = other;
    // EnableView changed the renderer's view and not this local one. UpdateView replaces the
    // stored view as a whole, so without this line the view would be switched off again.
    view.m_bActive = 1;
    m_renderer.UpdateView(&viewCamera, view);
    Frame();
    // The flag was false after the last view frame, so true here also proves that the callback ran
    // again.
    EXPECT_TRUE(shadowsDuringView);
    // The view goes before its camera and before the locals that its callbacks refer to.
    m_renderer.RemoveView(&viewCamera);
}

TEST_F(GameRendererFrameTest, AShutDownWithAViewLeftAssertsAndStillFreesEverything)
{
    StartScene();
    CCamera viewCamera(&m_renderer);
    CRenderView view;
    view.m_pCamera = &viewCamera;
    m_renderer.AddView(view);
    World().Release();
    // The world is released and taken from the game first, so the view is what remains for the
    // shut-down to complain about.
    CGame::GetInstance().SetWorld(nullptr);
    Common::CAssertCapture asserts;
    m_renderer.Shutdown();
    // Comparing the whole list allows exactly one assertion, so a second complaint from the
    // shut-down would fail here too.
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Still having rendering data"});
    EXPECT_EQ(m_renderer.GetViewCount(), 0);
    EXPECT_EQ(m_renderer.GetContextCount(), 0);
    EXPECT_EQ(m_renderer.GetDeferredContext(), nullptr);
    EXPECT_EQ(m_renderer.GetShadowLightManager(), nullptr);
    // The thread object can still be asked after Shutdown: it has stopped but is not gone.
    EXPECT_TRUE(Thread().HasStopped());
}

TEST(ShadowLightManagerTest, TheSceneMapGrowsBySixteenAndReportsBadIndices)
{
    CShadowLightManager manager(4);
    manager.Reset();
    EXPECT_EQ(manager.GetMapSize(), 64);
    // Index 70 does not fit in 64 entries, so the map grows by one step of 16 to 80.
    manager.SetOctreeScene(70, 1);
    EXPECT_EQ(manager.GetMapSize(), 80);
    EXPECT_EQ(manager.GetSceneIndex(70), 1);
    // Reading grows the map as well: 90 is beyond 80, so it goes to 96, and an entry that was
    // never set reads 0.
    EXPECT_EQ(manager.GetSceneIndex(90), 0);
    EXPECT_EQ(manager.GetMapSize(), 96);
    Common::CAssertCapture asserts;
    manager.SetOctreeScene(-1, 0);
    manager.SetOctreeScene(256, 0);
    // Scene 2 raises an assertion and is stored all the same, as the next line reads it back. The
    // assertion reports the value but does not keep it out.
    manager.SetOctreeScene(3, 2);
    EXPECT_EQ(manager.GetSceneIndex(3), 2);
    EXPECT_EQ(asserts.Messages(),
              (std::vector<std::string>{"Wrong octree index", "256 octrees? Really?", "Wrong scene index"}));
    COmniSMContext omni;
    manager.SetOmniContext(&omni);
    // The manager passes the switch on to the omni context it was given, so both have to change
    // together.
    manager.EnableShadows(false);
    EXPECT_FALSE(omni.IsEnabled());
    manager.EnableShadows(true);
    EXPECT_TRUE(omni.IsEnabled());
    EXPECT_TRUE(manager.IsInstantFade());
    // The first Update ends the instant fade and takes over the scene passed as its last argument.
    // It has to accept a null for the roots.
    manager.Update(16.0f, nullptr, 1);
    EXPECT_FALSE(manager.IsInstantFade());
    EXPECT_EQ(manager.GetLastScene(), 1);
}

TEST(SharedGeometryTest, TheShapesHaveTheirCountsRadiiAndFirstPoints)
{
    const struct
    {
        const char* what;
        SSharedGeometryData data;
        // The sphere's 544 vertices are 32 meridians of 17 points, and its 1024 triangles are 32 *
        // 16 cells of two. With 11 floats a vertex the lit one holds 5984 floats.
        uint32_t vertices, triangles, floatsPerVertex;
        float radius;
    } shapes[] = {{"wire sphere", BuildWireSphere(), 544, 1024, 3, 1.0f},
                  {"unit cube", BuildUnitCube(), 8, 12, 3, 1.0f},
                  {"unit quad", BuildUnitQuad(), 4, 2, 5, std::sqrt(2.0f)},
                  {"lit sphere", BuildLitSphere(), 544, 1024, 11, 1.0f}};
    for (const auto& shape : shapes)
    {
        EXPECT_EQ(shape.data.vertexCount, shape.vertices) << shape.what;
        EXPECT_EQ(shape.data.vertices.size(), size_t(shape.vertices * shape.floatsPerVertex)) << shape.what;
        EXPECT_EQ(shape.data.indices.size(), size_t(shape.triangles * 3)) << shape.what;
        EXPECT_EQ(shape.data.radius, shape.radius) << shape.what;
        // An index past the last vertex would make a draw read beyond the buffer. The ASSERT stops
        // at the first one instead of reporting thousands.
        for (uint16_t index : shape.data.indices)
            ASSERT_LT(index, shape.vertices) << shape.what;
    }
    const SSharedGeometryData sphere = BuildWireSphere();
    // Meridian 0 starts at the pole; meridian 1's last triangle closes on meridian 2.
    EXPECT_NEAR(sphere.vertices[2], 1.0f, 1e-6f);
    // The two triangles of the first cell: points 0 and 1 lie on meridian 0, points 17 and 18
    // beside them on meridian 1. They share the edge from 17 to 1.
    EXPECT_EQ(std::vector<uint16_t>(sphere.indices.begin(), sphere.indices.begin() + 6),
              (std::vector<uint16_t>{0, 1, 17, 17, 1, 18}));
    // The last cell wraps around: 542 and 543 are the end of meridian 31, which starts at 527, and
    // 15 and 16 are the end of meridian 0. Without the wrap a slit would stay open.
    EXPECT_EQ(std::vector<uint16_t>(sphere.indices.end() - 6, sphere.indices.end()),
              (std::vector<uint16_t>{542, 543, 15, 15, 543, 16}));
    const SSharedGeometryData cube = BuildUnitCube();
    EXPECT_TRUE(cube.hasBox);
    // Floats 12 to 14 are vertex 4. A corner at half a unit each way is about 0.866 from the
    // centre, so the radius of 1 encloses the cube with room to spare.
    EXPECT_EQ(std::vector<float>(cube.vertices.begin() + 12, cube.vertices.begin() + 15),
              (std::vector<float>{0.5f, -0.5f, 0.5f}));
    EXPECT_EQ(BuildUnitQuad().indices, (std::vector<uint16_t>{1, 2, 0, 0, 2, 3}));
    const SSharedGeometryData lit = BuildLitSphere();
    // Vertex 18 (meridian 1, ring 1): the texture coordinate, the inward normal.
    const float* v = &lit.vertices[18 * 11];
    EXPECT_NEAR(v[3], 1.0f / 31, 1e-6f);
    EXPECT_NEAR(v[4], 1.0f / 15, 1e-6f);
    // On a sphere of radius 1 around the origin the outward normal equals the position, so the
    // inward one is the position negated.
    EXPECT_NEAR(v[5], -v[0], 1e-6f);
    EXPECT_NEAR(v[7], -v[2], 1e-6f);
    EXPECT_NEAR(v[10], 0.0f, 1e-6f);
}

TEST_F(GameRendererFrameTest, TheWorldsShapesAreMadeOnceInItsBucketAndForgottenByRelease)
{
    StartScene();
    ZorRenderer::Geometry* cube = World().GetUnitCube();
    ASSERT_NE(cube, nullptr);
    // The second call returns the same pointer: a shape is built on first use and then shared, so
    // a caller must not change or free it.
    EXPECT_EQ(World().GetUnitCube(), cube);
    EXPECT_EQ(cube->GetBoundingRadius(), 1.0f);
    ASSERT_NE(World().GetUnitQuad(), nullptr);
    EXPECT_EQ(World().GetUnitQuad()->GetBoundingRadius(), std::sqrt(2.0f));
    ASSERT_NE(World().GetWireSphere(), nullptr);
    EXPECT_EQ(World().GetWireSphere()->GetVertexCount(), 544u);
    // 1024 triangles of three indices each, the counts of the data test seen again on the finished
    // geometry.
    EXPECT_EQ(World().GetLitSphere()->GetIndexCount(), 3072u);
    World().Release();
    // The shapes belong to the bucket, so a pointer taken before Release must not be used after
    // it.
    EXPECT_EQ(World().GetUnitCube(), nullptr) << "no bucket after Release";
    World().Init();
    EXPECT_NE(World().GetUnitCube(), nullptr) << "made again in the new bucket";
}

TEST_F(GameRendererFrameTest, ReleaseReturnsOnlyOnceTheRenderLoadingAndProcessThreadsRanWhatCameBefore)
{
    StartScene();
    Frame();
    // The flags are atomic because other threads write them while this one reads.
    std::atomic<bool> loaded{false};
    std::atomic<bool> released{false};
    std::atomic<bool> rendered{false};
    // A slow load, then a release and a render work sent behind the loading and process threads.
    Thread().GetLoadingThread().AddWork(RenderTest::MakeThreadWork(
        [&loaded]
        {
            // The pause keeps the load running when Release is called, so a Release that did not
            // wait would come back with the flag still false.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            loaded = true;
        }));
    Thread().DelayRenderWork(RenderTest::MakeRenderWork([&released] { released = true; },
                                                        ZorRenderer::RenderWorkerBase::QUEUE_RELEASE),
                             2);
    Thread().DelayRenderWork(RenderTest::MakeRenderWork([&rendered] { rendered = true; },
                                                        ZorRenderer::RenderWorkerBase::QUEUE_RENDER),
                             2);
    // One effect is left in the manager so that Release has something to free there.
    World().GetFxManager()->Append(std::make_unique<CFx>());
    World().Release();
    // Nothing waits between Release and these checks. They hold because Release itself blocks
    // until the three threads are through, and the works write to this test's locals, so they must
    // have ended by then.
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(released);
    EXPECT_TRUE(rendered);
    EXPECT_EQ(World().GetFxManager(), nullptr);
    EXPECT_EQ(World().GetBucket(), nullptr);
    // The render thread goes on with the next scene.
    World().Init();
    Frame();
    EXPECT_NE(World().GetBucket(), nullptr);
}

TEST_F(GameRendererFrameTest, ObjectsOutlivingTheSceneKeepTheirPlaceAndLookInLinksOfTheirOwn)
{
    StartScene();
    CObjectDesc desc;
    std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "models/props/crate.mdl");
    desc.m_position = Common::FixedVector3::FromVector3({100.0f, 200.0f, 0.0f});
    std::unique_ptr<CObject> crate = CObject::Create(desc);
    ASSERT_TRUE(crate->IsInWorld());
    EXPECT_EQ(crate->GetLink().GetOctree(), World().GetOctree(0));
    // Create puts the object in the world at once, but its model comes later, over the frames run
    // below.
    EXPECT_FALSE(crate->IsLoaded());
    EXPECT_EQ(crate->GetLink().GetPosition(), Common::FixedVector3())
        << "placed once the octree applies its queue";
    // Three steps are needed on each try: UpdateLoadingObjects moves the loading on, the world's
    // update works through its octrees, and the frame runs the render thread.
    ASSERT_TRUE(RenderTest::WaitUntil(
        [&]
        {
            UpdateLoadingObjects();
            World().Update(16.0f);
            Frame();
            return crate->IsLoaded();
        }));
    EXPECT_EQ(crate->GetLink().GetPosition(), desc.m_position);
    EXPECT_EQ(crate->GetLink().GetNodes().Count(), 1);
    crate->GetLink().Hide();
    // Queued last, kept all the same.
    desc.m_position = Common::FixedVector3::FromVector3({120.0f, 180.0f, 5.0f});
    // No frame or update runs between this and Release, so the hiding and the new position are
    // still waiting when the world goes.
    crate->GetLink().SetPosition(desc.m_position);

    World().Release();
    EXPECT_EQ(World().GetOctree(0), nullptr);
    EXPECT_FALSE(crate->IsInWorld());
    EXPECT_EQ(crate->GetLink().GetOctree(), nullptr);
    // This is the position queued last, (120, 180, 5), and not the one the octree had applied,
    // (100, 200, 0).
    EXPECT_EQ(crate->GetLink().GetPosition(), desc.m_position);
    EXPECT_TRUE(crate->GetLink().IsHidden());
    // Its own link moves at once, and the object goes after its world.
    const Common::FixedVector3 moved = Common::FixedVector3::FromVector3({-50.0f, 0.0f, 10.0f});
    crate->GetLink().SetPosition(moved);
    // No update is needed here, unlike in an octree: a link of the object's own has no queue to
    // wait for.
    EXPECT_EQ(crate->GetLink().GetPosition(), moved);
    crate.reset();
    // Without a world's bucket a new object keeps a link of its own, loaded at once.
    const std::unique_ptr<CObject> later = CObject::Create(desc);
    EXPECT_FALSE(later->IsInWorld());
    EXPECT_TRUE(later->IsLoaded());
    EXPECT_EQ(later->GetLink().GetPosition(), desc.m_position);
}

// A model whose file is missing ends its objects' loading, logged, and they draw nothing; one
// made after the failure ends alike.
TEST_F(GameRendererFrameTest, AnObjectOfAMissingModelEndsLoadingWithoutItsModel)
{
    StartScene();
    Common::CLogCapture log;
    CObjectDesc desc;
    std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "models/props/missing.mdl");
    // IsLoaded means that loading has ended, whether it worked or not. That is why this wait also
    // ends for a missing file.
    const auto loadedInFrames = [&](const CObject& object)
    {
        return RenderTest::WaitUntil(
            [&]
            {
                UpdateLoadingObjects();
                World().Update(16.0f);
                Frame();
                return object.IsLoaded();
            });
    };
    const std::unique_ptr<CObject> first = CObject::Create(desc);
    ASSERT_TRUE(loadedInFrames(*first));
    // The second object is made after the first has failed, so it meets a model already known to
    // be missing and must not wait for it for ever.
    const std::unique_ptr<CObject> second = CObject::Create(desc);
    ASSERT_TRUE(loadedInFrames(*second));
    EXPECT_EQ(CountLoadingObjects(), 0u);
    // One line is logged for each object, not one for the file.
    EXPECT_EQ(log.CountContaining("Model models/props/missing.mdl could not be loaded"), 2u);
    for (const CObject* object : {first.get(), second.get()})
    {
        EXPECT_TRUE(object->IsInWorld());
        // The link stays in the world but keeps its not-ready flag and enters no octree node,
        // which is what keeps the object from being drawn.
        EXPECT_NE(object->GetLink().GetFlags() & ZorRenderer::Link::LINK_NOT_READY, 0u);
        EXPECT_EQ(object->GetLink().GetNodes().Count(), 0);
    }
}

TEST_F(GameRendererFrameTest, ReleaseResetsTheFogPlanesAndKeepsOnlyTheAnimationSetsObjectsStillUse)
{
    StartScene();
    CFogOfWarContext* fog = m_renderer.GetFogOfWarContext();
    ASSERT_NE(fog, nullptr);
    std::vector<uint8_t>* planes = fog->AddPlanes(1);
    ASSERT_EQ(planes->size(), size_t(CFogOfWarContext::kPlanesBytes));
    EXPECT_EQ(std::count(planes->begin(), planes->end(), uint8_t(255)), CFogOfWarContext::kPlanesBytes)
        << "made all fog";
    // Both ends of the buffer are changed, the first 100 bytes and the very last, so a reset that
    // covers only part of it is noticed.
    std::fill(planes->begin(), planes->begin() + 100, uint8_t(0));
    (*planes)[CFogOfWarContext::kPlanesBytes - 1] = 7;
    EXPECT_EQ(fog->AddPlanes(1), planes) << "one entry a player";
    EXPECT_EQ(fog->GetPlanes(2), nullptr);

    ZorRenderer::CAnimManager& animations = ZorRenderer::CAnimManager::GetInstance();
    // No object uses this set, so it is the one that Release is expected to drop.
    animations.GetSkeletonAnimSet(nullptr, "anims/release_unused", nullptr);
    CObjectDesc desc;
    std::snprintf(desc.m_szSkeletonFile, sizeof(desc.m_szSkeletonFile), "anims/release_used");
    desc.m_bAnimated = true;
    std::unique_ptr<CObject> animated = CObject::Create(desc);
    ASSERT_NE(animated->GetSkeletonAnimSet(), nullptr);

    World().Release();
    // The old pointer is still read after Release: the planes are filled with 255 again in place
    // and the player's entry stays.
    EXPECT_EQ(std::count(planes->begin(), planes->end(), uint8_t(255)), CFogOfWarContext::kPlanesBytes);
    EXPECT_EQ(animations.FindSkeletonAnimSet(ZorRenderer::CAnimManager::KeyOf("anims/release_unused")),
              nullptr);
    ASSERT_NE(animated->GetSkeletonAnimSet(), nullptr) << "its object still animates with it";
    // The object's motion actor is still found, at index 0, so the set was kept with its contents
    // and not made afresh.
    EXPECT_EQ(animated->GetSkeletonAnimSet()->FindMotionActor(animated->GetMotionActor()), 0);
    animated.reset();
    // What the object gives up is freed on the render thread, so the queue is flushed before the
    // next release looks for unused sets.
    ASSERT_TRUE(RenderTest::FlushReleaseQueue(Thread()));
    // The next scene's release lets it go.
    World().Init();
    // Dropping a set happens in a release of the world, not when its last object goes, which is
    // why the world is started and released once more.
    World().Release();
    EXPECT_EQ(animations.FindSkeletonAnimSet(ZorRenderer::CAnimManager::KeyOf("anims/release_used")),
              nullptr);
}

// The fog's blank texture is a plain 2D texture: the device makes it at its first upload, with
// no "Unvalid Resource flags", and the materials that sample it become ready.
TEST_F(GameRendererFrameTest, TheBlankFogTextureIsMadeOnTheDeviceAndItsMaterialsBecomeReady)
{
    // The capture begins before the scene is made, since the message it listens for could be
    // logged as soon as the texture is.
    const Common::CLogCapture log;
    StartScene();
    const ZorRenderer::Texture* fog = m_renderer.GetFogOfWarContext()->GetBlankTexture();
    ASSERT_TRUE(fog && fog->m_pRef);
    // Both flags are masked out and compared together, so having just one of them is not enough.
    EXPECT_EQ(fog->m_pRef->m_flags & (ZorRenderer::BBF_RESOURCE_TEXTURE | ZorRenderer::BBF_RESOURCE_2D),
              uint32_t(ZorRenderer::BBF_RESOURCE_TEXTURE | ZorRenderer::BBF_RESOURCE_2D));
    const ZorRenderer::PropertyModifier* lake = Thread().GetMaterialLibrary()->GetMaterial("water_lake");
    ASSERT_NE(lake, nullptr);
    EXPECT_TRUE(RenderTest::WaitUntil(
        [&]
        {
            Frame();
            // The lake material is one of those that hold the fog texture, so it serves as the
            // example of a material that depends on it.
            return fog->IsReady() && lake->IsReady();
        }));
    EXPECT_TRUE(fog->m_pRef->HasDeviceSide());
    EXPECT_FALSE(log.Contains("Unvalid Resource flags"));
}

TEST_F(GameRendererFrameTest, TheDebugViewsAreMadeOnFirstUseAndKept)
{
    StartScene();
    Frame();
    for (int i = 0; i < CRenderer::kDebugQuads; ++i)
        EXPECT_EQ(m_renderer.GetDebugQuad(i), nullptr) << "off: none made";
    m_renderer.SetDebugViews(true);
    // With the trace cleared here, the scissor line looked for below must come from a frame drawn
    // with the debug views on.
    m_settings->ClearTrace();
    Frame();
    // GALBEDO, GNORMAL with "UseB" and LIGHTACCU are made without waiting for their targets.
    for (int i : {1, 3, 4})
        EXPECT_NE(m_renderer.GetDebugQuad(i), nullptr) << i;
    // The post-process stage has no outline-and-bloom or glow target to show.
    EXPECT_EQ(m_renderer.GetDebugQuad(10), nullptr);
    EXPECT_EQ(m_renderer.GetDebugQuad(11), nullptr);
    EXPECT_TRUE(m_settings->Traced("SetScissorRect 0 0 1281 721"));
    const CDebugQuad* albedo = m_renderer.GetDebugQuad(1);
    Frame();
    EXPECT_EQ(m_renderer.GetDebugQuad(1), albedo) << "a quad, once made, stays";
    // The quad reaches its target through a holder, and what is held must be the deferred
    // context's present GALBEDO.
    EXPECT_EQ(albedo->m_pHolder->GetHeldTexture(), m_renderer.GetDeferredContext()->GetTarget("GALBEDO"));
}

TEST_F(GameRendererFrameTest, EachDebugViewsVariantOfTheDebugEffectReadsOnlyItsOwnTarget)
{
    StartScene();
    struct SCase
    {
        const char* defines;
        // A null stands for the variant without defines, which must read none of the targets.
        const char* sampler;
    };
    const SCase cases[] = {{"DEBUG_SAMPLER=GDEPTH;COLOR_FUNC=UseDepth", "GDEPTH"},
                           {"DEBUG_SAMPLER=GALBEDO", "GALBEDO"},
                           {"DEBUG_SAMPLER=GNORMAL;COLOR_FUNC=UseNMap", "GNORMAL"},
                           {"DEBUG_SAMPLER=GNORMAL;COLOR_FUNC=UseB", "GNORMAL"},
                           {"DEBUG_SAMPLER=LIGHTACCU", "LIGHTACCU"},
                           {"DEBUG_SAMPLER=LIGHTACCU;COLOR_FUNC=UseA", "LIGHTACCU"},
                           {"DEBUG_SAMPLER=SCENET", "SCENET"},
                           {"DEBUG_SAMPLER=GNORMAL;COLOR_FUNC=UseA", "GNORMAL"},
                           {"DEBUG_SAMPLER=FOGOFWAR", "FOGOFWAR"},
                           {"DEBUG_SAMPLER=SCENET;COLOR_FUNC=UseA", "SCENET"},
                           {"DEBUG_SAMPLER=OUTLINE_AND_BLOOM", "OUTLINE_AND_BLOOM"},
                           {"DEBUG_SAMPLER=GLOWINTENSITY", "GLOWINTENSITY"},
                           {"", nullptr}};
    // The technique also uses parameters that are not targets. This list filters them out, so a
    // second target slipping into a variant is what makes the comparison fail.
    const std::vector<std::string> targets = {"GDEPTH", "GALBEDO",  "GNORMAL",           "LIGHTACCU",
                                              "SCENET", "FOGOFWAR", "OUTLINE_AND_BLOOM", "GLOWINTENSITY"};
    for (const SCase& c : cases)
    {
        // This puts the defines in the message of any failure below, as the checks are the same
        // for each variant.
        SCOPED_TRACE(c.defines);
        ZorRenderer::Shader* shader =
            Thread().GetDefaultBucket()->GetShader("debug_render_target", c.defines, 1);
        ASSERT_NE(shader, nullptr);
        // The compile need not be finished when this returns, so frames run until the shader
        // reports it. Its effect is followed only after that.
        shader->EnsureCompiled(*m_renderer.GetDevice(), false);
        ASSERT_TRUE(RenderTest::WaitUntil(
            [&]
            {
                Frame();
                return shader->IsCompiled();
            }));
        const Platform::Gpu::IGpuEffect& effect = *shader->GetEffect();
        const Platform::Gpu::EffectTechniqueDesc* technique = effect.GetTechniqueDesc(effect.GetTechnique(0));
        ASSERT_NE(technique, nullptr);
        std::vector<std::string> read;
        for (const std::string& name : technique->usedParameters)
            if (std::find(targets.begin(), targets.end(), name) != targets.end())
                read.push_back(name);
        // The lists must match exactly: one sampler for a variant with defines, an empty list for
        // the one without.
        EXPECT_EQ(read, c.sampler ? std::vector<std::string>{c.sampler} : std::vector<std::string>{});
        for (const char* matrix : {"World", "Projection"})
            EXPECT_NE(std::find(technique->usedParameters.begin(), technique->usedParameters.end(), matrix),
                      technique->usedParameters.end())
                << matrix;
    }
    // The renderer's own quads get their variants compiled.
    m_renderer.SetDebugViews(true);
    ASSERT_TRUE(RenderTest::WaitUntil(
        [&]
        {
            Frame();
            const CDebugQuad* albedo = m_renderer.GetDebugQuad(1);
            // The quad is null until a frame has been drawn with the views on, so the pointer is
            // tested before its shader is reached.
            return albedo && albedo->m_pDrawGeometry->m_property.GetShader()->IsCompiled();
        }));
    // The full name is the effect's name and its defines joined by a semicolon, which shows that
    // quad 1 uses the GALBEDO variant.
    EXPECT_EQ(m_renderer.GetDebugQuad(1)->m_pDrawGeometry->m_property.GetShader()->GetFullName(),
              "debug_render_target;DEBUG_SAMPLER=GALBEDO");
}
