// The graphics world: its octrees (the base one and those created, their roots for the
// displayed set, their queued links applied each frame), the displayed octree sets (only the
// top one counts), the changes it announces, the shadow-light list and the fx manager of a
// scene, and library ids enough for scene after scene; and lights: their up vector,
// shadow values, the checks of their kind and their flicker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Random.h"
#include "Src/Config/Config.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/World.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/OctreeRoot.h"

using namespace Gnar::Gfx;

// Displayed sets form a stack, and each query looks at its top. The change counter is checked
// beside it, because it moves only for changes the world announces itself.
TEST(WorldTest, OnlyTheTopDisplayedSetIsDisplayed)
{
    CWorld world;
    Common::CAssertCapture asserts;
    EXPECT_FALSE(world.IsOctreeDisplayed(0)) << "no set before Init";
    world.Init();
    EXPECT_TRUE(world.IsOctreeDisplayed(0));
    EXPECT_EQ(world.GetSetChangeCount(), 0u) << "Init's base set is not announced";

    // The two announcements come from here: the push of 3 counts once and the first add of 5 once.
    // The second add of 5 finds the octree already in the set, so the counter stays at 2.
    world.PushOctreeSet(3);
    EXPECT_TRUE(world.IsOctreeDisplayed(3));
    EXPECT_FALSE(world.IsOctreeDisplayed(0)) << "a lower set is not displayed";
    world.AddOctreeToSet(5);
    world.AddOctreeToSet(5);
    EXPECT_TRUE(world.IsOctreeDisplayed(5));
    EXPECT_TRUE(world.IsOctreeDisplayed(3));
    EXPECT_EQ(world.GetSetChangeCount(), 2u) << "an octree already in the set changes nothing";

    world.PopOctreeSet();
    EXPECT_TRUE(world.IsOctreeDisplayed(0));
    EXPECT_FALSE(world.IsOctreeDisplayed(5));
    EXPECT_EQ(world.GetSetChangeCount(), 2u) << "callers announce a pop";
    // This pop removes the base set that Init made, which is still allowed and raises no assert.
    // It leaves the stack empty, so the next pop and the next add each have to report their own
    // message.
    world.PopOctreeSet();
    EXPECT_EQ(asserts.Count(), 0u);
    world.PopOctreeSet();
    // With no set to add to, the octree must be dropped after the assert. Creating a set for it
    // here would make octree 2 displayed.
    world.AddOctreeToSet(2);
    EXPECT_TRUE(asserts.Contains("Trying to pop back an empty array"));
    EXPECT_TRUE(asserts.Contains("Trying to access an empty array"));
    EXPECT_FALSE(world.IsOctreeDisplayed(2));
}

TEST(WorldTest, AScenePassesItsLightsAndFxAndTheNextStartsAfresh)
{
    CWorld world;
    EXPECT_EQ(world.GetFxManager(), nullptr);
    world.Init();
    ASSERT_NE(world.GetFxManager(), nullptr);
    EXPECT_EQ(world.GetFxManager()->GetNextFxId(), 1);
    // The world is handed plain pointers and the test keeps the lights. They are declared after
    // the world, so they are destroyed before it; Release below has emptied the list by then.
    CLight a({1, 1, 1}, CLight::kShadowPoint, {}, 1.0f, 100.0f, 0);
    CLight b({1, 1, 1}, CLight::kShadowPoint, {}, 1.0f, 100.0f, 0);
    CLight c({1, 1, 1}, CLight::kShadowPoint, {}, 1.0f, 100.0f, 0);
    world.AddLight(&a);
    world.AddLight(&b);
    world.AddLight(&c);
    world.RemoveLight(&a);
    // Removing a light that is already gone must do nothing. A removal that lowered the count
    // blindly, or took out a neighbour, would leave one light instead of b and c.
    world.RemoveLight(&a);
    EXPECT_EQ(world.GetLightCount(), 2);
    EXPECT_FALSE(world.HasLight(&a));
    EXPECT_TRUE(world.HasLight(&b) && world.HasLight(&c));

    // This set is deliberately never popped, so Release has more than the base set to clear. If it
    // survived, the next Init would give a count above 1 or still show octree 4.
    world.PushOctreeSet(4);
    world.Release();
    EXPECT_EQ(world.GetLightCount(), 0);
    EXPECT_EQ(world.GetFxManager(), nullptr);
    EXPECT_EQ(world.GetDisplayedSetCount(), 0);
    world.Init();
    EXPECT_EQ(world.GetDisplayedSetCount(), 1);
    EXPECT_TRUE(world.IsOctreeDisplayed(0));
    EXPECT_FALSE(world.IsOctreeDisplayed(4));
}

