// Render objects in the world of a game renderer on the null device: an animated unit filed in
// the world octree and loading until its actor binds, moving octree with its skeleton's key,
// parts hanging on its bones through its child list (placed where the bone stands, left there
// by a detach that keeps the place), the child list's refusals and the radius multiplier checks;
// link ids from serial numbers, both ray picks on a turned box, animations once bound; the
// look: outline, skin-effect weights and refusals, forward drawing, the debug shapes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

#include "Common/Crc32.h"
#include "Platform/Gpu/NullGpu.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/GameScene.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/CHavokChildListModifier.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RendererDataProvider.h"

using namespace Gnar;
using namespace Gnar::Gfx;

namespace
{
// Each test drives real render objects frame by frame, because loading, bone placement and
// material changes take effect over frames and not at the call. MakeImp and MakePart create
// objects that the fixture owns, and FramesUntil repeats Frame until a condition holds. The world
// and camera come from the game singleton, so they can be used only after SetUp has started the
// scene. The effects folder is global too: SetUp replaces it and TearDown puts it back. Assert
// messages gather in m_asserts, which a test clears before it compares a whole list.
class ObjectBonesTest : public ::testing::Test
{
protected:
    // The order matters: the effects folder, the sheets and the GPU system are in place before
    // Init, and the scene starts on an initialised renderer. If Init fails, the fatal assertion
    // leaves SetUp and the test body does not run.
    void SetUp() override
    {
        // Copied into a string before the folder is replaced, so the old path is still there for
        // TearDown.
        m_previousEffects = ZorRenderer::GetRendererDataProvider().GetDataFolder();
        ZorRenderer::GetRendererDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
        m_sheets.Init(&m_language);
        // Has to come before Init: without it the device picks its own backend, as the picture
        // tests do to get OpenGL.
        m_renderer.GetDevice()->SetGpuSystem(std::make_unique<Platform::Gpu::NullGpuSystem>(m_settings));
        ASSERT_TRUE(m_renderer.Init(640, 480, false, false));
        GfxTest::StartGameScene(m_renderer);
        CGame::GetInstance().GetMainCamera()->Place(Common::FixedVector3::FromVector3({0, -500, 200}),
                                                    Common::FixedVector3::FromVector3({0, 0, 60}));
    }
    // Objects go before the scene that holds them. Left to the member destructors they would die
    // after EndGameScene, when the world is already taken down. The parts go before the imp, whose
    // bones they may hang on.
    void TearDown() override
    {
        m_parts.clear();
        m_pImp.reset();
        GfxTest::EndGameScene(m_renderer);
        ZorRenderer::GetRendererDataProvider().SetDataFolder(m_previousEffects.c_str());
    }
    CWorld& World() { return *CGame::GetInstance().GetWorld(); }
    // Keeps the game's order within a frame: loading objects are stepped, then the world applies
    // its changes, then the result is drawn.
    void Frame()
    {
        UpdateLoadingObjects();
        World().Update(16.0f);
        m_renderer.Render(16.0f, 16.0f);
    }
    // Frames until the condition holds, for ten seconds at most.
    template <typename F> bool FramesUntil(F done)
    {
        // The condition is tested before the first frame, so one that already holds draws nothing.
        // The time limit turns a load that does not finish into a failed test instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            Frame();
        // Asked once more, so a condition met by the very last frame before the deadline still
        // counts.
        return done();
    }
    // The fixture holds one imp: a second call destroys the first and leaves earlier references to
    // it dangling.
    CObject& MakeImp(const Common::Vector3& foot)
    {
        CObjectDesc desc;
        std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "models/units/imp.mdl");
        std::snprintf(desc.m_szSkeletonFile, sizeof(desc.m_szSkeletonFile), "anims/imp");
        desc.m_bAnimated = true;
        desc.m_position = Common::FixedVector3::FromVector3(foot);
        m_pImp = CObject::Create(desc);
        return *m_pImp;
    }
    // The vector holds pointers, so a returned reference stays valid when later parts make the
    // vector grow.
    CObject& MakePart(const char* model)
    {
        CObjectDesc desc;
        std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "%s", model);
        desc.m_bAttachable = true;
        m_parts.push_back(CObject::Create(desc));
        return *m_parts.back();
    }
    // The bone's place in the world in the imp's current pose (the imp unturned, unscaled).
    Common::Vector3 BoneInWorld(const char* bone)
    {
        // A fresh cache for each call, so nothing remembered for one bone is used for another.
        int16_t cache = -1;
        Common::Vector3 position;
        Common::Quaternion rotation;
        EXPECT_TRUE(ZorRenderer::CAnimManager::GetInstance().GetBoneTransform(
            m_pImp->GetLink().GetInstanceHandle(), bone, cache, position, rotation));
        // A plain sum is enough only under the condition above; a turned or scaled imp would need
        // its rotation and scale applied to the bone's offset first.
        return m_pImp->GetLink().GetPosition().ToVector3() + position;
    }
    static bool Near(const Common::Vector3& a, const Common::Vector3& b) { return (a - b).Length() < 1e-2f; }

    std::shared_ptr<Platform::Gpu::NullGpuSettings> m_settings =
        std::make_shared<Platform::Gpu::NullGpuSettings>();
    TestSupport::CDataFolderGuard m_data{VORLUND_BINARY_DIR "/data"};
    // Declared before the sheets, which are given its address, so it is destroyed after them.
    LanguageContext m_language;
    DataSheetManager m_sheets;
    std::string m_previousEffects;
    // Declared before the objects below, so it outlives them even where TearDown has not released
    // them.
    CRenderer m_renderer;
    Common::CAssertCapture m_asserts;
    std::unique_ptr<CObject> m_pImp;
    std::vector<std::unique_ptr<CObject>> m_parts;
};
} // namespace

