// Link works through a started render thread on the null device: the guard against recycled
// and loading links, the three ways of attaching a modifier, orphans kept by their bucket,
// attaching a child link's nodes to a parent and taking them out again, texture swaps in
// texture holders, the octree's deletion and the animation manager's actor removal.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LinkWorker.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureHolder.h"

namespace RenderTest
{
namespace
{
using namespace ZorRenderer;

// Supplies a bucket, a modifier counted once by the fixture, and links whose nodes borrow draw
// geometries the fixture owns. Tests read results back after Flush, and compare reference counts
// against that single starting count.
class LinkWorkTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: it provides the m_thread that the next line creates the bucket on.
        RenderThreadFixture::SetUp();
        m_bucket = m_thread->CreateBucket("Level");
        m_modifier = new Material();
        m_modifier->AddRef();
    }
    void TearDown() override
    {
        // Nodes hold raw pointers to the draw geometries, so the links go first. Both go before
        // the modifier's count and the bucket, and the bucket goes while the thread still exists
        // to delete it.
        m_links.clear();
        m_drawGeometries.clear();
        m_modifier->Release();
        if (m_bucket)
            m_thread->DeleteBucket(m_bucket);
        RenderThreadFixture::TearDown();
    }
    // A link of nodes named as given (null: nameless), each with a draw geometry of its own.
    Link& MakeLink(const std::vector<const char*>& names)
    {
        // Each link is allocated on its own, so the reference returned stays valid when later
        // calls make the vector grow.
        m_links.push_back(std::make_unique<Link>());
        Link& link = *m_links.back();
        for (const char* name : names)
        {
            m_drawGeometries.push_back(std::make_unique<DrawGeometry>());
            Node node;
            node.SetName(name);
            // Only borrowed: the geometry stays in m_drawGeometries until TearDown, even when the
            // node is copied into another link.
            node.drawGeometry = m_drawGeometries.back().get();
            link.AddNode(node);
        }
        return link;
    }
    // Each attachment of an orphan counted it once: the link's orphans give those counts back.
    void ReleaseOrphans(const Link& link)
    {
        m_thread->DestroyOrphanPropertyModifiers(nullptr, &link, m_bucket);
        // The release runs in the release queue, after the frame's other works.
        ASSERT_TRUE(FlushReleaseQueue(*m_thread));
    }
    // Compares by pointer, so an equal but distinct modifier does not count as held.
    static bool Holds(const Node& node, const PropertyModifier* modifier)
    {
        const Property& property = node.drawGeometry->m_property;
        for (uint32_t i = 0; i < property.GetModifierCount(); ++i)
            if (property.GetModifier(i) == modifier)
                return true;
        return false;
    }

    Bucket* m_bucket = nullptr;
    Material* m_modifier = nullptr;
    std::vector<std::unique_ptr<DrawGeometry>> m_drawGeometries;
    std::vector<std::unique_ptr<Link>> m_links;
};

