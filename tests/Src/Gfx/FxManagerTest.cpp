// The fx manager: launching (names, octrees, ids), finding by id, stopping with and without a
// fade-out, once; hiding and showing, colour and radius, effects on a character and detaching.
#include <gtest/gtest.h>

#include "Common/Math/FixedVector3.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Support/AssertCapture.h"

using namespace Gnar::Gfx;

namespace
{
class FxManagerTest : public ::testing::Test
{
protected:
    FxManagerTest() { m_manager.SetNextFxId(1); }

    CFx* Launch(const char* name, int32_t octree = 2)
    {
        CFxDesc desc;
        desc.m_iOctree = octree;
        desc.m_offset = {300.0f, 400.0f, 10.0f};
        return AddFx(name, &m_manager, nullptr, desc);
    }

    CFxManager m_manager{16};
    Common::CAssertCapture m_asserts;
};
} // namespace

TEST_F(FxManagerTest, LaunchesGetConsecutiveIdsAndRefusalsConsumeNone)
{
    EXPECT_EQ(Launch(""), nullptr);
    EXPECT_EQ(Launch(nullptr), nullptr);
    EXPECT_EQ(Launch("fx/torch.fx", -1), nullptr);
    EXPECT_TRUE(
        m_asserts.Contains("Octree has not been set in AddFx. Unless the parent object is not null, you "
                           "have to specified an octree index."));
    EXPECT_EQ(AddFx("fx/torch.fx", nullptr, nullptr, CFxDesc{}), nullptr);
    EXPECT_EQ(m_manager.GetNextFxId(), 1);

    CFx* first = Launch("fx/torch.fx");
    CFx* second = Launch("fx/smoke.fx", 5);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_iId, 1);
    EXPECT_EQ(second->m_iId, 2);
    EXPECT_STREQ(second->m_pObject->GetDesc().m_szModelFile, "fx/smoke.fx");
    EXPECT_STREQ(second->m_pObject->GetDesc().m_szName, "undefined");
    EXPECT_EQ(second->m_desc.m_iOctree, 5);
    EXPECT_EQ(second->m_pObject->GetDesc().m_iOctree, 5);
    EXPECT_EQ(second->GetLink().GetPosition(), Common::FixedVector3::FromVector3({300.0f, 400.0f, 10.0f}));
    EXPECT_EQ(second->m_iState, CFx::STATE_PLAYING);
    EXPECT_EQ(m_manager.GetFx(2), second);
    EXPECT_EQ(m_manager.GetFx(3), nullptr);

    m_manager.RemoveFxById(1, 0.0f);
    m_manager.RemoveFinishedFx();
    EXPECT_EQ(m_manager.GetFx(1), nullptr);
    EXPECT_EQ(m_manager.GetFx(2), second) << "removing the first leaves the second's id";
    EXPECT_EQ(Launch("fx/torch.fx")->m_iId, 3) << "ids are never reused";
}

TEST_F(FxManagerTest, AFadeEndsAtTheNextPassAndAStopIsTakenOnce)
{
    CFx* fading = Launch("fx/torch.fx");
    CFx* ownFade = Launch("fx/torch.fx");
    ownFade->m_desc.m_fFadeTime = 2.0f;
    ownFade->m_desc.m_bPersistent = true;
    m_manager.RemoveFxById(fading->m_iId, 0.5f);
    m_manager.RemoveFx(ownFade, 0.0f);
    EXPECT_EQ(fading->m_iState, CFx::STATE_FADING);
    EXPECT_EQ(ownFade->m_iState, CFx::STATE_FADING);
    EXPECT_EQ(ownFade->m_fFadeOut, 2.0f) << "its own fade time replaces the caller's";
    EXPECT_EQ(fading->m_fFadeOut, 0.5f);
    EXPECT_FALSE(ownFade->m_desc.m_bPersistent);

    m_manager.RemoveFxById(fading->m_iId, 0.0f);
    EXPECT_EQ(fading->m_iState, CFx::STATE_FADING) << "a fading effect is not stopped again";
    m_manager.RemoveFinishedFx();
    ASSERT_EQ(m_manager.GetFx(1), fading);
    EXPECT_EQ(fading->m_iState, CFx::STATE_REMOVE);
    m_manager.RemoveFxById(1, 0.5f);
    EXPECT_EQ(fading->m_iState, CFx::STATE_REMOVE);
    m_manager.RemoveFinishedFx();
    EXPECT_EQ(m_manager.GetFxCount(), 0);
    m_manager.RemoveFxById(1, 0.5f);
    EXPECT_EQ(m_asserts.Count(), 0u) << "stopping a gone or stopping effect reports nothing";

    CFxManager other(4);
    CFx* stranger = Launch("fx/torch.fx");
    other.RemoveFx(stranger, 0.0f);
    EXPECT_TRUE(
        m_asserts.Contains("FX already removed! (maybe you try to remove a fx you already fade out ?"));
    EXPECT_EQ(stranger->m_iState, CFx::STATE_PLAYING);
}