TEST_F(ObjectBonesTest, AnAnimatedUnitIsFiledInTheWorldAndLoadsOnceItsActorBinds)
{
    // The loading list is shared by all objects in the process, so the test compares with the
    // count before instead of with fixed numbers.
    const size_t before = CountLoadingObjects();
    CObject& imp = MakeImp({100, 0, 0});
    EXPECT_TRUE(imp.IsInWorld());
    EXPECT_EQ(imp.GetLink().GetOctree(), World().GetOctree(0));
    EXPECT_EQ(CountLoadingObjects(), before + 1);
    // An animated object's link is keyed by its skeleton file's name, unlike a plain model's,
    // which is keyed by the serial number.
    EXPECT_EQ(imp.GetLink().GetInstanceHandle().owner, Common::Crc32String("anims/imp", uint32_t(-1)));
    ASSERT_TRUE(FramesUntil([&] { return imp.IsLoaded(); }));
    EXPECT_TRUE(imp.GetMotionActor()->IsInitialised());
    EXPECT_EQ(CountLoadingObjects(), before);
    EXPECT_EQ(imp.GetLink().GetNodes().Count(), 1);

    // Another octree: the same link and nodes, its key the skeleton file's CRC-32 again.
    const int32_t other = World().CreateOctree(10000.0f, 4, {});
    // Fatal, because the index is used for the move and the lookups below.
    ASSERT_GE(other, 0);
    // The address is kept to show that the move refiles the same link instead of making a new one,
    // which would leave pointers held elsewhere dangling.
    const ZorRenderer::Link* link = &imp.GetLink();
    imp.ChangeOctree(0, other);
    EXPECT_EQ(&imp.GetLink(), link);
    EXPECT_EQ(imp.GetLink().GetOctree(), World().GetOctree(other));
    EXPECT_EQ(imp.GetLink().GetNodes().Count(), 1);
    EXPECT_EQ(imp.GetLink().GetInstanceHandle().owner, Common::Crc32String("anims/imp", uint32_t(-1)));
    EXPECT_EQ(imp.GetOctreeIndex(), other);
    imp.ChangeOctree(other, 0);
}

