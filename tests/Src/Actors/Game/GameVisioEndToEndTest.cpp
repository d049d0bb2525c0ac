// The unit viewer end to end: the game renderer on the null device, the sample warrior's
// skeleton and clips loaded from the packs the build made, "idle" played with its file's
// annotations as the viewer's events, and a shut-down that frees every skeleton set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/States/StateGameVisio.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSound.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Support/AssertCapture.h"
#include "Support/EnvironmentGuard.h"
#include "Support/MockSoundManager.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/RenderTestSupport.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/SkeletonAnimSet.h"
#include "tools/sheets/SheetDatabases.h"

using namespace Gnar;
using ::testing::_;

namespace
{
class GameVisioEndToEndTest : public ::testing::Test
{
protected:
    GameVisioEndToEndTest()
    {
        m_previousData = ZorRenderer::GetRendererDataProvider().GetDataFolder();
        ZorRenderer::GetRendererDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
        SheetTest::WriteSampleDatabases(m_folder);
        m_manager.Init(&m_language);
        auto sound = std::make_unique<TestSupport::CNiceMockSoundManager>();
        m_sound = sound.get();
        CGame& app = CGame::GetInstance();
        app.SetSound(std::make_unique<CGameSound>(std::move(sound), nullptr));
        auto world = std::make_unique<Gfx::CWorld>();
        world->Init();
        app.SetWorld(std::move(world));
    }
    ~GameVisioEndToEndTest() override
    {
        CGame::GetInstance().SetMainCamera(nullptr);
        CGame::GetInstance().SetSound(nullptr);
        CGame::GetInstance().SetWorld(nullptr);
        ZorRenderer::GetRendererDataProvider().SetDataFolder(m_previousData.c_str());
    }
    // The renderer as the program starts it: its main camera and render contexts, whose cull
    // step applies the octrees' queued link commands (the viewer's model and weapon links get
    // their nodes there).
    bool StartRenderer()
    {
        if (!m_renderer.Init(320, 240, false, false))
            return false;
        CGame::GetInstance().SetMainCamera(std::make_unique<Gfx::CCamera>(&m_renderer));
        m_renderer.CreateRenderContexts();
        return true;
    }
    // The program's shut-down order: the game actor, the world and the camera, the renderer.
    void ShutDown()
    {
        m_actor.Shutdown();
        CGame::GetInstance().SetWorld(nullptr);
        CGame::GetInstance().SetMainCamera(nullptr);
        m_renderer.Shutdown();
    }
    // One frame as the game runs it: the viewer, the animation step, the render.
    void Frame(float ms)
    {
        m_actor.Update(&ms);
        // The renderer's frame steps the animations.
        m_renderer.Render(ms, ms);
    }

    // No display: the renderer takes the null device.
    TestSupport::CEnvironmentGuard m_display{"DISPLAY", nullptr};
    std::string m_previousData;
    SheetTest::CWorkFolder m_folder;
    LanguageContext m_language;
    DataSheetManager m_manager;
    Common::CAssertCapture m_asserts;
    TestSupport::CNiceMockSoundManager* m_sound = nullptr;
    Gfx::CRenderer m_renderer;
    CActorGame m_actor;
};

TEST_F(GameVisioEndToEndTest, TheViewerPlaysTheWarriorsIdleFromItsPacksWithTheFilesEvents)
{
    ASSERT_TRUE(StartRenderer());
    m_actor.Init();
    auto* viewer = new CStateGameVisio();
    m_actor.ChangeState(viewer);
    viewer->ShowCharacter(GetSheet<CDataSheet_Character>(&m_manager, "Warrior.character"), 0);
    Gfx::CObject* model = viewer->GetModel();
    ASSERT_NE(model, nullptr);
    // The packs load over the renderer's loading and process threads.
    for (int i = 0; i < 500 && !model->IsLoaded(); ++i)
    {
        Frame(10.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(model->IsLoaded());
    ZorRenderer::SkeletonAnimSet* set = model->GetSkeletonAnimSet();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->GetSkeleton(), nullptr);
    EXPECT_EQ(set->GetSkeleton()->GetBoneCount(), 7);
    EXPECT_EQ(set->GetSkeleton()->FindBone("weapon_02"), 6);
    EXPECT_EQ(set->GetAnimationCount(), 9); // the skeleton file and the eight clips

    EXPECT_CALL(*m_sound, Play3DSound(_, _, _, _, _, _, _, _, _)).Times(0);
    viewer->PlayAnimation(0, CStateGameVisio::kWatchEvents | CStateGameVisio::kLoop);
    ASSERT_NE(viewer->GetAnimation(), nullptr);
    EXPECT_FLOAT_EQ(viewer->GetAnimation()->GetDuration(), 2.0f);
    const std::vector<ZorRenderer::AnimationAnnotation>& events = viewer->GetAnimationEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_STREQ(events[0].m_szText, "sound");
    EXPECT_EQ(events[0].m_fTime, 0.5f);
    EXPECT_STREQ(events[1].m_szText, "breath");
    EXPECT_EQ(events[1].m_fTime, 1.5f);
    // Four frames of 100 ms reach 0.4 s: no event yet; the fifth plays the "sound" mark.
    for (int i = 0; i < 4; ++i)
        Frame(100.0f);
    ::testing::Mock::VerifyAndClearExpectations(m_sound);
    EXPECT_CALL(*m_sound, Play3DSound(_, _, _, _, _, _, _, _, _)).Times(1);
    Frame(100.0f);
    ::testing::Mock::VerifyAndClearExpectations(m_sound);
    EXPECT_FLOAT_EQ(viewer->GetAnimation()->GetLocalTime(), 0.5f);

    // The model's actor leaves its slot through the render thread; the shut-down frees the sets.
    viewer->ClearModel();
    Frame(10.0f);
    ShutDown();
    EXPECT_EQ(ZorRenderer::CAnimManager::GetInstance().GetSetCount(), 0);
    EXPECT_FALSE(m_asserts.Contains("All motion actors need to be deleted first."));
}

// Leaving while the packs are still on the loading and process threads: the shut-down waits for
// them before it frees the sets they write into.
TEST_F(GameVisioEndToEndTest, AShutDownWhileThePacksLoadWaitsForTheThreadsBeforeFreeingTheSets)
{
    ASSERT_TRUE(m_renderer.Init(320, 240, false, false));
    m_actor.Init();
    // A slow load ahead of the packs keeps them queued on the loading thread past the release.
    m_renderer.GetRenderThread()->GetLoadingThread().AddWork(
        RenderTest::MakeThreadWork([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }));
    auto* viewer = new CStateGameVisio();
    m_actor.ChangeState(viewer);
    viewer->ShowCharacter(GetSheet<CDataSheet_Character>(&m_manager, "Warrior.character"), 0);
    ASSERT_NE(viewer->GetModel(), nullptr);
    Frame(10.0f);
    viewer->ClearModel();
    m_actor.Shutdown();
    m_renderer.Shutdown();
    EXPECT_EQ(ZorRenderer::CAnimManager::GetInstance().GetSetCount(), 0);
}
} // namespace
