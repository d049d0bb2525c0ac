// Links that follow a parent's bones: placements over the four modes for a bone and for
// "NO_BONE" under a turned, scaled parent, showing and hiding as bones are found, the order
// after a detach, the particle restart, the refusals, and the fallback without a skeleton.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/CHavokChildListModifier.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/Particles/RestartParticleVisitor.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace RenderTest
{
namespace
{
using namespace ZorRenderer;
using Common::Quaternion;
using Common::Vector3;

// A quarter turn in radians. Rounded to float it leaves turned vectors slightly off the axes, so
// placements and rotations are compared with a tolerance.
constexpr float kQuarter = 1.57079632679f;

// Counts the restarts a child's particles were sent.
class RestartProbe : public PropertyModifier
{
public:
    // The counter is borrowed, so it has to live for as long as a visitor can still reach the
    // probe.
    explicit RestartProbe(int* restarts) : m_pRestarts(restarts) {}
    bool Accept(PropertyVisitor& visitor) override
    {
        // Other visitors may pass through the same property, so the type is checked and only a
        // restart raises the count.
        if (dynamic_cast<RestartParticleVisitor*>(&visitor))
            ++*m_pRestarts;
        return true;
    }
    void DeclareConstants(std::vector<InputElementDesc>&) override {}

private:
    int* m_pRestarts;
};

// A parent link at (100, 200, 0) turned a quarter about z, scale 2, axis scale (1, 3, 1), with
// a motion actor on a skeleton of "root" and "hand" at (5, 0, 10) turned a quarter about x.
class ChildListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SkeletonAnimSet* set = m_manager.GetSkeletonAnimSet(nullptr, "anims/imp", nullptr);
        auto pack = std::make_unique<Skeleton::PackContainer>();
        // Each entry holds a name, a parent index and a local placement. The root sits unturned at
        // the origin, so the local place of "hand" is also its place in the model.
        pack->AddSkeleton({{"root", -1, {{0, 0, 0}, Quaternion::Identity()}},
                           {"hand", 0, {{5, 0, 10}, Quaternion::FromAxisAngle(kQuarter, {1, 0, 0})}}});
        // The pack is in the set before Animate retrieves it, so the actor's Init has a skeleton
        // to work on.
        set->TakePack(set->LoadAnimation("anims/imp", "anims/imp"), std::move(pack));
        m_parent.SetPosition(Common::FixedVector3::FromVector3({100, 200, 0}));
        m_parent.SetRotation(Quaternion::FromAxisAngle(kQuarter, {0, 0, 1}));
        m_parent.SetScale(2.0f);
        // The uneven axis scale shows whether scaling comes before or after the turn: (5, 0, 0)
        // turned and then scaled by (2, 6, 2) gives (0, 30, 0), while scaling first would give (0,
        // 10, 0).
        m_parent.SetAxisScale({1, 3, 1});
        m_modifier.SetAnimManager(&m_manager);
    }
    void TearDown() override
    {
        // A test that never calls Animate has no actor to remove. Removal goes by the parent's
        // handle, so it happens here, while the parent is still alive, and before the manager
        // releases everything.
        if (m_pActor)
            m_manager.RemoveMotionActor(m_parent.GetInstanceHandle());
        m_manager.ReleaseAll();
    }
    // The parent's skeleton arrives.
    void Animate()
    {
        // Stored in the member first, so TearDown removes the actor even when Init fails below.
        // The set is retrieved with the actor before FindMotionActor is asked for it.
        m_pActor = new CMotionActor(&m_parent);
        SkeletonAnimSet* set =
            m_manager.RetrieveSkeletonAnimSet(nullptr, "anims/imp", &m_parent, m_pActor, nullptr);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(m_pActor->Init(*set, set->FindMotionActor(m_pActor)));
    }
    Link& Child()
    {
        // Links are held by pointer because the modifier keeps their addresses and the tests keep
        // references: growing the vector must not move them.
        m_children.push_back(std::make_unique<Link>());
        return *m_children.back();
    }
    // One draw of the parent's node.
    void Draw(const Node* node = nullptr)
    {
        LinkState state(m_parent);
        // With a null node there is no hierarchy to search, so a bone's place comes from the
        // skeleton alone.
        m_modifier.Update(nullptr, &state, node);
    }
    // The child's place relative to the parent, in world units.
    Vector3 Offset(const Link& child) const
    {
        // Subtracting the parent's position leaves only what the mode, bone and scale contribute.
        return child.GetPosition().ToVector3() - m_parent.GetPosition().ToVector3();
    }
    static void ExpectNear(const Vector3& actual, const Vector3& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
        EXPECT_NEAR(actual.z, expected.z, 1e-3f);
    }
    // Components are compared with their signs. A negated quaternion is the same turn but fails
    // here, so expected values are composed in the order that gives the same sign.
    static void ExpectNear(const Quaternion& actual, const Quaternion& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
        EXPECT_NEAR(actual.w, expected.w, 1e-5f);
    }

    CAnimManager m_manager;
    Link m_parent;
    CMotionActor* m_pActor = nullptr; // the manager's
    CHavokChildListModifier m_modifier;
    std::vector<std::unique_ptr<Link>> m_children;
    Common::CAssertCapture m_asserts;
};