TEST_F(ObjectBonesTest, APartHangsOnItsBoneAndADetachKeepingThePlaceLeavesItThere)
{
    CObject& imp = MakeImp({100, 50, 0});
    CObject& sword = MakePart("models/weapons/sword.mdl");
    sword.AttachToBone(&imp, "weapon_01");
    ASSERT_TRUE(sword.IsOnChildList());
    // Attaching gave the imp its child list, so the lookup finds one here. The pointer is used
    // again after the detach, when the list is empty but still belongs to the imp.
    ZorRenderer::CHavokChildListModifier* children = imp.FindChildListModifier();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->GetChildCount(), 1);
    EXPECT_STREQ(children->GetChild(0).boneName, "weapon_01");
    EXPECT_TRUE(sword.GetLink().IsHidden()) << "until the skeleton names the bone";
    // The bone's place: pelvis 40 up, spine 12, arm_r (30, 0, 10), weapon_01 (0, 4, -12).
    ASSERT_TRUE(FramesUntil([&] { return imp.IsLoaded() && !sword.GetLink().IsHidden(); }));
    ASSERT_TRUE(FramesUntil(
        [&] {
            // The imp's foot (100, 50, 0) plus the bone's offsets: x is 100 + 30, y is 50 + 4, z
            // is 40 + 12 + 10 - 12 = 50.
            return Near(sword.GetLink().GetPosition().ToVector3(), {130, 54, 50});
        }))
        << sword.GetLink().GetPosition().ToVector3().x << ", " << sword.GetLink().GetPosition().ToVector3().y
        << ", " << sword.GetLink().GetPosition().ToVector3().z;
    // The same place asked of the animation manager, so the sword is checked against the pose
    // itself and not just against the numbers.
    EXPECT_TRUE(Near(BoneInWorld("weapon_01"), {130, 54, 50}));
    // The unit's moves do not take it off the bone.
    imp.GetLink().SetPosition(imp.GetLink().GetPosition());
    // The world update alone has to carry the parent's move to its children; no loading step or
    // drawing takes part.
    World().Update(16.0f);
    EXPECT_TRUE(Near(sword.GetLink().GetPosition().ToVector3(), {130, 54, 50}));

    // Dropped where the bone held it: off the list, shown, and no longer moved.
    const Common::FixedVector3 held = sword.GetLink().GetPosition();
    // The second argument asks to keep the place, so the sword stays at its last world position.
    sword.DetachFromParent(&imp, true);
    EXPECT_FALSE(sword.IsOnChildList());
    EXPECT_EQ(children->GetChildCount(), 0);
    EXPECT_FALSE(sword.GetLink().IsHidden());
    // Moves the unit from (100, 50, 0) to the origin. A sword still on the list would follow to
    // about (30, 4, 50) within the next frames.
    imp.GetLink().SetPosition(Common::FixedVector3::FromVector3({0, 0, 0}));
    for (int i = 0; i < 5; ++i)
        Frame();
    // Compared exactly, not with Near: a dropped part must not be moved at all.
    EXPECT_EQ(sword.GetLink().GetPosition(), held);
}

TEST_F(ObjectBonesTest, ChildListRefusalsAndRadiusMultipliers)
{
    CObject& imp = MakeImp({});
    // Tried before anything else touches the child list. The imp has none yet, which is what the
    // message reports; the call to GetChildListModifier further down gives it one.
    imp.RemoveFromChildList(&imp.GetLink());
    EXPECT_TRUE(m_asserts.Contains("Can not remove a link from a null attach mod"));
    CObject& part = MakePart("models/weapons/sword.mdl");
    EXPECT_EQ(part.GetChildListModifier(), nullptr) << "attachable objects carry nothing";
    EXPECT_NE(imp.GetChildListModifier(), nullptr);
    // Both calls must return the same modifier, or children would be spread over two lists.
    EXPECT_EQ(imp.GetChildListModifier(), imp.FindChildListModifier());

    const struct
    {
        float multiplier;
        const char* message;
    } cases[] = {{0.1f, "Radius multiplier is suspiciously small"},
                 {20.0f, "Radius multiplier is suspiciously big"},
                 {1.5f, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.multiplier);
        // Each case compares the whole list of messages, so those of the refusal above and of the
        // case before must be gone.
        m_asserts.Clear();
        CObjectDesc desc;
        std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "models/props/crate.mdl");
        desc.m_fRadiusMultiplier = c.multiplier;
        // The multiplier is checked while the object is made, so no frame is needed before the
        // messages are read.
        auto object = CObject::Create(desc);
        if (c.message)
            EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(m_asserts.Messages().empty());
    }
}