TEST_F(FxManagerTest, HidingTwiceHidesOnceAndColourAndRadiusStayOnTheRecord)
{
    CFx* fx = Launch("fx/torch.fx");
    ASSERT_NE(fx, nullptr);
    m_manager.HideFx(fx->m_iId);
    EXPECT_FALSE(fx->m_bVisible);
    EXPECT_FALSE(fx->m_pObject->AreNodesVisible());
    m_manager.HideFx(fx->m_iId);
    EXPECT_FALSE(fx->m_bVisible);
    m_manager.ShowFx(fx->m_iId);
    EXPECT_TRUE(fx->m_bVisible);
    EXPECT_TRUE(fx->m_pObject->AreNodesVisible());
    m_manager.ShowFx(fx->m_iId);
    EXPECT_TRUE(fx->m_bVisible);

    m_manager.SetFxColor(fx->m_iId, {0.5f, 0.25f, 0.0f});
    EXPECT_EQ(fx->m_colour, Common::Vector3(0.5f, 0.25f, 0.0f));
    m_manager.SetFxRadius(fx->m_iId, 250.0f);
    EXPECT_EQ(fx->m_fRadius, 250.0f);
    // Ids that are not live change nothing.
    m_manager.HideFx(99);
    m_manager.SetFxColor(99, {});
    m_manager.SetFxRadius(99, 1.0f);
    EXPECT_TRUE(fx->m_bVisible);
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(FxManagerTest, AnEffectOnACharacterHangsOnItsCarrierUntilDetachedFromItsOwner)
{
    CObjectDesc carrierDesc;
    carrierDesc.m_iOctree = 3;
    std::unique_ptr<CObject> carrier = CObject::Create(carrierDesc);
    CFxDesc desc;
    EXPECT_EQ(AddCharacterFx(desc, &m_manager, "fx/torch.fx", nullptr, 7), nullptr) << "no carrier";
    CFx* loose = AddCharacterFx(desc, &m_manager, "fx/torch.fx", carrier.get(), 7);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->m_uOwner, 0) << "an effect that does not attach has no owner";
    EXPECT_EQ(loose->m_pObject->GetParent(), nullptr);
    EXPECT_EQ(loose->m_desc.m_iOctree, 3) << "the carrier's octree";

    desc.m_bAttach = true;
    CFx* held = AddCharacterFx(desc, &m_manager, "fx/torch.fx", carrier.get(), 7);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->m_uOwner, 7);
    EXPECT_EQ(held->m_pObject->GetParent(), carrier.get());

    EXPECT_EQ(m_manager.DetachFx(held, false), 0);
    EXPECT_EQ(held->m_pObject->GetParent(), nullptr);
    EXPECT_FALSE(held->m_desc.m_bAttach);
    EXPECT_EQ(held->m_uOwner, 7) << "the owner stays unless it is dropped";
    EXPECT_EQ(m_manager.DetachFx(held, true), 7);
    EXPECT_EQ(held->m_uOwner, 0);
    EXPECT_EQ(m_manager.DetachFx(held, true), 0);
    EXPECT_EQ(m_manager.DetachFx(nullptr, true), 0);
}
