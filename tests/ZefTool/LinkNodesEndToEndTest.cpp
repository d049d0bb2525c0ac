// A model of two nodes written by the engine file tool itself, asked for twice from an octree
// over the real loading and process threads on the null device: the file is read once into
// one prototype, both scene links get its nodes once their queries are done and the queue is
// applied, and each is filed in the cell its position and radius ask for. A link released and
// handed out again before its copy work runs gets no copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Common/ScopeLock.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderTestSupport.h"
#include "ZorRenderer/RendererDataProvider.h"

using namespace ZorRenderer;

namespace
{
const char kTwoNodes[] = "# a torch: its flame above its foot\n"
                         "node\n"
                         "name flame\n"
                         "position 0 0 3\n"
                         "offset 0 0 1\n"
                         "end\n"
                         "node\n"
                         "name foot\n"
                         "position 2 0 0\n"
                         "flags 1\n"
                         "end\n";
constexpr char kModel[] = "3d/models/torch";

Common::FixedVector3 At(float x, float y, float z)
{
    return Common::FixedVector3::FromVector3({x, y, z});
}

// Builds the model with the tool into a data folder of the test's own, which the render
// thread reads.
class LinkNodesEndToEndTest : public RenderTest::RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        const std::string source = m_folder / "torch.zeflink";
        TestSupport::WriteFile(source, kTwoNodes);
        std::filesystem::create_directories(m_folder.Path() / "data/3d/models");
        const std::string command = std::string("\"") + VORLUND_ZEF_TOOL + "\" build \"" + source + "\" \"" +
                                    (m_folder / "data/3d/models/torch.zef") + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        m_previousData = GetRendererDataProvider().GetDataFolder();
        GetRendererDataProvider().SetDataFolder((m_folder / "data").c_str());
        m_bucket = m_thread->CreateBucket("Models");
        ASSERT_NE(m_bucket, nullptr);
    }
    void TearDown() override
    {
        if (m_bucket)
            m_thread->DeleteBucket(m_bucket);
        Flush();
        RenderThreadFixture::TearDown();
        GetRendererDataProvider().SetDataFolder(m_previousData.c_str());
    }

    // Applies the octree's queue until the query is done.
    bool AppliedUntilDone(LOctreeRoot& octree, const spQuery& query)
    {
        return RenderTest::WaitUntil(
            [&]
            {
                octree.ApplyQueuedCommands();
                return query->GetStatus() == QueryBase::STATUS_DONE;
            });
    }
    // The centre of the link's cell in world units, and its level.
    static std::pair<Common::Vector3, int32_t> CellOf(LOctreeRoot& octree, const Link& link)
    {
        Common::MT::CScopeLock<Common::CMutex> lock(octree.GetLock());
        const LOctreeRoot::Cell* cell = octree.GetCell(link.GetCellIndex());
        if (!cell || cell->links.Find(const_cast<Link*>(&link)) < 0)
            return {{}, -1};
        return {cell->centre.ToVector3(), cell->GetLevel()};
    }

    TestSupport::CTempFolder m_folder;
    std::string m_previousData;
    Bucket* m_bucket = nullptr;
};
} // namespace