TEST_F(ObjectBonesTest, AModelsLinkIdIsItsSerialNumberUnderItsLibrarysNumber)
{
    CObjectDesc desc;
    std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "models/props/crate.mdl");
    auto first = CObject::Create(desc);
    // Made straight after the first, so no other object takes a serial number in between.
    auto second = CObject::Create(desc);
    const uint32_t library = World().GetOctree(0)->GetLibraryId();
    // The top 8 bits hold the octree's library number and the low 24 bits a running count. With
    // library 1, a serial of 0x01000005 is followed by 0x01000006.
    EXPECT_EQ(first->GetSerial() >> 24, library);
    // Both sides are masked to 24 bits, so the check also holds where the count wraps from
    // 0xFFFFFF to 0.
    EXPECT_EQ(second->GetSerial() & 0xFFFFFFu, (first->GetSerial() + 1) & 0xFFFFFFu);
    EXPECT_EQ(first->GetLink().GetInstanceHandle().owner, first->GetSerial());
}

TEST_F(ObjectBonesTest, BothRayPicksHitABoxAtItsDistanceTurnedWithIt)
{
    // The crate: a box of half extents 40 standing on its foot, turned 45 degrees: the ray
    // along y meets its edge at 40 * sqrt(2) before its centre.
    CObjectDesc desc;
    std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "models/props/crate.mdl");
    desc.m_position = Common::FixedVector3::FromVector3({100, 50, 0});
    auto crate = CObject::Create(desc);
    crate->SetYaw(std::numbers::pi_v<float> / 4.0f);
    // Starts at y -500 and runs through the crate's axis at x 100, at height 40, the middle of a
    // box that reaches from 0 to 80.
    const Common::Ray ray({100, -500, 40}, {0, 1, 0});
    EXPECT_FALSE(crate->RayHitBounds(ray).hit) << "not ready yet";
    ASSERT_TRUE(FramesUntil([&] { return crate->IsLoaded(); }));
    World().Update(16.0f);
    // From y -500 to the centre at y 50 is 550; the turned edge lies 56.57 nearer, so the hit is
    // at about 493.43. A pick that ignored the yaw would report 510.
    const float expected = 550.0f - 40.0f * std::numbers::sqrt2_v<float>;
    const Common::HitResult bounds = crate->RayHitBounds(ray);
    const Common::HitResult triangles = crate->RayHitTriangles(ray);
    EXPECT_TRUE(bounds.hit);
    EXPECT_NEAR(bounds.distance, expected, 1e-2f);
    EXPECT_TRUE(triangles.hit);
    EXPECT_NEAR(triangles.distance, expected, 1e-2f);

    // Over the top, beside it, and hidden: misses.
    for (const Common::Ray& miss :
         {Common::Ray({100, -500, 85}, {0, 1, 0}), Common::Ray({300, -500, 40}, {0, 1, 0})})
    {
        // The first ray passes 5 above the top at 80. The second passes 200 beside the centre,
        // well beyond the 56.57 that the turned box reaches.
        EXPECT_FALSE(crate->RayHitBounds(miss).hit);
        EXPECT_FALSE(crate->RayHitTriangles(miss).hit);
    }
    // The ray that hit above is used again, so the hiding alone explains the miss.
    crate->GetLink().Hide();
    EXPECT_FALSE(crate->RayHitBounds(ray).hit);
    EXPECT_FALSE(crate->RayHitTriangles(ray).hit);
}