TEST_F(ChildListTest, PlacementsOverTheFourModesOnABoneAndOnTheParent)
{
    const Quaternion turn = Quaternion::FromAxisAngle(kQuarter, {0, 0, 1});
    const Quaternion handTurn = Quaternion::FromAxisAngle(kQuarter, {1, 0, 0});
    const Quaternion extra = Quaternion::FromAxisAngle(kQuarter, {0, 0, 1});
    // Unit length, since 0.36 + 0.64 = 1, and different from the rotations expected in modes 1 to
    // 3, so a mode that overwrites the child's own rotation shows up.
    const Quaternion unchanged = Quaternion(0.6f, 0.0f, 0.0f, 0.8f);
    // Offset (0, 1, 0), extra rotation a quarter about z. Bone children are scaled by
    // 2 x (1, 3, 1); "NO_BONE" children are not.
    const struct
    {
        const char* bone;
        uint32_t mode;
        // Mode 0 on "hand": the bone turns (0, 1, 0) to (0, 0, 1), giving (5, 0, 11) in the model;
        // the parent turns that to (0, 5, 11), and (2, 6, 2) scales it to (0, 30, 22). In mode 2
        // the offset becomes (-1, 0, 0), so (4, 0, 10) ends at (0, 24, 20). In mode 3 the unturned
        // offset joins the turned bone: (0, 6, 10) becomes (0, 36, 20).
        Vector3 offset;
        // Mode 0 leaves the child's rotation alone, mode 1 gives it the parent's, mode 2 chains
        // parent, bone and extra, and mode 3 resets it. For "NO_BONE" the bone drops out of the
        // chain.
        Quaternion rotation;
    } cases[] = {
        {"hand", 0, {0, 30, 22}, unchanged},
        {"hand", 1, {0, 30, 22}, turn},
        {"hand", 2, {0, 24, 20}, turn.Multiply(handTurn.Multiply(extra))},
        {"hand", 3, {0, 36, 20}, Quaternion::Identity()},
        // The skeleton's bone ignores letter case.
        {"HAND", 0, {0, 30, 22}, unchanged},
        {"NO_BONE", 0, {-1, 0, 0}, unchanged},
        {"NO_BONE", 1, {-1, 0, 0}, turn},
        {"NO_BONE", 2, {-1, 0, 0}, turn.Multiply(extra)},
        {"NO_BONE", 3, {0, 1, 0}, Quaternion::Identity()},
    };
    Animate();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bone << " mode " << c.mode);
        Link& child = Child();
        child.SetRotation(unchanged);
        m_modifier.AttachLink({0, 1, 0}, false, &child, c.bone, c.mode, extra, false, false);
        Draw();
        ExpectNear(Offset(child), c.offset);
        ExpectNear(child.GetRotation(), c.rotation);
        EXPECT_FALSE(child.IsHidden());
        // Detaching keeps the list at one child, so each Draw places the current case alone.
        m_modifier.DetachLink(&child);
    }
}

