// The octree: cells made as links need them, filing by position and radius, links larger
// than the root or outside it, the queued commands and their order, copies between links,
// adopting, detaching and removing links, and Clear cancelling queued queries.
#include <gtest/gtest.h>

#include <vector>

#include "Common/ScopeLock.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/Culler.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/UserData.h"

using namespace ZorRenderer;

namespace
{
// Drives an octree through its links: a test makes a link, queues changes on it, calls
// ApplyQueuedCommands and then looks at which cell the link landed in. Until that call the link's
// getters return the old values, so the order of queueing, applying and checking matters
// throughout. A link and its cell refer to each other, the link by cell index and the cell by its
// list, and the helpers check both sides. New links start in the root, cell 0, and move down when
// a command files them by position and radius.
Common::FixedVector3 At(float x, float y, float z)
{
    return Common::FixedVector3::FromVector3({x, y, z});
}

// An octree of half-extent 1024 and 4 levels (cells of 1024, 512, 256, 128) and links with
// one node of a given geometry radius.
class OctreeRootTest : public testing::Test
{
protected:
    // The node is added directly, not queued, and its radius is what later decides how deep the
    // link is filed. The fixture's vectors own the geometry and the draw, as the node and the draw
    // refer to them by raw pointer.
    Link* MakeLink(float radius)
    {
        Link* link = m_octree.NewLink();
        geometries.push_back(std::make_unique<Geometry>());
        geometries.back()->SetBoundingRadius(radius);
        draws.push_back(std::make_unique<DrawGeometry>());
        draws.back()->m_pGeometry = geometries.back().get();
        Node node;
        node.drawGeometry = draws.back().get();
        link->AddNode(node);
        return link;
    }
    int32_t LevelOf(const Link* link) const { return m_octree.GetCell(link->GetCellIndex())->GetLevel(); }
    // Looks the link up in the list of the cell it names, so a stale index or a missed list update
    // shows as false.
    bool Listed(const Link* link) const
    {
        return m_octree.GetCell(link->GetCellIndex())->links.Find(const_cast<Link*>(link)) >= 0;
    }

    LOctreeRoot m_octree{1024.0f, 4};
    std::vector<std::unique_ptr<Geometry>> geometries;
    std::vector<std::unique_ptr<DrawGeometry>> draws;
};
} // namespace

TEST_F(OctreeRootTest, NewOctreeHasOneCellAndTheFirstSmallLinkMakesItsChildren)
{
    EXPECT_EQ(m_octree.GetCellCount(), 1);
    EXPECT_TRUE(m_octree.GetCell(0)->IsLeaf());
    EXPECT_EQ(m_octree.GetSize(), Common::FixedVector3::FromWorld(1024.0f));

    Link* link = MakeLink(300.0f); // fits cells of 512, not of 256
    EXPECT_EQ(link->GetCellIndex(), 0);
    EXPECT_TRUE(Listed(link));
    link->SetPosition(At(100.0f, -100.0f, 100.0f));
    EXPECT_EQ(link->GetPosition(), Common::FixedVector3()); // queued only
    m_octree.ApplyQueuedCommands();
    EXPECT_EQ(link->GetPosition(), At(100.0f, -100.0f, 100.0f));
    // A cell is split into eight children at once, so the count goes from 1 to 9 even though a
    // single link needs one of them.
    ASSERT_EQ(m_octree.GetCellCount(), 9);
    EXPECT_FALSE(m_octree.GetCell(0)->IsLeaf());
    EXPECT_EQ(m_octree.GetCell(0)->firstChild, 1);
    // +x (bit 0) and +z (bit 2), -y: child 5.
    EXPECT_EQ(link->GetCellIndex(), 1 + 5);
    EXPECT_EQ(LevelOf(link), 1);
    EXPECT_TRUE(Listed(link));
    EXPECT_EQ(m_octree.GetCell(0)->GetLinkCount(), 0);
    const int64_t half = m_octree.GetSize() >> 1;
    // The root's half-extent is 1024, so child 5 is centred at 512, -512, 512.
    EXPECT_EQ(m_octree.GetCell(6)->centre, Common::FixedVector3(half, -half, half));

    // A move inside its cell changes no cell; a move to another cell of its level re-files it.
    link->SetPosition(At(400.0f, -10.0f, 10.0f));
    m_octree.ApplyQueuedCommands();
    EXPECT_EQ(link->GetCellIndex(), 6);
    EXPECT_EQ(m_octree.GetCellCount(), 9);
    // Negative x clears bit 0, which turns child 5 into child 4, cell 1 + 4 = 5.
    link->SetPosition(At(-400.0f, -10.0f, 10.0f));
    m_octree.ApplyQueuedCommands();
    EXPECT_EQ(link->GetCellIndex(), 5);
    EXPECT_EQ(m_octree.GetCell(6)->GetLinkCount(), 0);
}