TEST_F(ObjectBonesTest, AnimationsPlayOnceTheActorIsBound)
{
    CObject& imp = MakeImp({});
    imp.LoadAnimation("anims/imp_walk.anim", "walk");
    // The key is made from the name given to LoadAnimation, not from the file's path.
    const uint32_t id = ZorRenderer::CAnimManager::KeyOf("walk");
    EXPECT_FALSE(imp.PlayAnimation(id, 0.1f, 1.0f)) << "the skeleton is still loading";
    ASSERT_TRUE(FramesUntil([&] { return imp.IsLoaded(); }));
    Skeleton::AnimationControl* control = imp.PlayAnimationEx(false, id, 0.1f, 1.0f);
    EXPECT_NE(control, nullptr);
    EXPECT_EQ(imp.GetMotionActor()->GetControlCount(), 1);
    EXPECT_TRUE(imp.PlayAnimation(id, 0.1f, 1.0f));
    // Playing the same animation again adds a second control beside the first instead of reusing
    // it. No frame runs between the two calls, so the first has had no time to end.
    EXPECT_EQ(imp.GetMotionActor()->GetControlCount(), 2);
}

namespace
{
// Reads one float from the object's own material, so the object must have one when this is called.
float OwnValue(CObject& object, const char* name)
{
    // None of the tests expects -1, so a value that was not written fails the comparison.
    float value = -1.0f;
    object.GetOwnMaterial()->GetStreamBuffer().GetValue(name, &value, 1, 0);
    return value;
}
} // namespace

TEST_F(ObjectBonesTest, TheOutlineTwiceKeepsItsWidthAndStepAndSkinEffectsWeighTheirColour)
{
    CObjectDesc desc;
    std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "models/props/crate.mdl");
    desc.m_bPropsPainter = true;
    auto crate = CObject::Create(desc);
    // Fatal, because OwnValue reads through this material below.
    ASSERT_TRUE(crate->HasOwnMaterial()) << "the props look";
    ASSERT_TRUE(FramesUntil([&] { return crate->IsLoaded(); }));
    crate->SetOutline(true);
    // Repeated on purpose: the width must still be 4 and the step bit still set, as after one
    // call.
    crate->SetOutline(true);
    // A dark colour weighs nothing whatever its alpha; index 12 and 3 are refused.
    crate->SetSkinEffect({0.004f, 0.003f, 0.002f, 1.0f}, -1, 0.25f);
    // Gives the settings time to reach the material and the drawn geometry, both of which are read
    // next.
    for (int i = 0; i < 8; ++i)
        Frame();
    // A reference, not a copy: the wait at the end of the test reads the mask through it again,
    // after the outline is switched off.
    const ZorRenderer::Property& property = crate->GetLink().GetNodes()[0].drawGeometry->GetProperty();
    EXPECT_TRUE(property.GetStepMask() & CObject::kOutlineStepBit);
    EXPECT_EQ(crate->GetRenderStepBits("props_painter"), CObject::kOutlineStepBit);
    EXPECT_EQ(OwnValue(*crate, "OUTLINE_WIDTH"), 4.0f);
    EXPECT_EQ(OwnValue(*crate, "EFFECT_COLOR_WEIGHT"), 0.0f);
    EXPECT_EQ(OwnValue(*crate, "EFFECT_TEX_OPACITY"), 0.25f);
    EXPECT_EQ(crate->FindMaterialParameter("EFFECT_COLOR_WEIGHT")->m_value.x, 0.0f);
    crate->SetSkinEffect({0.5f, 0.0f, 0.0f, 0.0f}, -1, 0.25f);
    // Read with no frame in between: the object's own parameter changes at the call. Red at 0.5
    // weighs 1 although the alpha is 0, so the alpha does not decide the weight.
    EXPECT_EQ(crate->FindMaterialParameter("EFFECT_COLOR_WEIGHT")->m_value.x, 1.0f);

    m_asserts.Clear();
    crate->SetSkinEffect({}, 12, 0.0f);
    // Index 12 fails two checks, in this order, while index 3 below fails just the second. The -1
    // used above names no texture.
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"wrong index", "wrong effect texture index"}));
    m_asserts.Clear();
    crate->SetSkinEffect({}, 3, 0.0f);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"wrong effect texture index"});

    crate->SetOutline(false);
    EXPECT_TRUE(FramesUntil([&] { return (property.GetStepMask() & CObject::kOutlineStepBit) == 0; }));
}

