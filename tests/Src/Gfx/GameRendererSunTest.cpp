// The frame's sun and bloom on the sample scenario's world: a displayed dungeon with a sun
// switches the post-process sun, the cascaded shadows and the deferred sun passes on and hands
// over its bloom and sun direction; with two, the later one wins and the frame says so.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Gpu/NullGpu.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/CSMContext.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/DeferredContext.h"
#include "Src/Gfx/PostEffectContext.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Src/Session/SessionFixture.h"
#include "ZorRenderer/RendererDataProvider.h"

using namespace Gnar;
using namespace Gnar::Gfx;

namespace
{
class GameRendererSunTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override
    {
        InitWorld();
        ASSERT_GE(World().GetDungeons().Count(), 2);
        m_renderer.GetDevice()->SetGpuSystem(std::make_unique<Platform::Gpu::NullGpuSystem>());
        ASSERT_TRUE(m_renderer.Init(320, 200, false, false));
        auto world = std::make_unique<CWorld>();
        world->Init();
        CGame::GetInstance().SetWorld(std::move(world));
        CGame::GetInstance().SetMainCamera(std::make_unique<CCamera>(&m_renderer));
        m_renderer.CreateRenderContexts();
        m_asserts.Clear();
    }
    void TearDown() override
    {
        m_host.m_world.Release();
        if (CWorld* world = CGame::GetInstance().GetWorld())
            world->Release();
        CGame::GetInstance().SetWorld(nullptr);
        CGame::GetInstance().SetMainCamera(nullptr);
        m_renderer.Shutdown();
    }
    // A sun on the dungeon with its own numbers from base on.
    void GiveSun(CActorDungeon& dungeon, float base)
    {
        CDungeonLighting& lighting = dungeon.GetLighting();
        lighting.m_bHasSun = 1;
        lighting.m_afGroundOrigin[0] = base;
        lighting.m_afGroundOrigin[1] = base + 1;
        lighting.m_auGroundSize[0] = 1000;
        lighting.m_auGroundSize[1] = 2000;
        for (int i = 0; i < 5; ++i)
            lighting.m_afBloom[i] = base + 0.1f * float(i);
        lighting.m_afSunDirection[0] = base;
        lighting.m_afSunDirection[1] = 0.0f;
        lighting.m_afSunDirection[2] = -1.0f;
        m_host.m_world.AddOctreeToSet(dungeon.GetOctreeIndex());
    }
    // The session's graphics world is the one its dungeons' octrees live in.
    void Update() { m_renderer.UpdateBloomAndSun(&World(), &m_host.m_world); }

    CRenderer m_renderer;
};
} // namespace

TEST_F(GameRendererSunTest, WithoutASunDungeonEverySunPassIsOff)
{
    Update();
    EXPECT_FALSE(m_renderer.GetPostEffectContext()->IsSunEnabled());
    EXPECT_FALSE(m_renderer.GetCSMContext()->IsEnabled());
    EXPECT_EQ(m_renderer.GetDeferredContext()->GetStepMask() & CDeferredContext::kSunBits, 0u);
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(GameRendererSunTest, ADisplayedSunDungeonHandsOverItsBloomAndSun)
{
    CActorDungeon& dungeon = *World().GetDungeon(1);
    GiveSun(dungeon, 10.0f);
    ASSERT_TRUE(m_host.m_world.IsOctreeDisplayed(dungeon.GetOctreeIndex()));
    Update();
    EXPECT_TRUE(m_renderer.GetPostEffectContext()->IsSunEnabled());
    EXPECT_TRUE(m_renderer.GetCSMContext()->IsEnabled());
    EXPECT_EQ(m_renderer.GetDeferredContext()->GetStepMask() & CDeferredContext::kSunBits,
              CDeferredContext::kSunBits);
    const CPostEffectContext::SBloomParams& bloom = m_renderer.GetPostEffectContext()->GetBloomParams();
    EXPECT_FLOAT_EQ(bloom.luminance, 10.0f);
    EXPECT_FLOAT_EQ(bloom.blurFalloff, 10.4f);
    EXPECT_FLOAT_EQ(bloom.bound[0], 10.0f);
    EXPECT_FLOAT_EQ(bloom.bound[1], 11.0f);
    EXPECT_FLOAT_EQ(bloom.bound[2], 1010.0f);
    EXPECT_FLOAT_EQ(bloom.bound[3], 2011.0f);
    EXPECT_EQ(m_renderer.GetCSMContext()->GetSunDirection().x, 10.0f);
    EXPECT_EQ(m_asserts.Count(), 0u);
    // A frame keeps the CSM flags consistent.
    m_renderer.Render(16.0f, 16.0f);
    EXPECT_FALSE(m_asserts.Contains("CSM flags are incorrect"));
    // A sun whose octree is not displayed counts for nothing.
    m_host.m_world.PushOctreeSet(m_host.m_world.CreateOctree(100.0f, 1, Common::FixedVector3()));
    Update();
    EXPECT_FALSE(m_renderer.GetCSMContext()->IsEnabled());
}

TEST_F(GameRendererSunTest, TwoShownSunDungeonsLeaveTheLaterOnesSettingsAndOneAssertionPerFrame)
{
    GiveSun(*World().GetDungeon(0), 10.0f);
    GiveSun(*World().GetDungeon(1), 20.0f);
    for (int frame = 1; frame <= 2; ++frame)
    {
        Update();
        size_t bloomAsserts = 0;
        for (const std::string& message : m_asserts.Messages())
            bloomAsserts +=
                message.rfind("Only 1 octree can be rendered with bloom at a time.", 0) == 0 ? 1 : 0;
        EXPECT_EQ(bloomAsserts, size_t(frame));
        EXPECT_FLOAT_EQ(m_renderer.GetPostEffectContext()->GetBloomParams().luminance, 20.0f);
        EXPECT_EQ(m_renderer.GetCSMContext()->GetSunDirection().x, 20.0f);
    }
}