TEST_F(LinkNodesEndToEndTest, TwoRequestsShareOneReadAndBothLinksGetTheNodes)
{
    Common::CAssertCapture asserts; // nodes without geometry are reported when the radius is taken
    Common::CLogCapture log;
    Bucket* bucket = m_bucket;
    LOctreeRoot octree(1024.0f, 4);
    spQuery first;
    spQuery second;
    Link* a = octree.LoadLink(bucket, kModel, first);
    Link* b = octree.LoadLink(bucket, kModel, second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(octree.GetLibrary().GetPrototypeCount(), 1);
    a->SetPosition(At(100.0f, 100.0f, 100.0f));
    b->SetPosition(At(-300.0f, 200.0f, 50.0f));
    EXPECT_TRUE(a->IsLoading());

    ASSERT_TRUE(AppliedUntilDone(octree, first));
    ASSERT_TRUE(AppliedUntilDone(octree, second));
    EXPECT_FALSE(first->HasFailed());
    EXPECT_FALSE(second->HasFailed());
    const LinkLibrary::PrototypeEntry* entry = octree.GetLibrary().FindPrototype(kModel);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->prototype->IsLoading());
    EXPECT_EQ(entry->prototype->GetNodeCount(), 2u);
    for (Link* link : {a, b})
    {
        EXPECT_FALSE(link->IsLoading());
        ASSERT_EQ(link->GetNodeCount(), 2u);
        const Node& flame = link->GetNodeEntry(0);
        EXPECT_STREQ(flame.name, "flame");
        EXPECT_EQ(flame.nameId, Node::MakeNameId("flame"));
        EXPECT_EQ(flame.position, Common::Vector3(0.0f, 0.0f, 3.0f));
        EXPECT_EQ(flame.offset, Common::Vector3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(flame.flags, Node::kVisible | Node::kScaled);
        const Node& foot = link->GetNodeEntry(1);
        EXPECT_STREQ(foot.name, "foot");
        EXPECT_EQ(foot.position, Common::Vector3(2.0f, 0.0f, 0.0f));
        EXPECT_EQ(foot.flags, Node::kVisible);
        // The copies' names are the prototype's, kept in the bucket.
        EXPECT_EQ(foot.name, entry->prototype->GetNodeEntry(1).name);
    }
    EXPECT_EQ(a->GetNodeEntry(0).drawGeometry, nullptr);
    // Radius 4: both go down to the smallest cells (half-extent 128).
    EXPECT_EQ(CellOf(octree, *a), std::make_pair(Common::Vector3(128.0f, 128.0f, 128.0f), 3));
    EXPECT_EQ(CellOf(octree, *b), std::make_pair(Common::Vector3(-384.0f, 128.0f, 128.0f), 3));
    EXPECT_TRUE(asserts.Contains("Node has no geometry?!"));

    // Read once: with the file gone a third request still gets the nodes.
    std::filesystem::remove(m_folder.Path() / "data/3d/models/torch.zef");
    spQuery third;
    Link* c = octree.LoadLink(bucket, kModel, third);
    EXPECT_FALSE(third);
    octree.ApplyQueuedCommands();
    EXPECT_FALSE(c->IsLoading());
    EXPECT_EQ(c->GetNodeCount(), 2u);
    EXPECT_FALSE(log.Contains("Cannot read"));
    EXPECT_FALSE(log.Contains("Failed to load"));
    EXPECT_EQ(octree.GetLibrary().GetPrototypeCount(), 1);
    EXPECT_TRUE(RenderTest::WaitUntil([&] { return m_thread->GetLoadingThread().GetPendingLoads() == 0; }));
    Flush();
}

TEST_F(LinkNodesEndToEndTest, ALinkReleasedAndReusedBeforeItsCopyGetsNone)
{
    Common::CAssertCapture asserts;
    Bucket* bucket = m_bucket;
    LOctreeRoot octree(1024.0f, 4);
    // The loading thread waits: the file and the copy work stay queued behind the gate.
    RenderTest::Gate gate;
    m_thread->GetLoadingThread().AddWork(RenderTest::MakeThreadWork([&] { gate.Pass(); }));
    ASSERT_TRUE(RenderTest::WaitUntil([&] { return gate.entered.load(); }));
    spQuery query;
    Link* link = octree.LoadLink(bucket, kModel, query);
    ASSERT_TRUE(query);
    const uint32_t serial = link->GetRecycleId();
    octree.RemoveLink(link, bucket);
    EXPECT_EQ(link->GetRecycleId(), Link::kFreeRecycleId);
    Link* reused = octree.NewLink();
    ASSERT_EQ(reused, link);
    EXPECT_NE(reused->GetRecycleId(), serial);
    gate.open = true;

    // The copy work runs and drops the copy: its query ends without a command queued.
    ASSERT_TRUE(AppliedUntilDone(octree, query));
    const LinkLibrary::PrototypeEntry* entry = octree.GetLibrary().FindPrototype(kModel);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(RenderTest::WaitUntil([&] { return !entry->prototype->IsLoading(); }));
    octree.ApplyQueuedCommands();
    EXPECT_EQ(reused->GetNodeCount(), 0u);
    EXPECT_FALSE(reused->IsLoading());
    EXPECT_EQ(reused->GetUserData(), nullptr);
    EXPECT_EQ(entry->prototype->GetNodeCount(), 2u);
    EXPECT_TRUE(RenderTest::WaitUntil([&] { return m_thread->GetLoadingThread().GetPendingLoads() == 0; }));
    Flush();
}
