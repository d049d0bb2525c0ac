// Render objects hanging on other objects' bones: attaching, detaching with and without keeping
// the placement, the outline and painter bits a detach takes off, objects that may not attach,
// parents and children that go first; the diffuse texture, node visibility and hanging effects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Common/Math/FixedVector3.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Support/AssertCapture.h"

using namespace Gnar::Gfx;

namespace
{
// A bit apart from the outline and painter bits, to show that a detach leaves other render steps
// alone.
constexpr uint32_t kOtherBit = 4;

std::unique_ptr<CObject> Make(bool attachable, const Common::FixedVector3& at = {})
{
    CObjectDesc desc;
    desc.m_bAttachable = attachable;
    desc.m_position = at;
    return CObject::Create(desc);
}

// The captured assert messages let a test compare exactly what was reported. The two places differ
// in each coordinate, so a position tells whether an object stands at its parent's place or at its
// own.
class ObjectAttachTest : public ::testing::Test
{
protected:
    Common::CAssertCapture m_asserts;
    const Common::FixedVector3 m_hand{100, 200, 300};
    const Common::FixedVector3 m_floor{7, 8, 9};
};
} // namespace

// The child starts at m_floor and moves to m_hand on attaching. Detaching with keep leaves it at
// 100, 200, 300; without keep it returns to 7, 8, 9, the place it had before it was attached.
TEST_F(ObjectAttachTest, AnAttachedObjectStandsOnItsParentsBoneAndDetachingKeepsOrRestoresItsPlace)
{
    struct Case
    {
        bool keep;
        Common::FixedVector3 after;
    };
    for (const Case& c : {Case{true, {100, 200, 300}}, Case{false, {7, 8, 9}}})
    {
        SCOPED_TRACE(c.keep);
        auto parent = Make(false, m_hand);
        auto child = Make(true, m_floor);
        child->AttachToBone(parent.get(), "weapon_01_with_a_name_longer_than_thirty_one");
        EXPECT_EQ(child->GetParent(), parent.get());
        EXPECT_EQ(std::string(child->GetBone()), "weapon_01_with_a_name_longer_th") << "31 characters";
        EXPECT_EQ(child->GetLink().GetPosition(), m_hand);
        // All three bits are set while the child hangs, so the check after the detach shows which
        // ones the detach itself removed.
        child->ChangeNodeRenderStepBits(CObject::kOutlineStepBit | CObject::kPainterStepBit | kOtherBit, 0);
        child->DetachFromParent(parent.get(), c.keep);
        EXPECT_EQ(child->GetParent(), nullptr);
        EXPECT_STREQ(child->GetBone(), "");
        EXPECT_EQ(child->GetNodeRenderStepBits(), kOtherBit) << "outline and painter off";
        EXPECT_EQ(child->GetLink().GetPosition(), c.after);
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(ObjectAttachTest, AnObjectThatMayNotAttachSaysSoAndStays)
{
    auto parent = Make(false, m_hand);
    auto fixed = Make(false, m_floor);
    fixed->AttachToBone(parent.get(), "weapon_01");
    EXPECT_EQ(fixed->GetParent(), nullptr);
    EXPECT_EQ(fixed->GetLink().GetPosition(), m_floor);
    // Detaching an object that may not attach reports the same message as attaching it, hence the
    // two equal entries expected below.
    fixed->DetachFromParent(parent.get(), true);
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"Trying to attach a non-attachable object",
                                                              "Trying to attach a non-attachable object"}));
    // Taken off another parent than its own: it stays where it hangs.
    auto child = Make(true);
    auto other = Make(false);
    // A null bone name still attaches the object and is kept as an empty name.
    child->AttachToBone(parent.get(), nullptr);
    child->DetachFromParent(other.get(), false);
    EXPECT_EQ(child->GetParent(), parent.get());
    EXPECT_STREQ(child->GetBone(), "");
}