TEST(WorldTest, AStartingSceneSkipsTheConfiguredTopMipLevelsWithoutALevelLimit)
{
    // A reference into the shared configuration, so that each assignment in the loop changes the
    // value Init reads. The old value is kept and put back at the end.
    int32_t& skip = Gnar::CConfig::GetInstance().m_iMipMapSkip;
    const int32_t saved = skip;
    struct SCase
    {
        int32_t configured;
        uint32_t skipped;
    };
    // Positive values pass through unchanged, while -3 has to become 0: the quality is unsigned,
    // and a plain conversion would turn it into a huge number of skipped levels.
    for (const SCase c : {SCase{2, 2}, SCase{0, 0}, SCase{1, 1}, SCase{-3, 0}})
    {
        skip = c.configured;
        // The limit starts at a value other than zero, so reading 0 after Init proves that Init
        // cleared it.
        ZorRenderer::Bucket::SetMipLevelLimit(5);
        CWorld world;
        world.Init();
        EXPECT_EQ(ZorRenderer::Bucket::GetTextureQuality(), c.skipped) << c.configured;
        EXPECT_EQ(ZorRenderer::Bucket::GetMipLevelLimit(), 0u) << c.configured;
        world.Release();
    }
    // Both the configuration and the texture quality outlive this test, so they are reset for
    // those that follow. The loop uses only EXPECT checks, which do not return early, so a failed
    // check still reaches this point.
    skip = saved;
    ZorRenderer::Bucket::SetTextureQuality(0);
}