TEST_F(ObjectBonesTest, ForwardDrawingMovesTheForwardPropsAndNeverArmyPaintedOnes)
{
    auto plain = CObject::Create(CObjectDesc());
    EXPECT_TRUE(plain->GetRenderStepChanges().empty()) << "the look it was made with";
    plain->SetForward(true);
    EXPECT_TRUE(plain->IsForward());
    EXPECT_TRUE(plain->HasOwnMaterial());
    EXPECT_EQ(OwnValue(*plain, "FORWARD_OPACITY"), 0.5f);
    // Step 2 is bit 1 << 2 = 4.
    EXPECT_EQ(plain->GetRenderStepBits("props_painter_fwd"), 4u) << "step 2";
    const size_t changes = plain->GetRenderStepChanges().size();
    plain->SetForward(true);
    EXPECT_EQ(plain->GetRenderStepChanges().size(), changes) << "unchanged: nothing";
    plain->SetForward(false);
    // Turning forward drawing off records a mask of its own instead of removing the change: 2152
    // is 8 + 32 + 64 + 2048, without the forward bit 4.
    EXPECT_EQ(plain->GetRenderStepBits("props_painter_fwd"), 2152u);

    // One pass sets the army flag and the other the attachable flag. Either one alone must make
    // SetForward do nothing, which shows as 0, no mask recorded for the effect.
    for (const bool army : {true, false})
    {
        CObjectDesc desc;
        (army ? desc.m_bArmyPainter : desc.m_bAttachable) = true;
        auto painted = CObject::Create(desc);
        painted->SetForward(true);
        EXPECT_FALSE(painted->IsForward());
        EXPECT_EQ(painted->GetRenderStepBits("props_painter_fwd"), 0u);
    }
}

TEST_F(ObjectBonesTest, DebugShapesAreNodesOfTheirSizes)
{
    const struct
    {
        // Each row gives a kind with its expected vertex count, geometry radius and link scale.
        // Kind 4 takes its radius from the bounds: the extents (2, 3, 6) have a diagonal of sqrt(4
        // + 9 + 36) = 7.
        int32_t kind;
        uint32_t vertices;
        float radius;
        float scale;
    } cases[] = {{1, 8, 10.0f, 1.0f}, {2, 66, 10.0f, 1.0f}, {3, 33, 5000.0f, 1.0f},
                 {4, 8, 7.0f, 1.0f},  {5, 544, 1.0f, 1.0f}, {6, 544, 1.0f, 3.0f}};
    // Keeps the shapes alive through the frames below and releases them when the body ends, before
    // TearDown ends the scene.
    std::vector<std::unique_ptr<CObject>> shapes;
    for (const auto& c : cases)
    {
        CObjectDesc desc;
        desc.m_iKind = c.kind;
        // Given to all kinds, but in this table it shows just in the last row: kind 6 keeps a
        // geometry of radius 1 and scales its link by 3.
        desc.m_fShapeRadius = 3.0f;
        const float bounds[6] = {-1.0f, -1.0f, 0.0f, 1.0f, 2.0f, 6.0f};
        std::copy(std::begin(bounds), std::end(bounds), desc.m_afBounds);
        desc.m_iBoundsMode = CObjectDesc::BOUNDS_GIVEN; // else the object keeps the default ones
        desc.m_iColorPreset = 2;
        shapes.push_back(CObject::Create(desc));
    }
    for (int i = 0; i < 3; ++i)
        Frame();
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        SCOPED_TRACE(cases[i].kind);
        const ZorRenderer::Link& link = shapes[i]->GetLink();
        // Fatal, because the first node is read next.
        ASSERT_EQ(link.GetNodes().Count(), 1);
        const ZorRenderer::DrawGeometry* draw = link.GetNodes()[0].drawGeometry;
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->GetGeometry()->GetVertexCount(), cases[i].vertices);
        EXPECT_FLOAT_EQ(draw->GetRadius(), cases[i].radius);
        EXPECT_EQ(link.GetScale(), cases[i].scale);
    }
    // The alpha is in the top byte and blue in the lowest.
    EXPECT_EQ(shapes[0]->GetShapeColorBits(), 0xFF0000FFu) << "preset 2: blue";
}