// Parent and child hold no ownership of each other, so whichever is destroyed first must clear the
// link on the other side, or a dangling pointer would remain.
TEST_F(ObjectAttachTest, WhicheverGoesFirstTheOtherForgetsIt)
{
    auto child = Make(true);
    {
        auto parent = Make(false);
        child->AttachToBone(parent.get(), "bone");
    }
    EXPECT_EQ(child->GetParent(), nullptr);
    auto parent = Make(false);
    // The temporary child is destroyed at the end of this statement, while its parent lives on and
    // must take another child next.
    Make(true)->AttachToBone(parent.get(), "bone"); // gone at once
    child->AttachToBone(parent.get(), "bone");
    // A null parent detaches the child from whatever it hangs on, unlike a wrong parent, which
    // changes nothing.
    child->DetachFromParent(nullptr, false);
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST_F(ObjectAttachTest, TheDiffuseTextureAndTheNodesVisibilityAreKept)
{
    auto object = Make(false);
    EXPECT_EQ(object->GetDiffuseTexture(), "");
    EXPECT_TRUE(object->AreNodesVisible());
    object->SetDiffuseTexture("fx/trails/trail_default quality=high");
    object->SetNodesVisible(false);
    EXPECT_EQ(object->GetDiffuseTexture(), "fx/trails/trail_default quality=high");
    EXPECT_FALSE(object->AreNodesVisible());
    // Null clears the texture to an empty string. The text set before comes back whole, with its
    // quality option.
    object->SetDiffuseTexture(nullptr);
    object->SetNodesVisible(true);
    EXPECT_EQ(object->GetDiffuseTexture(), "");
    EXPECT_TRUE(object->AreNodesVisible());
}

TEST_F(ObjectAttachTest, AnEffectHangsOnOneObjectAtATime)
{
    CFxManager manager(8);
    manager.SetNextFxId(1);
    auto first = Make(false, m_hand);
    auto second = Make(false);
    CFxDesc desc;
    desc.m_iOctree = 0;
    CFx* fx = AddFx("fx/glow.fx", &manager, nullptr, desc);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(manager.AttachFx(fx, first.get(), "weapon_01"));
    EXPECT_TRUE(manager.AttachFx(fx, first.get(), "weapon_01")) << "its own parent again";
    // A second parent is refused with a message and the effect stays on the first. Moving it would
    // take a DetachFx first; attaching to the same parent again succeeds silently.
    EXPECT_FALSE(manager.AttachFx(fx, second.get(), "weapon_01"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"fx already have a different parent"});
    EXPECT_EQ(fx->m_pObject->GetParent(), first.get());
    // Unlike DetachFromParent with false, this leaves the effect's object at the parent's place.
    manager.DetachFx(fx, false);
    EXPECT_EQ(fx->m_pObject->GetParent(), nullptr);
    EXPECT_EQ(fx->m_pObject->GetLink().GetPosition(), m_hand) << "it stays where it hung";
}

TEST_F(ObjectAttachTest, AParentInTheDescriptionIsTakenOnlyByTheAttach)
{
    // The lambda limits the parent's life: it is destroyed on return while the child is still
    // attached and lives on in the result.
    auto child = [&]
    {
        auto parent = Make(false, m_hand);
        CObjectDesc desc;
        desc.m_bAttachable = true;
        desc.m_position = m_floor;
        desc.m_pParent = parent.get();
        auto made = CObject::Create(desc);
        EXPECT_EQ(made->GetParent(), nullptr) << "not hanging before the attach";
        made->AttachToBone(parent.get(), "weapon_01");
        EXPECT_EQ(made->GetLink().GetPosition(), m_hand);
        // The place restored is the description's m_position, although the description also named
        // the parent.
        made->DetachFromParent(parent.get(), false);
        EXPECT_EQ(made->GetLink().GetPosition(), m_floor) << "back to its own place";
        made->AttachToBone(parent.get(), "weapon_01");
        return made;
    }();
    // The parent went first: the child forgot it.
    EXPECT_EQ(child->GetParent(), nullptr);
}