TEST_F(ChildListTest, TheHierarchyBoneOfTheExactNameAppliesItsInverseBind)
{
    // The inverse bind (-5, 0, -10) brings the bone to (0, 10, 10) in the model.
    auto* hierarchy = new Hierarchy();
    Bone bind;
    bind.m_afInverseBindTranslation[0] = -5.0f;
    bind.m_afInverseBindTranslation[2] = -10.0f;
    hierarchy->SetBones({"hand"}, {bind});
    DrawGeometry drawGeometry;
    drawGeometry.GetProperty().AddModifier(hierarchy);
    Node node;
    node.drawGeometry = &drawGeometry;
    Animate();
    Link& exact = Child();
    Link& otherCase = Child();
    m_modifier.AttachLink({0, 1, 0}, false, &exact, "hand", 0, Quaternion::Identity(), false, false);
    // Same offset and mode as the first child; only the letter case of the name differs, so a
    // different place can come only from the hierarchy lookup.
    m_modifier.AttachLink({0, 1, 0}, false, &otherCase, "HAND", 0, Quaternion::Identity(), false, false);
    Draw(&node);
    EXPECT_EQ(m_modifier.GetChild(0).hierarchyBone, &hierarchy->GetBone(0));
    // The offset adds (0, 0, 1) to the bone at (0, 10, 10). The parent turns (0, 10, 11) to (-10,
    // 0, 11), and (2, 6, 2) scales that to (-20, 0, 22).
    ExpectNear(Offset(exact), {-20, 0, 22});
    // The hierarchy matches names exactly: no inverse bind for "HAND".
    EXPECT_EQ(m_modifier.GetChild(1).hierarchyBone, nullptr);
    ExpectNear(Offset(otherCase), {0, 30, 22});
}

TEST_F(ChildListTest, BoneChildrenShowOnceFoundAndUnknownBonesStayHidden)
{
    Link& onBone = Child();
    Link& unknown = Child();
    Link& onParent = Child();
    m_modifier.AttachLink({0, 1, 0}, false, &onBone, "hand", 1, Quaternion::Identity(), false, false);
    m_modifier.AttachLink({0, 1, 0}, false, &unknown, "tail", 1, Quaternion::Identity(), false, false);
    m_modifier.AttachLink({0, 1, 0}, false, &onParent, "NO_BONE", 1, Quaternion::Identity(), false, false);
    // Attaching to a named bone hides the child at once, before any draw, and even a name the
    // skeleton lacks is not noticed yet.
    EXPECT_TRUE(onBone.IsHidden());
    EXPECT_TRUE(unknown.IsHidden());
    EXPECT_FALSE(onParent.IsHidden());
    EXPECT_EQ(m_modifier.GetChild(0).boneIndex, CHavokChildListModifier::kBoneNotLookedUp);
    EXPECT_EQ(m_modifier.GetChild(2).boneIndex, CHavokChildListModifier::kNoBoneIndex);

    // No skeleton yet: every child follows the parent with its offset turned, whatever the mode.
    Draw();
    // Placed but still hidden: without a skeleton the lookup has not happened, so the index keeps
    // its first value and a later draw can still find the bone.
    EXPECT_TRUE(onBone.IsHidden());
    ExpectNear(Offset(onBone), {-1, 0, 0});
    ExpectNear(onBone.GetRotation(), m_parent.GetRotation());
    EXPECT_EQ(m_modifier.GetChild(0).boneIndex, CHavokChildListModifier::kBoneNotLookedUp);

    Animate();
    Draw();
    EXPECT_FALSE(onBone.IsHidden());
    // The index follows the order of the skeleton's entries: "root" is 0 and "hand" is 1.
    EXPECT_EQ(m_modifier.GetChild(0).boneIndex, 1);
    EXPECT_TRUE(unknown.IsHidden());
    EXPECT_EQ(m_modifier.GetChild(1).boneIndex, CHavokChildListModifier::kBoneNotFound);
    // Not looked up again, and no longer placed.
    const Common::FixedVector3 left = unknown.GetPosition();
    // Moving the parent makes any further placement of the unknown child visible as a changed
    // position.
    m_parent.SetPosition(Common::FixedVector3::FromVector3({0, 0, 0}));
    Draw();
    EXPECT_EQ(m_modifier.GetChild(1).boneIndex, CHavokChildListModifier::kBoneNotFound);
    EXPECT_EQ(unknown.GetPosition(), left);
    EXPECT_TRUE(unknown.IsHidden());
}