TEST_F(OctreeRootTest, SmallLinksGoDeepUpToTheDepthAndContainmentIsHalfOpen)
{
    Link* tiny = MakeLink(1.0f);
    tiny->SetPosition(At(0.0f, 0.0f, 0.0f)); // on the children's lower bound: the + side
    m_octree.ApplyQueuedCommands();
    EXPECT_EQ(LevelOf(tiny), 3); // depth 4: levels 0 to 3
    // Only the cell on the link's way down is split at each level: 1 root and three groups of 8
    // make 25 cells.
    EXPECT_EQ(m_octree.GetCellCount(), 1 + 8 * 3);
    const LOctreeRoot::Cell* cell = m_octree.GetCell(tiny->GetCellIndex());
    // The way down takes the + side on each axis, with centres at 512, 256 and then 128, so the
    // last cell spans 0 to 256 and contains its lower bound.
    EXPECT_GT(cell->centre.x, 0);
    EXPECT_GT(cell->centre.y, 0);
    EXPECT_GT(cell->centre.z, 0);
}

TEST_F(OctreeRootTest, LargeLinksStayInTheRootAndLinksOutsideKeepTheirRadiusDirty)
{
    Link* huge = MakeLink(5000.0f);
    // A bounds refresh files the link without moving it. Its radius of 5000 is more than the
    // root's half-extent, so no child can take it and none is made.
    huge->QueueBoundsRefresh();
    m_octree.ApplyQueuedCommands();
    EXPECT_EQ(huge->GetCellIndex(), 0);
    EXPECT_EQ(m_octree.GetCellCount(), 1);

    Link* away = MakeLink(1.0f);
    away->SetPosition(At(5000.0f, 0.0f, 0.0f));
    m_octree.ApplyQueuedCommands();
    EXPECT_EQ(away->GetCellIndex(), 0);
    EXPECT_TRUE(Listed(away));
    // The link is listed in the root but its radius stays marked as dirty, and a position outside
    // the root creates no cells.
    EXPECT_NE(away->GetFlags() & Link::LINK_RADIUS_DIRTY, 0u);
    EXPECT_EQ(m_octree.GetCellCount(), 1);
}

TEST_F(OctreeRootTest, CommandsApplyInQueueOrderAndWriteOnlyTheirField)
{
    Link* link = MakeLink(1.0f);
    const Common::FixedVector3 p = At(10.0f, 20.0f, 30.0f);
    link->SetScale(2.0f);
    link->SetPosition(p); // carries the scale 1 read when queued
    EXPECT_EQ(m_octree.GetQueuedCommandCount(), 2u);
    EXPECT_EQ(link->GetScale(), 1.0f);
    m_octree.ApplyQueuedCommands();
    // The position command carried scale 1 and was applied last, yet the scale remains 2: a
    // command writes just the field it is for.
    EXPECT_EQ(link->GetScale(), 2.0f);
    EXPECT_EQ(link->GetPosition(), p);
    EXPECT_EQ(m_octree.GetQueuedCommandCount(), 0u);

    link->SetPosition(At(1.0f, 1.0f, 1.0f));
    link->SetPosition(At(2.0f, 2.0f, 2.0f));
    link->SetTransform(At(3.0f, 3.0f, 3.0f), Common::Quaternion(0.0f, 0.0f, 1.0f, 0.0f), 4.0f);
    link->SetAxisScale({1.0f, 2.0f, 1.0f});
    m_octree.ApplyQueuedCommands();
    // The transform was queued after both moves, so its position wins; the axis scale queued after
    // it leaves the uniform scale at 4.
    EXPECT_EQ(link->GetPosition(), At(3.0f, 3.0f, 3.0f));
    EXPECT_EQ(link->GetScale(), 4.0f);
    EXPECT_EQ(link->GetAxisScale(), Common::Vector3(1.0f, 2.0f, 1.0f));
}

