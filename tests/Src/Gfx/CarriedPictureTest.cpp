// What a unit carries, drawn by the game renderer on OpenGL under a real X server (Xvfb in CI):
// the sample imp walks, a sword hangs on its "weapon_01" bone, a bag on "arm_l" and an effect
// on "head", all through the imp's child list. At two times of the walk, held still, the window
// read back shows each box in its model's colour where the main camera projects the bone's
// current pose, not at the imp's centre.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Src/Database/DataSheetManager.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/BoxPicture.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/GameScene.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Support/GlTestSupport.h"
#include "Support/WindowCapture.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/CHavokChildListModifier.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/RendererDataProvider.h"

using namespace Gnar;
using namespace Gnar::Gfx;

namespace
{
constexpr int kWidth = 320;
constexpr int kHeight = 240;
const Common::Vector3 kImpFoot{0.0f, 0.0f, 0.0f};
// The effect rides 30 above the head.
const Common::Vector3 kFxOffset{0.0f, 0.0f, 30.0f};

class CarriedPictureTest : public ::testing::Test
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
        GfxTest::StartGameScene(m_renderer);
    }
    void TearDown() override
    {
        if (!m_started)
            return;
        if (m_pFx)
            World().GetFxManager()->DetachFx(m_pFx, false);
        m_carried.clear();
        m_pImp.reset();
        GfxTest::EndGameScene(m_renderer);
        ZorRenderer::GetRendererDataProvider().SetDataFolder(m_previousEffects.c_str());
    }

    CWorld& World() { return *CGame::GetInstance().GetWorld(); }
    CCamera& Camera() { return *CGame::GetInstance().GetMainCamera(); }
    // As the program's frame, the game time moving by scaled milliseconds.
    void Frame(float scaledMs)
    {
        UpdateLoadingObjects();
        World().Update(16.0f);
        m_renderer.Render(scaledMs, 16.0f);
    }
    CObject* MakeCarried(const char* model, const char* bone)
    {
        CObjectDesc desc;
        std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "%s", model);
        desc.m_bAttachable = true;
        m_carried.push_back(CObject::Create(desc));
        m_carried.back()->AttachToBone(m_pImp.get(), bone);
        return m_carried.back().get();
    }
    bool Loaded() const
    {
        if (!m_pImp->IsLoaded())
            return false;
        for (const auto& object : m_carried)
            if (!object->IsLoaded())
                return false;
        return !m_pFx || m_pFx->m_pObject->IsLoaded();
    }
    // The bone's model-space place in the imp's current pose.
    Skeleton::Transform Bone(const char* name)
    {
        int16_t cache = -1;
        Skeleton::Transform bone;
        EXPECT_TRUE(ZorRenderer::CAnimManager::GetInstance().GetBoneTransform(
            m_pImp->GetLink().GetInstanceHandle(), name, cache, bone.m_translation, bone.m_rotation))
            << name;
        return bone;
    }
    // The outline of a model's box hanging on the bone: turned with the bone (parts) or upright
    // and lifted by the offset (the effect).
    GfxTest::SOutline OnBone(const char* model, const char* bone, bool turned, const Common::Vector3& offset)
    {
        const Skeleton::Transform pose = Bone(bone);
        const Common::Vector3 foot = kImpFoot + pose.m_translation + offset;
        const Common::Quaternion rotation = turned ? pose.m_rotation : Common::Quaternion::Identity();
        const std::optional<GfxTest::SBox> box = GfxTest::ReadModelBox(model, {foot, rotation, 1.0f});
        EXPECT_TRUE(box.has_value()) << model;
        return GfxTest::Project(Camera(), box.value_or(GfxTest::SBox{}));
    }
    std::vector<GfxTest::SOutline> Expected()
    {
        std::vector<GfxTest::SOutline> outlines;
        const std::optional<GfxTest::SBox> body = GfxTest::ReadModelBox("models/units/imp.mdl", {kImpFoot});
        outlines.push_back(GfxTest::Project(Camera(), body.value_or(GfxTest::SBox{})));
        outlines.push_back(OnBone("models/weapons/sword.mdl", "weapon_01", true, {}));
        outlines.push_back(OnBone("models/weapons/worker_medium_bag.mdl", "arm_l", true, {}));
        outlines.push_back(OnBone("models/props/gold_pile.mdl", "head", false, kFxOffset));
        return outlines;
    }
    // Frames held still until the window shows the outlines; the last mismatch after twenty seconds.
    std::string RenderUntilShown(size_t& boxPixels)
    {
        void* window = m_renderer.GetRenderThread()->GetWindow().GetHandle();
        std::string mismatch = "nothing captured";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Frame(0.0f);
            Frame(0.0f);
            std::vector<GfxTest::SOutline> outlines = Expected();
            for (const GfxTest::SOutline& outline : outlines)
                if (!GfxTest::IsWhollyInView(outline, kWidth, kHeight))
                    return "a box leaves the picture";
            std::vector<uint32_t> pixels;
            if (!TestSupport::CaptureWindow(window, pixels, kWidth, kHeight))
                continue;
            mismatch = GfxTest::Mismatch(outlines, pixels, kWidth, kHeight, boxPixels);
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
    std::unique_ptr<CObject> m_pImp;
    std::vector<std::unique_ptr<CObject>> m_carried;
    CFx* m_pFx = nullptr; // the fx manager's
};
} // namespace