TEST_F(ChildListTest, DetachingMovesTheLastChildIntoTheGap)
{
    Link& first = Child();
    Link& second = Child();
    Link& third = Child();
    for (Link* link : {&first, &second, &third})
        m_modifier.AttachLink({}, false, link, "NO_BONE", 3, Quaternion::Identity(), false, false);
    m_modifier.DetachLink(&first);
    ASSERT_EQ(m_modifier.GetChildCount(), 2);
    // The last child fills slot 0 and the second stays put, so an index from before a detach may
    // name another child afterwards.
    EXPECT_EQ(m_modifier.GetChild(0).link, &third);
    EXPECT_EQ(m_modifier.GetChild(1).link, &second);
    // A child not in the list changes nothing.
    m_modifier.DetachLink(&first);
    EXPECT_EQ(m_modifier.GetChildCount(), 2);
}

TEST_F(ChildListTest, TheRestartIsSentOnceAndOnlyWithItsFlag)
{
    Animate();
    int restarts[2] = {0, 0};
    std::vector<std::unique_ptr<DrawGeometry>> draws;
    for (int i = 0; i < 2; ++i)
    {
        Link& child = Child();
        draws.push_back(std::make_unique<DrawGeometry>());
        draws.back()->GetProperty().AddModifier(new RestartProbe(&restarts[i]));
        Node node;
        node.drawGeometry = draws.back().get();
        child.AddNode(node);
        // The first with the restart flag, the second without.
        m_modifier.AttachLink({}, false, &child, "hand", 0, Quaternion::Identity(), false, i == 0);
    }
    // A child attached without the flag starts out as already done, so this one field decides
    // whether a draw sends the restart.
    EXPECT_EQ(m_modifier.GetChild(0).restartDone, 0);
    EXPECT_EQ(m_modifier.GetChild(1).restartDone, 1);
    // The first draw sends the restart and the next two show that it is not repeated.
    for (int frame = 0; frame < 3; ++frame)
        Draw();
    EXPECT_EQ(restarts[0], 1);
    EXPECT_EQ(restarts[1], 0);
    EXPECT_EQ(m_modifier.GetChild(0).restartDone, 1);
    // The links' nodes point at geometries owned by the local vector, which dies with this body,
    // while the fixture's links would live on. They go first.
    m_children.clear();
}