TEST_F(OctreeRootTest, CopiesOnlyBetweenLinksOfOneNameAndTheirQueriesComplete)
{
    char name[] = "3d/models/crate";
    Link* prototype = MakeLink(1.0f);
    prototype->SetName(name);
    UserData record;
    record.type = 1;
    prototype->AddUserData(&record);
    Link* target = m_octree.NewLink();
    target->SetName(name);
    // Marks the target as loading, the state that a successful copy ends.
    target->SetNotReady();

    spQuery done(QueryBase::Create(__FILE__, __LINE__));
    target->QueueCopy(prototype, nullptr, 2, done);
    EXPECT_EQ(done->GetStatus(), QueryBase::STATUS_QUEUED);
    m_octree.ApplyQueuedCommands();
    EXPECT_EQ(done->GetStatus(), QueryBase::STATUS_DONE);
    EXPECT_FALSE(target->IsLoading());
    ASSERT_EQ(target->GetNodeCount(), 1u);
    // The copied link refers to the same record as the prototype, not to a duplicate, so the
    // record has to outlive both.
    EXPECT_EQ(target->GetUserData(), &record);
    // The same pair again: the shared chain says it was copied.
    target->QueueCopy(prototype, nullptr, 2, spQuery());
    m_octree.ApplyQueuedCommands();
    // A second copy that was carried out would have left two nodes.
    EXPECT_EQ(target->GetNodeCount(), 1u);

    Link* other = m_octree.NewLink();
    other->SetName("3d/models/barrel");
    other->SetNotReady();
    spQuery skipped(QueryBase::Create(__FILE__, __LINE__));
    other->QueueCopy(prototype, nullptr, 2, skipped);
    m_octree.ApplyQueuedCommands();
    // The query completes although the names differ and nothing was copied. Done means the command
    // was handled; whether the link is loaded has to be asked of the link.
    EXPECT_EQ(skipped->GetStatus(), QueryBase::STATUS_DONE);
    EXPECT_EQ(other->GetNodeCount(), 0u);
    EXPECT_TRUE(other->IsLoading());

    Common::CAssertCapture asserts;
    target->QueueCopy(target, nullptr, 2, spQuery());
    // The report comes when the copy is queued, before any apply.
    EXPECT_TRUE(asserts.Contains("Copy command from a link to itself"));
    m_octree.ApplyQueuedCommands();
}

TEST_F(OctreeRootTest, ClearCancelsQueuedQueriesAndEmptiesTheOctree)
{
    Link* a = MakeLink(1.0f);
    Link* b = MakeLink(1.0f);
    spQuery query(QueryBase::Create(__FILE__, __LINE__));
    // The copy is left unapplied so that Clear finds its query still waiting. Anyone waiting on it
    // gets the cancelled status instead of waiting on.
    b->QueueCopy(a, nullptr, 2, query);
    m_octree.Clear();
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_CANCELLED);
    // Clear takes the root as well: a new octree has one cell, a cleared one has none.
    EXPECT_EQ(m_octree.GetCellCount(), 0);
    EXPECT_EQ(m_octree.GetQueuedCommandCount(), 0u);
    EXPECT_EQ(m_octree.GetLibrary().GetLinkCount(), 0);
}