// One work is queued against each link, then the link's state decides: a changed recycle id drops
// the work, a loading link keeps it waiting, and a ready link takes the modifier.
TEST_F(LinkWorkTest, GuardDropsRecycledLinksAndRetriesLoadingOnesUntilLoaded)
{
    const struct
    {
        const char* name;
        bool recycle;
        bool loading;
    } cases[] = {{"recycled", true, false}, {"loading", false, true}, {"ready", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh modifier for each case, so its count starts at 1 and earlier cases cannot
        // disturb it.
        auto* modifier = new Material();
        modifier->AddRef();
        Link& link = MakeLink({"Body"});
        if (c.loading)
            link.SetNotReady();
        m_thread->AttachLinkPropertyModifier(&link, modifier, m_bucket, nullptr, false, false, nullptr);
        // The id changes after the work is queued but before the frame is flushed, so the work
        // still carries the old id and no longer matches the link.
        if (c.recycle)
            link.SetRecycleId(link.GetRecycleId() + 1);
        // Several frames, so that a work for a loading link is seen to be queued again and not
        // just late by one frame.
        for (int frame = 0; frame < 3; ++frame)
            Flush();
        // The work holds a count of the modifier for as long as it lives.
        if (c.loading)
        {
            EXPECT_FALSE(Holds(link.GetNodes()[0], modifier));
            // The test's count and the waiting work's: 1 + 1.
            EXPECT_EQ(modifier->GetReferenceCount(), 2);
            // Ends the loading state. The waiting work then gets two frames to find the link ready
            // and apply itself.
            link.Enable(false);
            Flush();
            Flush();
        }
        EXPECT_EQ(Holds(link.GetNodes()[0], modifier), !c.recycle);
        // Applied once, then gone: only the attachment's count and the test's are left.
        EXPECT_EQ(modifier->GetReferenceCount(), c.recycle ? 1 : 2);
        EXPECT_EQ(modifier->IsOrphan(), !c.recycle);
        ReleaseOrphans(link);
        EXPECT_EQ(modifier->GetReferenceCount(), 1);
        // Released, it leaves the link's properties: none points at it once it is freed.
        EXPECT_FALSE(Holds(link.GetNodes()[0], modifier));
        link.GetNodes()[0].drawGeometry->m_property.RemoveModifier(modifier);
        // Gives back the last count, the one taken at the start of the case.
        modifier->Release();
    }
    // The loading and the ready case each listed their modifier, while the recycled one never got
    // that far. Giving the counts back did not shorten the bucket's list.
    EXPECT_EQ(m_bucket->GetOrphanCount(), 2u);
}

// Each row queues one attachment on a new four-node link and compares, node by node, who holds the
// modifier afterwards.
TEST_F(LinkWorkTest, AttachModesPickTheirNodes)
{
    Shader painter;
    // The painter mode picks nodes by this shader name; only node 2 is given the shader below.
    painter.SetName("army_painter_skin", "", 1);
    const struct
    {
        const char* name;
        const char* nodeName;
        bool painter;
        const char* prefix;
        // Expected result per node, in the order the link is made: Fx_glow, Body, the nameless
        // one, Fx_trail.
        std::vector<bool> attached;
    } cases[] = {
        {"all nodes", nullptr, false, nullptr, {true, true, true, true}},
        {"all but the prefix", nullptr, false, "Fx_", {false, true, true, false}},
        {"named", "Body", false, nullptr, {false, true, false, false}},
        {"named, none of the name", "Tail", false, nullptr, {false, false, false, false}},
        {"painter", nullptr, true, nullptr, {false, false, true, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The nameless node matters for the name comparisons: a prefix must not exclude it, and a
        // node name must not match it.
        Link& link = MakeLink({"Fx_glow", "Body", nullptr, "Fx_trail"});
        link.GetNodes()[2].drawGeometry->m_property.SetShader(&painter);
        m_thread->AttachLinkPropertyModifier(&link, m_modifier, m_bucket, c.nodeName, c.painter, false,
                                             c.prefix);
        Flush();
        std::vector<bool> attached;
        for (const Node& node : link.GetNodes())
            attached.push_back(Holds(node, m_modifier));
        EXPECT_EQ(attached, c.attached);
        ReleaseOrphans(link);
        // In the first row four nodes took the modifier, adding four counts to the fixture's one.
        // The release has to take back all four, and in the row that matched nothing it must take
        // none.
        EXPECT_EQ(m_modifier->GetReferenceCount(), 1);
        // A detach by name takes it off the first node of that name only.
        m_thread->AttachLinkPropertyModifier(&link, m_modifier, m_bucket, "Body", false, true, nullptr);
        Flush();
        EXPECT_FALSE(Holds(link.GetNodes()[1], m_modifier));
        // The rows share one modifier while their links live until TearDown, so each row leaves
        // its properties without it.
        for (const Node& node : link.GetNodes())
            node.drawGeometry->m_property.RemoveModifier(m_modifier);
    }
    // Listed once however often it was attached.
    EXPECT_EQ(m_bucket->GetOrphanCount(), 1u);
}

// With a null bucket the modifier is attached as an ordinary one: it is not marked as an orphan
// and nothing is reported. Asking for an orphan release in the default bucket is reported and
// changes no count.
TEST_F(LinkWorkTest, DefaultBucketKeepsNoOrphansAndOrphanReleasesReport)
{
    Common::CAssertCapture asserts;
    Link& link = MakeLink({"Body"});
    m_thread->AttachLinkPropertyModifier(&link, m_modifier, nullptr, nullptr, false, false, nullptr);
    Flush();
    EXPECT_TRUE(Holds(link.GetNodes()[0], m_modifier));
    EXPECT_FALSE(m_modifier->IsOrphan());
    EXPECT_FALSE(asserts.Contains("You can't add an orphan property modifier in default bucket"));
    m_thread->DecRefPropertyModifier(m_modifier, m_thread->GetDefaultBucket());
    // Checked before the next Flush, so the message must be there while the frame is still open.
    EXPECT_TRUE(asserts.Contains("Bucket of orphan property modifiers can't be the default one"));
    Flush();
    // Not an orphan: no count released.
    EXPECT_EQ(m_modifier->GetReferenceCount(), 2);
    // There is no orphan release for this modifier, so the node's hold is ended by hand before
    // TearDown drops the fixture's count.
    link.GetNodes()[0].drawGeometry->m_property.RemoveModifier(m_modifier);
}

// One description turns on masks, a modifier, the radius and renaming together. The work appends
// the child's nodes to the parent, and the checks then compare each appended node with what the
// description asked for.
TEST_F(LinkWorkTest, AttachedChildNodesTakeMasksModifiersRadiusAndHide)
{
    Geometry geometry;
    geometry.SetBoundingRadius(1.0f);
    Link& parent = MakeLink({"Spine"});
    // An unusual rotation, so that finding it on the appended node shows it came from the parent's
    // first node.
    parent.GetNodes()[0].rotation = {1.0f, 2.0f, 3.0f, 4.0f};
    parent.GetNodes()[0].drawGeometry->SetRadius(10.0f);
    Link& child = MakeLink({"Blade", "Hilt"});
    // An offset that must not survive: the appended node ends at zero.
    child.GetNodes()[0].offset = {5.0f, 0.0f, 0.0f};
    child.GetNodes()[0].drawGeometry->m_pGeometry = &geometry;
    child.GetNodes()[1].drawGeometry->SetRadius(20.0f);

    AttachLinkToLinkDesc desc;
    desc.child = &child;
    desc.parent = &parent;
    desc.modifiers[0] = m_modifier;
    desc.bucket = m_bucket;
    // Exclusion is applied before inclusion. From a full mask, clearing 0x3 and then setting 0x2
    // leaves the two low bits at 0x2; the other order would leave them at 0.
    desc.excludeMask = 0x3;
    desc.includeMask = 0x2;
    desc.radius = true;
    // The filter below looks for a leading B and still accepts the node that ends up as R_Blade,
    // so it must see the child's name before the prefix is added.
    desc.rename = true;
    desc.renamePrefix = "R_";
    // Only the first node takes the modifier.
    desc.filter = [](const Node& node, PropertyModifier*, uint32_t)
    { return node.name && node.name[0] == 'B'; };
    m_thread->AttachLinkToLink(desc);
    // The parent's counter goes up when the work is queued, not when it runs, and comes back down
    // once the work is done.
    EXPECT_EQ(parent.GetModifierCount(), 1u);
    Flush();
    ASSERT_EQ(parent.GetNodeCount(), 3u);
    EXPECT_EQ(parent.GetModifierCount(), 0u);
    EXPECT_TRUE(child.IsHidden());
    // Appended nodes follow the parent's own and keep the child's order: Spine is 0, Blade 1 and
    // Hilt 2.
    const Node& blade = parent.GetNodes()[1];
    const Node& hilt = parent.GetNodes()[2];
    EXPECT_STREQ(blade.name, "R_Blade");
    // The id has to follow the new name, or lookups by id would still find the old one.
    EXPECT_EQ(blade.nameId, Node::MakeNameId("R_Blade"));
    EXPECT_EQ(blade.offset, Common::Vector3());
    EXPECT_TRUE(blade.rotation.Equals(Common::Quaternion(1.0f, 2.0f, 3.0f, 4.0f)));
    EXPECT_FALSE(blade.IsVisible());
    EXPECT_TRUE(parent.GetNodes()[0].IsVisible());
    // Step 0 only excluded, step 1 in both masks ends included, the rest untouched.
    const uint32_t steps = blade.drawGeometry->m_property.GetStepMask();
    EXPECT_EQ(steps & 0x3u, 0x2u);
    EXPECT_EQ(steps & ~0x3u, ~0x3u);
    EXPECT_FLOAT_EQ(blade.drawGeometry->GetRadius(), 15.0f); // max(1, 10 × 1.5)
    // Hilt keeps the 20 it started with, which is above the 15 that Blade is given.
    EXPECT_FLOAT_EQ(hilt.drawGeometry->GetRadius(), 20.0f);
    EXPECT_TRUE(Holds(blade, m_modifier));
    EXPECT_FALSE(Holds(hilt, m_modifier));
    EXPECT_TRUE(m_modifier->IsOrphan());
    // The parent is passed because its appended nodes are the ones that took the modifier.
    ReleaseOrphans(parent);
    blade.drawGeometry->m_property.RemoveModifier(m_modifier);
}

// A waiting attachment keeps the parent's counter at 1 over several frames. Recycling the child
// then ends the work without adding a node, and the counter must still return to 0.
TEST_F(LinkWorkTest, AttachToARecycledChildDropsTheCounterAndAChildLoadingWaits)
{
    Link& parent = MakeLink({"Spine"});
    Link& child = MakeLink({"Blade"});
    AttachLinkToLinkDesc desc;
    desc.child = &child;
    desc.parent = &parent;
    child.SetNotReady();
    m_thread->AttachLinkToLink(desc);
    Flush();
    Flush();
    EXPECT_EQ(parent.GetNodeCount(), 1u);
    EXPECT_EQ(parent.GetModifierCount(), 1u);
    // Any id other than the one the child had at queuing makes the waiting work stale.
    child.SetRecycleId(9);
    Flush();
    Flush();
    EXPECT_EQ(parent.GetNodeCount(), 1u);
    EXPECT_EQ(parent.GetModifierCount(), 0u);
}

// Three attachments of the same child reuse one hierarchy and one actor, so each row first puts
// their state back before checking bone names and the actor's update list.
TEST_F(LinkWorkTest, AttachedHierarchiesTakeTheBoneNameAndThePartsBonesAreUpdated)
{
    Link& parent = MakeLink({"Spine"});
    Link& child = MakeLink({"Blade", "Hilt"});
    // The test takes no count of its own; the property it is added to below keeps it alive.
    auto* hierarchy = new Hierarchy();
    hierarchy->SetBones({"blade_root", "blade_tip"}, {Bone(), Bone()});
    hierarchy->GetBone(0).m_uAnimatedIndex = 4;
    child.GetNodes()[0].drawGeometry->m_property.AddModifier(hierarchy);
    CMotionActor actor(&parent);
    const struct
    {
        const char* name;
        // Null leaves the bones their own names.
        const char* bone;
        bool update;
        const char* lookup;
        size_t updated;
    } cases[] = {{"renamed and updated", "weapon_01", true, "weapon_01", 4},
                 {"renamed only", "weapon_02", false, "weapon_02", 0},
                 {"names kept", nullptr, true, "blade_root", 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous row's bone name would otherwise still override both lookups.
        hierarchy->SetOverrideBoneNames({"blade_root", "blade_tip"});
        hierarchy->GetBone(0).m_uAnimatedIndex = 4;
        // Empties the actor's list by removing everything it returned, so that the size checked
        // later comes from this row alone.
        const std::vector<std::string> updated = actor.GetBoneNamesToUpdate();
        actor.RemoveBoneNamesToUpdate(updated);
        AttachLinkToLinkDesc desc;
        desc.child = &child;
        desc.parent = &parent;
        desc.bucket = m_bucket;
        desc.parentActor = &actor;
        desc.boneName = c.bone;
        desc.updateBones = c.update;
        m_thread->AttachLinkToLink(desc);
        Flush();
        // Every row appends two more nodes to the same parent, giving 3, 5 and then 7 nodes. Blade
        // is therefore second from the end: index 1, 3 and 5.
        const Node& blade = parent.GetNodes()[parent.GetNodeCount() - 2];
        // The appended node shares the child's draw geometry, which is why changes made through
        // the parent show up in the hierarchy here.
        ASSERT_EQ(blade.drawGeometry, child.GetNodes()[0].drawGeometry);
        EXPECT_STREQ(hierarchy->GetBoneLookupName(0), c.lookup);
        // The one bone name goes to each bone of the hierarchy, not just to its root.
        EXPECT_STREQ(hierarchy->GetBoneLookupName(1), c.bone ? c.bone : "blade_tip");
        EXPECT_EQ(actor.GetBoneNamesToUpdate().size(), c.updated);
        if (c.update)
            EXPECT_TRUE(actor.IsBoneNameToUpdate(c.lookup));
        // Every bone is looked up again.
        EXPECT_EQ(hierarchy->GetBone(0).m_uAnimatedIndex, Bone::kUnset);
    }
}

// A removal carries at most sixteen names. With N0 to N16 in the child, N16 is reported as too
// many and stays in the parent.
TEST_F(LinkWorkTest, RemovingAChildOfSeventeenNodesTakesOutTheFirstSixteenNames)
{
    std::vector<std::string> names;
    for (int i = 0; i < 17; ++i)
        names.push_back("N" + std::to_string(i));
    // Filled only once names is complete: growing that vector would move the strings and leave
    // these pointers dangling.
    std::vector<const char*> childNames;
    for (const std::string& name : names)
        childNames.push_back(name.c_str());
    Link& child = MakeLink(childNames);
    std::vector<const char*> parentNames = {"Spine"};
    parentNames.insert(parentNames.end(), childNames.begin(), childNames.end());
    Link& parent = MakeLink(parentNames);
    // Listed as an orphan by hand and put on N0, the parent's node 1, so that the removal has a
    // count to give back.
    m_bucket->AddOrphanModifier(m_modifier);
    parent.GetNodes()[1].drawGeometry->m_property.AddModifier(m_modifier);
    // Read after the set-up, so the last check measures only what the removal changes.
    const int32_t before = m_modifier->GetReferenceCount();

    Common::CAssertCapture asserts;
    // Only its lock is needed here; neither link is put into this octree.
    LOctreeRoot octree;
    m_thread->RemoveLinkFromLink(&octree.GetLock(), &child, &parent, m_bucket);
    // Reported before any Flush, so the names are gathered when the removal is queued.
    EXPECT_TRUE(asserts.Contains("max number of nodes to remove reached"));
    EXPECT_EQ(parent.GetModifierCount(), 1u);
    Flush();
    Flush();
    // Of 18 nodes, Spine and N0 to N16, sixteen are gone.
    ASSERT_EQ(parent.GetNodeCount(), 2u);
    EXPECT_STREQ(parent.GetNodes()[0].name, "Spine");
    EXPECT_STREQ(parent.GetNodes()[1].name, "N16");
    EXPECT_EQ(parent.GetModifierCount(), 0u);
    // The orphan on N0 went back: one count released behind the removal.
    EXPECT_EQ(m_modifier->GetReferenceCount(), before - 1);
}

// A texture is replaced only where both the node's name and the held texture's slot match. Four
// holders cover a match, a wrong slot, a second node of the same name and a different node.
TEST_F(LinkWorkTest, TextureSwapsInHoldersOfTheNamedTexture)
{
    Texture oldDiffuse, otherSlot, replacement;
    oldDiffuse.m_desc = ZorRenderer::TextureDesc("a.dds", "DIFFUSE");
    otherSlot.m_desc = ZorRenderer::TextureDesc("b.dds", "NORMAL");
    replacement.m_desc = ZorRenderer::TextureDesc("c.dds", "DIFFUSE");
    Link& link = MakeLink({"Body", "Body", "Head"});
    std::vector<TextureHolder*> holders;
    for (int i = 0; i < 4; ++i)
    {
        holders.push_back(new TextureHolder());
        holders.back()->AddRef();
    }
    holders[0]->SetTexture(&oldDiffuse, false, false);
    holders[1]->SetTexture(&otherSlot, false, false);
    holders[2]->SetTexture(&oldDiffuse, false, false);
    holders[3]->SetTexture(&oldDiffuse, false, false);
    Property& first = link.GetNodes()[0].drawGeometry->m_property;
    first.AddModifier(holders[0]);
    first.AddModifier(holders[1]);
    link.GetNodes()[1].drawGeometry->m_property.AddModifier(holders[2]);
    link.GetNodes()[2].drawGeometry->m_property.AddModifier(holders[3]);
    // With a null node name the first node's name, Body, is used, so both Body nodes are searched
    // and Head is left alone.
    m_thread->ChangeTexture(&link, nullptr, &replacement, "DIFFUSE");
    Flush();
    EXPECT_EQ(holders[0]->GetHeldTexture(), &replacement);
    EXPECT_EQ(holders[1]->GetHeldTexture(), &otherSlot);
    EXPECT_EQ(holders[2]->GetHeldTexture(), &replacement);
    // Another name than the first node's.
    EXPECT_EQ(holders[3]->GetHeldTexture(), &oldDiffuse);
    // Given a property directly, no node name is compared, and the holder passed over before is
    // now changed.
    m_thread->ChangeTextureProperty(&link.GetNodes()[2].drawGeometry->m_property, &replacement, "DIFFUSE");
    Flush();
    EXPECT_EQ(holders[3]->GetHeldTexture(), &replacement);
    // The textures are locals of the test, so the nodes and holders that lead to them are let go
    // here and not left for TearDown.
    m_links.clear();
    m_drawGeometries.clear();
    for (TextureHolder* holder : holders)
        holder->Release();
}

// Queues the works in one frame and relies on them running in order: the radius is set to 4 and
// then halved to 2, and all nodes are hidden before B is shown again.
TEST_F(LinkWorkTest, RadiiOffsetsAndVisibilityChangeEveryNode)
{
    Link& link = MakeLink({"A", "B"});
    Link& source = MakeLink({"B"});
    link.GetNodes()[0].offset = {1.0f, 2.0f, 3.0f};
    m_thread->ChangeLinkRadius(&link, 4.0f);
    m_thread->MultiplyLinkRadius(&link, 0.5f);
    m_thread->ScaleNodeOffset(&link, 2.0f);
    m_thread->SetAllNodesVisibility(&link, false);
    // Source contains only a B, so of the link's nodes only the one with that name is made
    // visible.
    m_thread->SetNodeLinkVisibility(&source, &link, true);
    Flush();
    EXPECT_FLOAT_EQ(link.GetNodes()[1].drawGeometry->GetRadius(), 2.0f);
    // The radius work queued a bounds refresh: the radius is recomputed from the scaled
    // offsets, |(2, 4, 6)| + 2.
    EXPECT_NE(link.GetFlags() & Link::LINK_RADIUS_DIRTY, 0u);
    // √56 is about 7.4833, which gives 9.4833. The tolerance allows for the conversion from fixed
    // point.
    EXPECT_NEAR(Common::FixedVector3::ToWorld(link.ComputeRadius()), std::sqrt(56.0f) + 2.0f, 1e-4f);
    EXPECT_EQ(link.GetNodes()[0].offset, Common::Vector3(2.0f, 4.0f, 6.0f));
    EXPECT_FALSE(link.GetNodes()[0].IsVisible());
    EXPECT_TRUE(link.GetNodes()[1].IsVisible());
}

// Replaces the two overridden calls so that an actor's removal can be observed without any pose
// being computed.
class RecordingAnimManager : public CAnimManager
{
public:
    // Keeps only the index, so the handle {3, 12} is recorded as 12.
    void RemoveMotionActor(const InstanceHandle& handle) override { removed.push_back(handle.index); }
    void UpdateLinkPose(Link&, const InstanceHandle&) override {}
    std::vector<int32_t> removed;
};

// Visibility is changed in the frame after the deletion's. The node staying visible shows that the
// work was cancelled and not merely run early or late.
TEST_F(LinkWorkTest, OctreeDeletionCancelsItsWorksAndActorsGoToTheManager)
{
    // Handed to DeleteOctree below; the test never deletes it itself.
    auto* octree = new LOctreeRoot();
    Link& link = MakeLink({"A"});
    octree->AdoptLink(nullptr, &link);
    RecordingAnimManager manager;
    m_thread->SetAnimManager(&manager);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // Holds the render thread inside a frame while the deletion's frame and the next one fill:
    // the deletion cancels the octree's works of the frame after its own.
    EndFrame(*m_thread,
             [&]
             {
                 held = true;
                 while (!release.load())
                     std::this_thread::yield();
             });
    // Nothing more is queued until the render thread is known to be stuck in the frame, or the
    // deletion could run before the next frame has its work.
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    const std::vector<Link*> links = {&link};
    m_thread->DeleteOctree(octree, m_bucket, &links, false);
    m_thread->RemoveActor({3, 12});
    // Closes the deletion's frame, so the visibility change falls into the following one.
    EndFrame(*m_thread);
    m_thread->SetAllNodesVisibility(&link, false);
    release = true;
    Flush();
    Flush();
    EXPECT_TRUE(link.GetNodes()[0].IsVisible());
    // The link outlives its octree, as the fixture owns it, and must not keep pointing at it.
    EXPECT_EQ(link.GetOctree(), nullptr);
    EXPECT_EQ(manager.removed, std::vector<int32_t>{12});
    // The manager is a local while the thread lives on until TearDown, so it is taken off before
    // it goes out of scope.
    m_thread->SetAnimManager(nullptr);
}
} // namespace
} // namespace RenderTest