TEST_F(ChildListTest, RefusedAttachmentsLeaveTheListAsItWas)
{
    Common::CLogCapture log;
    Link& twice = Child();
    m_modifier.AttachLink({}, false, &twice, "NO_BONE", 3, Quaternion::Identity(), false, false);
    m_modifier.AttachLink({1, 0, 0}, false, &twice, "hand", 0, Quaternion::Identity(), false, false);
    EXPECT_TRUE(m_asserts.Contains("This link is already attached to this child list modifier"));
    // Still the "NO_BONE" index, so the refused second call did not overwrite the first entry with
    // "hand".
    EXPECT_EQ(m_modifier.GetChild(0).boneIndex, CHavokChildListModifier::kNoBoneIndex);

    Link& notFinite = Child();
    m_modifier.AttachLink({NAN, 0, 0}, false, &notFinite, "NO_BONE", 3, Quaternion::Identity(), false, false);
    m_modifier.AttachLink({}, false, &notFinite, "NO_BONE", 3, Quaternion(0, 0, INFINITY, 1), false, false);
    EXPECT_TRUE(log.Contains("A child link with a non-finite offset or rotation is not attached"));
    m_modifier.AttachLink({}, false, nullptr, "NO_BONE", 3, Quaternion::Identity(), false, false);
    // One entry remains after a bad offset, a bad rotation and a null link, so none of the three
    // was added.
    EXPECT_EQ(m_modifier.GetChildCount(), 1);

    // Starts at 1 because the first link already holds a slot: 63 more make 64.
    for (int i = 1; i < CHavokChildListModifier::kMaxChildren; ++i)
        m_modifier.AttachLink({}, false, &Child(), "NO_BONE", 3, Quaternion::Identity(), false, false);
    EXPECT_EQ(m_modifier.GetChildCount(), 64);
    EXPECT_FALSE(m_asserts.Contains("Cannot add more elements"));
    m_modifier.AttachLink({}, false, &Child(), "NO_BONE", 3, Quaternion::Identity(), false, false);
    EXPECT_TRUE(m_asserts.Contains("Cannot add more elements"));
    EXPECT_EQ(m_modifier.GetChildCount(), 64);

    // A long bone name keeps 31 characters.
    m_modifier.DetachLink(&twice);
    m_modifier.AttachLink({}, false, &twice, "a_bone_name_far_longer_than_thirty_one", 3,
                          Quaternion::Identity(), false, false);
    // The detach moved the last child into slot 0 and left 63 entries, so the link attached again
    // lands at index 63.
    EXPECT_STREQ(m_modifier.GetChild(63).boneName, "a_bone_name_far_longer_than_thi");
}

TEST_F(ChildListTest, OnlyTheCarriersDrawsPlaceTheChildren)
{
    // Another link of the same model draws the shared modifier: the children stay.
    Link& child = Child();
    m_modifier.SetCarrier(&m_parent);
    m_modifier.AttachLink({0, 1, 0}, false, &child, "NO_BONE", 3, Quaternion::Identity(), false, false);
    Link other;
    // Away from the origin, so a placement by this link would move the child off its default
    // position.
    other.SetPosition(Common::FixedVector3::FromVector3({-500, 0, 0}));
    LinkState state(other);
    m_modifier.Update(nullptr, &state, nullptr);
    EXPECT_EQ(child.GetPosition(), Common::FixedVector3());
    // Its own draw, no skeleton yet: the offset turned with the carrier.
    Draw();
    // Mode 3 would keep the offset at (0, 1, 0), but without a skeleton the fallback turns it with
    // the carrier in every mode.
    ExpectNear(Offset(child), {-1, 0, 0});
}

TEST_F(ChildListTest, WithoutAParentLinkOnlyTheChangeCountMoves)
{
    Link& child = Child();
    m_modifier.AttachLink({0, 1, 0}, false, &child, "NO_BONE", 3, Quaternion::Identity(), false, false);
    // Read after the attachment, so whatever attaching does to the count is left out of the
    // comparison.
    const uint32_t before = m_modifier.GetChangeCount();
    EXPECT_TRUE(m_modifier.Update(nullptr, nullptr, nullptr));
    EXPECT_EQ(m_modifier.GetChangeCount(), before + 1);
    EXPECT_EQ(child.GetPosition(), Common::FixedVector3());
    EXPECT_EQ(CHavokChildListModifier::StaticClassId(), Common::MakeClassId("CHavokChildListModifier"));
}
} // namespace
} // namespace RenderTest