TEST_F(OctreeRootTest, DetachAdoptAndRemove)
{
    Link* link = MakeLink(1.0f);
    link->SetPosition(At(100.0f, 100.0f, 100.0f));
    m_octree.ApplyQueuedCommands();
    LOctreeRoot other(1024.0f, 4);
    Common::CAssertCapture asserts;
    // The wrong octree only reports: the link stays with its own octree, which can still detach it
    // below.
    other.DetachLink(link);
    EXPECT_TRUE(asserts.Contains("removing link from wrong octree"));

    m_octree.DetachLink(link);
    EXPECT_EQ(link->GetOctree(), nullptr);
    EXPECT_FALSE(Listed(link));
    // The handle's owner changes with the octree, so handles taken before an adoption no longer
    // match. Its top byte is the id of the adopting octree's library.
    const uint32_t key = link->GetInstanceHandle().owner;
    other.AdoptLink(nullptr, link);
    EXPECT_EQ(link->GetOctree(), &other);
    EXPECT_NE(link->GetInstanceHandle().owner, key);
    EXPECT_EQ(link->GetInstanceHandle().owner >> 24, other.GetLibraryId());
    other.ApplyQueuedCommands();
    EXPECT_EQ(other.GetCell(link->GetCellIndex())->GetLevel(), 3);
    // The link goes back to the first octree before it is removed through it.
    other.DetachLink(link);
    m_octree.AdoptLink(nullptr, link);
    m_octree.ApplyQueuedCommands();

    // A released link goes to the free list with serial -1 and comes back reset.
    m_octree.RemoveLink(link, nullptr);
    EXPECT_TRUE(asserts.Contains("you must give a bucket when removing a link"));
    EXPECT_EQ(link->GetRecycleId(), Link::kFreeRecycleId);
    EXPECT_EQ(link->GetModifierCount(), 0u);
    EXPECT_EQ(m_octree.GetLibrary().GetFreeCount(), 1);
    Link* again = m_octree.NewLink();
    // The same object is handed out again, so an old pointer would now reach a different link; its
    // nodes and flags have been reset.
    EXPECT_EQ(again, link);
    EXPECT_EQ(again->GetNodeCount(), 0u);
    EXPECT_EQ(again->GetFlags(), Link::LINK_PERSISTENT | Link::LINK_RADIUS_DIRTY);
    EXPECT_NE(again->GetRecycleId(), Link::kFreeRecycleId);
}

TEST_F(OctreeRootTest, VisibleCellsAreThoseTheFrustumMayMeet)
{
    Link* front = MakeLink(1.0f);
    Link* behind = MakeLink(1.0f);
    // The links lie far apart on z, in cells spanning 512 to 768 and -768 to -512, so no cell
    // below the root's children is shared by both.
    front->SetPosition(At(0.0f, 0.0f, 600.0f));
    behind->SetPosition(At(0.0f, 0.0f, -600.0f));
    m_octree.ApplyQueuedCommands();
    Camera camera;
    camera.SetPosition(At(0.0f, 0.0f, 0.0f));
    camera.SetPerspective(1.0f, 28.64789f, 1.0f, 2000.0f);
    camera.SetOrientation({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, true); // looking along +z
    std::vector<const LOctreeRoot::Cell*> cells;
    {
        // The octree's lock is held while the cells are collected. The result points into the
        // octree, and nothing changes the octree before the checks are done.
        Common::MT::CScopeLock<Common::CMutex> lock(m_octree.GetLock());
        Culler::Collect(m_octree, camera, cells, true);
    }
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0], m_octree.GetCell(0));
    // Searches the lists of the collected cells, so the answer is about the link's cell and not
    // about the link's own bounds.
    auto holds = [&](const Link* link)
    {
        for (const LOctreeRoot::Cell* cell : cells)
            if (cell->links.Find(const_cast<Link*>(link)) >= 0)
                return true;
        return false;
    };
    EXPECT_TRUE(holds(front));
    EXPECT_FALSE(holds(behind));
}