TEST(WorldTest, OctreesAreMadeInTheBagAndTheTopSetGivesTheirRoots)
{
    CWorld world;
    Common::CAssertCapture asserts;
    Common::CLogCapture log;
    // Zeroed first, so that a slot the world never fills reads as null. The checks just past the
    // last root depend on this for every array below.
    ZorRenderer::LOctreeRoot* roots[CWorld::kMaxDisplayed] = {};
    world.GetDisplayedOctreeRoots(roots);
    EXPECT_EQ(roots[0], nullptr) << "no set: the array is left alone";
    world.Init();
    ZorRenderer::LOctreeRoot* base = world.GetOctree(0);
    ASSERT_NE(base, nullptr);
    // The octree keeps its size in fixed point, so it is converted to world units before the
    // comparison.
    EXPECT_EQ(Common::FixedVector3::ToWorld(base->GetSize()), 8192.0f);
    EXPECT_EQ(base->GetDepth(), 4);
    EXPECT_EQ(base->GetOrigin(), Common::FixedVector3::FromVector3({0.0f, 0.0f, 7400.0f}));
    std::vector<int32_t> made;
    for (int i = 0; i < 8; ++i)
        made.push_back(world.CreateOctree(1000.0f + float(i), 2, {}));
    EXPECT_EQ(made, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(log.Contains("[World] CreateOctree 3"));
    // Valid indices now run from 0 to 8. Both 9, just past the end, and -1 must give null rather
    // than read outside the list.
    EXPECT_EQ(world.GetOctree(9), nullptr);
    EXPECT_EQ(world.GetOctree(-1), nullptr);

    // The top set, in set order: seven shown, then the eighth asserts and still comes.
    world.GetDisplayedOctreeRoots(roots);
    EXPECT_EQ(roots[0], base);
    EXPECT_EQ(roots[1], nullptr);
    // The push and the six adds make seven octrees in the order 5, 2, 7, 1, 3, 4, 6. The roots
    // follow this order and not the indices, so slot 1 holds octree 2 and slot 6 holds octree 6.
    world.PushOctreeSet(5);
    for (int index : {2, 7, 1, 3, 4, 6})
        world.AddOctreeToSet(index);
    ZorRenderer::LOctreeRoot* seven[CWorld::kMaxDisplayed] = {};
    world.GetDisplayedOctreeRoots(seven);
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_EQ(seven[0], world.GetOctree(5));
    EXPECT_EQ(seven[1], world.GetOctree(2));
    EXPECT_EQ(seven[6], world.GetOctree(6));
    EXPECT_EQ(seven[7], nullptr);
    world.AddOctreeToSet(8);
    // Read after the first add of 8, so the comparison measures the repeated add alone.
    const uint32_t changes = world.GetSetChangeCount();
    world.AddOctreeToSet(8);
    EXPECT_EQ(world.GetSetChangeCount(), changes) << "a shown octree added again announces nothing";
    ZorRenderer::LOctreeRoot* eight[CWorld::kMaxDisplayed] = {};
    world.GetDisplayedOctreeRoots(eight);
    EXPECT_TRUE(asserts.Contains("Max displayed octree reached"));
    EXPECT_EQ(eight[7], world.GetOctree(8));
    // The base octree becomes the ninth member. It must not push out an earlier root, so the first
    // eight slots have to match those of the previous call.
    world.AddOctreeToSet(0);
    ZorRenderer::LOctreeRoot* nine[CWorld::kMaxDisplayed] = {};
    world.GetDisplayedOctreeRoots(nine);
    EXPECT_EQ(std::vector<ZorRenderer::LOctreeRoot*>(nine, nine + 8),
              std::vector<ZorRenderer::LOctreeRoot*>(eight, eight + 8))
        << "the first eight of nine";

    // A link placed in an octree is filed when the world updates.
    ZorRenderer::Link* link = world.GetOctree(2)->NewLink();
    link->SetPosition(Common::FixedVector3::FromVector3({10.0f, 0.0f, 0.0f}));
    EXPECT_GT(world.GetOctree(2)->GetQueuedCommandCount(), 0u);
    world.Update(16.0f);
    EXPECT_EQ(world.GetOctree(2)->GetQueuedCommandCount(), 0u);

    // Another scene starts again at octree 0, its octrees made anew.
    world.Release();
    EXPECT_EQ(world.GetOctree(0), nullptr);
    world.Init();
    ASSERT_NE(world.GetOctree(0), nullptr);
    EXPECT_EQ(world.GetOctree(1), nullptr);
    // Eight octrees were created before the release, so an index of 1 here, and not 9, shows that
    // numbering starts over with the scene.
    EXPECT_EQ(world.CreateOctree(500.0f, 1, {}), 1);
}

TEST(WorldTest, AThousandScenesOneAfterAnotherNeverRunOutOfLibraryIds)
{
    // The capture sits outside the loop so that an assert raised in any of the thousand scenes is
    // still known at the end.
    Common::CAssertCapture asserts;
    for (int scene = 0; scene < 1000; ++scene)
    {
        // The world goes out of scope each round without a call to Release. A thousand scenes of
        // five octrees need 5000 ids, so with a limited supply destruction alone has to give them
        // back.
        CWorld world;
        world.Init();
        for (int i = 0; i < 4; ++i)
            ASSERT_GT(world.CreateOctree(1000.0f, 2, {}), 0) << scene;
        std::vector<uint32_t> ids;
        for (int32_t index = 0; index < 5; ++index)
            ids.push_back(world.GetOctree(index)->GetLibraryId());
        // Sorting puts equal ids side by side, where adjacent_find sees them, and the smallest id
        // first, so one check for zero covers all five octrees.
        std::sort(ids.begin(), ids.end());
        ASSERT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "scene " << scene;
        ASSERT_NE(ids.front(), 0u) << "scene " << scene;
    }
    EXPECT_FALSE(asserts.Contains("Too much LinkLibrary for id generation"));
}

// A direction close to the z axis takes y as its up vector and others take z, since an up vector
// parallel to the direction could not fix the light's orientation. The case (0, 0.1, 1) is about
// six degrees off the axis and still takes y, while (1, 0, -1), at 45 degrees, takes z.
TEST(LightTest, TheDirectionChoosesTheUpVector)
{
    struct SCase
    {
        Common::Vector3 direction;
        Common::Vector3 up;
    };
    const SCase cases[] = {
        {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}},
        {{1.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.1f, 1.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const int32_t kind : {CLight::kShadowPoint, CLight::kCube})
        for (const SCase& c : cases)
        {
            CLight light({1, 1, 1}, kind, {}, 1.0f, 10.0f, 0);
            light.SetDirection(c.direction);
            EXPECT_EQ(light.GetDirection(), c.direction) << "stored as given";
            EXPECT_EQ(light.GetUp(), c.up) << kind << " " << c.direction.x << "," << c.direction.z;
        }
}

// The two flags share one number: its size is 2 when shadowed and 1 when not, and half shadow
// makes it negative. Half shadow with shadowed therefore gives -2.
TEST(LightTest, ShadowValuesFollowTheHalfShadowAndShadowedFlags)
{
    struct SCase
    {
        bool halfShadow;
        bool shadowed;
        float fadeShadow;
    };
    for (const SCase c : {SCase{false, true, 2.0f}, SCase{false, false, 1.0f}, SCase{true, true, -2.0f},
                          SCase{true, false, -1.0f}})
    {
        CLight light({1, 1, 1}, CLight::kShadowPoint, {}, 1.0f, 10.0f, 0);
        light.m_bHalfShadow = c.halfShadow;
        light.m_bShadowed = c.shadowed;
        // The flags are plain fields, so the update is called after setting them and before the
        // value is read.
        light.UpdateShadowMaterial();
        EXPECT_EQ(light.GetFadeShadow(), c.fadeShadow) << c.halfShadow << c.shadowed;
    }
    const Common::FixedVector3 moved = Common::FixedVector3::FromVector3({100.0f, 0.0f, 50.0f});
    CLight light({0.2f, 0.4f, 0.6f}, CLight::kShadowPoint, {}, 3.0f, 250.0f, 2);
    // The intensity travels as the fourth colour value, and the size given to the constructor
    // becomes the scale of the light's link.
    EXPECT_EQ(light.GetColour(), Common::Vector4(0.2f, 0.4f, 0.6f, 3.0f));
    EXPECT_EQ(light.GetLink().GetScale(), 250.0f);
    // The count is compared with its value before the move, so the test does not depend on how
    // many updates construction makes.
    const uint32_t updates = light.GetShadowMaterialUpdates();
    light.SetPosition(moved);
    EXPECT_EQ(light.GetLink().GetPosition(), moved);
    EXPECT_EQ(light.GetShadowMaterialUpdates(), updates + 1) << "a shadow light's view follows its moves";
}

TEST(LightTest, KindsAreChecked)
{
    Common::CAssertCapture asserts;
    CLight point({1, 1, 1}, CLight::kPoint, {}, 1.0f, 10.0f, 0);
    // The refused call asserts but execution goes on, so the direction must still be the default
    // (0, 0, -1) afterwards.
    point.SetDirection({1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(asserts.Contains(
        "Can't change the Direction on this light, it have to be a LightPointSM or LightCube"));
    EXPECT_EQ(point.GetDirection(), Common::Vector3(0.0f, 0.0f, -1.0f));
    point.UpdateShadowMaterial();
    EXPECT_TRUE(asserts.Contains("This must be a shadow light"));
    EXPECT_EQ(point.GetShadowMaterialUpdates(), 0u);

    // A kind the class does not know still gives a usable object: the constructor asserts, and the
    // light then reports that it is not drawable.
    CLight unknown({1, 1, 1}, 7, {}, 1.0f, 10.0f, 0);
    EXPECT_TRUE(asserts.Contains("Unknown Light type"));
    EXPECT_FALSE(unknown.IsDrawable());
    EXPECT_TRUE(point.IsDrawable());
}

TEST(LightTest, AFlickerRisesByTheDrawAtOnePerSecondAndFallsBackToTheBase)
{
    Common::CRandom random;
    random.Seed(9);
    // A second generator with the same seed replays the light's first draw, which lets the test
    // work out the expected rise without looking inside the light.
    Common::CRandom same;
    same.Seed(9);
    CLight light({1, 0.6f, 0.3f}, CLight::kShadowPoint, {}, 1.5f, 450.0f, 0);
    ASSERT_FLOAT_EQ(light.GetBaseIntensity(), 1.5f);
    // The first step only draws the rise: r / 400 with r in 0..100.
    light.UpdateFlicker(50.0f, random);
    EXPECT_FLOAT_EQ(light.GetColour().w, 1.5f);
    const float rise = float(same.Rand32Range(100, 0)) / 400.0f;
    // With a draw of 0 the next checks would pass on a light that never moves, so such a seed
    // stops the test.
    ASSERT_GT(rise, 0.0f) << "a seed that draws a rise";
    // A second of flicker rises by the whole draw, the next falls back to the base.
    light.UpdateFlicker(1000.0f, random);
    EXPECT_FLOAT_EQ(light.GetColour().w, 1.5f + rise);
    light.UpdateFlicker(1000.0f, random);
    EXPECT_FLOAT_EQ(light.GetColour().w, 1.5f);
    EXPECT_EQ(light.GetColour().x, 1.0f) << "only the intensity moves";

    // Over many frames: never below the base nor above a quarter over it, at most 1 per second.
    float last = light.GetColour().w;
    // A light that stayed at the base would satisfy the bounds in the loop, so at least one frame
    // above the base is required too.
    bool rose = false;
    for (int i = 0; i < 400; ++i)
    {
        light.UpdateFlicker(50.0f, random);
        const float now = light.GetColour().w;
        EXPECT_GE(now, 1.5f);
        EXPECT_LE(now, 1.75f + 1e-5f);
        // 50 ms at one per second allows a change of 0.05 per frame; the small extra covers float
        // rounding.
        EXPECT_LE(std::fabs(now - last), 0.05f + 1e-5f);
        rose = rose || now > 1.5f;
        last = now;
    }
    EXPECT_TRUE(rose);
    EXPECT_FLOAT_EQ(light.GetSize(), 450.0f) << "the size does not flicker";
}