TEST_F(CarriedPictureTest, ASwordABagAndAnEffectShowOnTheBonesOfTheWalkingImp)
{
    Camera().Place(Common::FixedVector3::FromVector3({0.0f, -420.0f, 160.0f}),
                   Common::FixedVector3::FromVector3({0.0f, 0.0f, 70.0f}));
    CObjectDesc desc;
    std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "models/units/imp.mdl");
    std::snprintf(desc.m_szSkeletonFile, sizeof(desc.m_szSkeletonFile), "anims/imp");
    desc.m_bAnimated = true;
    desc.m_position = Common::FixedVector3::FromVector3(kImpFoot);
    m_pImp = CObject::Create(desc);
    ASSERT_TRUE(m_pImp->IsInWorld()) << "an animated unit is filed in the world";
    m_pImp->LoadAnimation("anims/imp_walk.anim", "walk");
    CObject* sword = MakeCarried("models/weapons/sword.mdl", "weapon_01");
    MakeCarried("models/weapons/worker_medium_bag.mdl", "arm_l");
    CFxDesc fxDesc;
    fxDesc.m_offset = kFxOffset;
    std::snprintf(fxDesc.m_szBoneName, sizeof(fxDesc.m_szBoneName), "head");
    m_pFx = AddFx("models/props/gold_pile.mdl", World().GetFxManager(), m_pImp.get(), fxDesc);
    ASSERT_NE(m_pFx, nullptr);
    ASSERT_TRUE(World().GetFxManager()->AttachFx(m_pFx, m_pImp.get(), "head"));
    ZorRenderer::CHavokChildListModifier* children = m_pImp->FindChildListModifier();
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children->GetChildCount(), 3);
    EXPECT_TRUE(sword->IsOnChildList());
    // Hidden until the skeleton names the bone.
    EXPECT_TRUE(sword->GetLink().IsHidden());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Loaded() && std::chrono::steady_clock::now() < deadline)
        Frame(16.0f);
    ASSERT_TRUE(Loaded());
    ASSERT_NE(m_pImp->GetMotionActor()->PlayAnimation(ZorRenderer::CAnimManager::KeyOf("walk"), true, 0.0f,
                                                      1.0f, true, false),
              nullptr);
    // Two times of the walk: a quarter in (the arms swung forward and back) and half-way.
    for (const float ms : {250.0f, 250.0f})
    {
        SCOPED_TRACE(ms);
        Frame(ms);
        size_t boxPixels = 0;
        EXPECT_EQ(RenderUntilShown(boxPixels), "");
        EXPECT_GT(boxPixels, 1000u);
        EXPECT_FALSE(sword->GetLink().IsHidden());
    }
}
