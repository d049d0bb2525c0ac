// Tree drawing: the render key's fields by sort mode and bias, culling into lists (links out of
// view, hidden or masked; nodes outside the frustum unless cull-nodes is 0), the main culling
// list shared by the steps of a frame, and the culling lists a frame can hold: a caller waits
// only for lists of frames already ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/CullingHelper.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/LinkUpdateObject.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderKey.h"
#include "ZorRenderer/RenderStep.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/UserData.h"

namespace RenderTest
{
namespace
{
using namespace ZorRenderer;

Common::FixedVector3 At(float x, float y, float z)
{
    return Common::FixedVector3::FromVector3({x, y, z});
}

// A key reads from the top as 4 bits of sort bias, 16 of folded shader id, 32 of batch bits and 12
// of depth or instance hash, so a difference in a higher field outweighs everything below it. The
// expected fields are built here by hand and compared with what RenderKey::Compute packs.
TEST(RenderKeyTest, FieldsBySortModeAndBias)
{
    Shader shader;
    shader.SetName("Mesh", "", 1);
    Geometry geometry;
    geometry.SetBoundingRadius(5.0f);
    DrawGeometry drawGeometry;
    drawGeometry.m_pGeometry = &geometry;
    drawGeometry.m_batchKey = 0x00A00040u;
    drawGeometry.m_property.SetLastKey(0x11111111u, 0x12345678u);
    Node node;
    node.offset = {0.0f, 0.0f, 10.0f};
    node.drawGeometry = &drawGeometry;
    Camera camera;
    const uint32_t id = shader.GetId();
    // The id is folded to 16 bits by xoring its upper half into its lower one, then placed at bits
    // 44 to 59.
    const uint64_t shaderBits = uint64_t(((id >> 16) ^ id) & 0xFFFFu) << 44;
    // 0x56781234 is the second SetLastKey value, 0x12345678, with its 16-bit halves swapped. Xored
    // with the batch key it gives 0x56D81274, which fills bits 12 to 43; the first value,
    // 0x11111111, plays no part in the expected key.
    const uint64_t batchBits = uint64_t(0x00A00040u ^ 0x56781234u) << 12;
    const int32_t owner = -0x123457;
    // The owner -0x123457 is 0xFFEDCBA9 as 32 bits. Its low 12 bits 0xBA9 xored with the next 12,
    // 0xEDC, give 0x575, the value mode 2 must put in the low field.
    const uint32_t hash = uint32_t(owner ^ (owner >> 12)) & 0xFFFu;
    // The low field has 12 bits, so depth stops at 4095: at distance 5000 the sum 5000 + 10 - 5 =
    // 5005 is capped, and mode 1 turns that into 4095 - 4095 = 0. At distance 100 the depth is
    // 105, and modes 1 and 3 give 3990.
    const struct
    {
        const char* name;
        float distance;
        uint32_t mode;
        int32_t bias;
        uint64_t low;
        bool overflow;
    } cases[] = {
        {"mode 0: the depth", 100.0f, 0, 0, 105, false}, // 100 + 10 - the radius 5
        {"mode 1: 4095 - depth", 100.0f, 1, 2, 4095 - 105, false},
        {"mode 3 as mode 1", 100.0f, 3, 15, 4095 - 105, false},
        {"mode 2: the instance hash", 100.0f, 2, 1, hash, false},
        {"far: the depth caps", 5000.0f, 0, 0, 4095, false},
        {"far, mode 1", 5000.0f, 1, 0, 0, false},
        {"bias 16 overflows and enters as 0", 100.0f, 0, 16, 105, true},
        {"bias 17 keeps its low bits", 100.0f, 0, 17, 105, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Link link;
        link.SetPosition(At(0.0f, 0.0f, c.distance));
        link.SetInstanceHandle({uint32_t(owner), 4});
        // The key is computed from this state and not from the link, so the position and instance
        // handle have to be set before it is built.
        const LinkState state(link);
        shader.SetSortMode(c.mode);
        shader.SetSortBias(c.bias);
        // Opened after SetSortBias, so an overflow caught here is one that Compute reports.
        Common::CAssertCapture asserts;
        const uint64_t key = RenderKey::Compute(state, node, camera, shader);
        EXPECT_EQ(asserts.Contains("bias overflow!"), c.overflow);
        // An overflowing bias is masked, not clamped: 16 leaves 0 and 17 leaves 1 in the top four
        // bits.
        EXPECT_EQ(key >> 60, uint64_t(c.bias) & 0xF);
        // The mask takes in bits 12 to 59, so one comparison covers the shader and batch fields
        // together and shows that neither spills into the other.
        EXPECT_EQ(key & 0x0FFFFFFFFFFFF000ull, shaderBits | batchBits);
        EXPECT_EQ(key & 0xFFF, c.low);
    }
}

// Scenes here are made of links that share one shader and one geometry of radius 1, filed in an
// octree owned by the fixture. Tests add links with MakeLink and then either read the culled nodes
// through Cull or drive the render thread themselves.
class TreeRenderTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        m_shader.SetName("Mesh", "", 1);
        m_geometry.SetBoundingRadius(1.0f);
        // With 90 degrees the view's half-width equals the distance: at 100 ahead its side edges
        // lie at x = -100 and x = 100. The node offsets in the tests depend on this.
        m_camera.SetPerspective(1.0f, 90.0f, 1.0f, 1000.0f);
        m_camera.SetOrientation({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, true);
    }
    void TearDown() override
    {
        // The octree lets go of its links before the base fixture shuts down.
        m_octree.Clear();
        RenderThreadFixture::TearDown();
    }
    // A link at the position with nodes at the offsets, each drawn with the test's shader.
    Link& MakeLink(Common::Vector3 position, const std::vector<Common::Vector3>& offsets)
    {
        // Each link is allocated on its own, so the returned reference and the pointer given to
        // the octree stay good when the vector grows. Clearing m_links ends them.
        m_links.push_back(std::make_unique<Link>());
        Link& link = *m_links.back();
        link.SetPosition(At(position.x, position.y, position.z));
        for (const Common::Vector3& offset : offsets)
        {
            m_drawGeometries.push_back(std::make_unique<DrawGeometry>());
            DrawGeometry& drawGeometry = *m_drawGeometries.back();
            drawGeometry.m_pGeometry = &m_geometry;
            drawGeometry.m_property.SetShader(&m_shader);
            Node node;
            node.offset = offset;
            node.drawGeometry = &drawGeometry;
            link.AddNode(node);
        }
        m_octree.AdoptLink(nullptr, &link);
        return link;
    }
    // Culls for the step and hands the list back; the items' nodes.
    std::vector<const Node*> Cull(uint8_t cullNodes, const CullingList::Culler& culler = nullptr,
                                  const CullingList::LinkFilter& filter = nullptr)
    {
        LOctreeRoot* roots[] = {&m_octree, nullptr};
        CullingList* list = m_thread->AcquireCullingList(roots, &m_camera, nullptr, RenderStep(), false,
                                                         cullNodes, culler, filter);
        EXPECT_NE(list, nullptr);
        if (!list)
            return {};
        // AcquireCullingList leaves the octree locked, and releasing it is the caller's job.
        m_octree.Unlock();
        std::vector<const Node*> nodes;
        // The nodes are collected before the list goes back, because a returned list is free for
        // the next caller to refill.
        for (const CullingItem& item : list->items)
            nodes.push_back(item.node);
        // No draw is queued for this list, so nothing else would return it, and repeated calls
        // would use up the helper's fixed number of lists.
        m_thread->GetCullingHelper().GiveBack(list);
        return nodes;
    }

    Shader m_shader;
    Geometry m_geometry;
    Camera m_camera;
    LOctreeRoot m_octree;
    std::vector<std::unique_ptr<DrawGeometry>> m_drawGeometries;
    // Declared last and therefore destroyed first: a link leaves its octree as it dies, so the
    // octree must still exist then.
    std::vector<std::unique_ptr<Link>> m_links;
};

TEST_F(TreeRenderTest, CullingKeepsWhatIsInViewShownAndUnmasked)
{
    // In view: a node ahead and one far to the side; behind the camera; hidden; loading.
    Link& seen = MakeLink({0.0f, 0.0f, 100.0f}, {{0.0f, 0.0f, 0.0f}, {400.0f, 0.0f, 0.0f}});
    Link& behind = MakeLink({0.0f, 0.0f, -3000.0f}, {{0.0f, 0.0f, 0.0f}}); // past every cell the view reaches
    // Hidden and not-ready links stay out with cull-nodes 0 as well, which lifts the frustum test
    // but not these two states.
    MakeLink({10.0f, 0.0f, 100.0f}, {{0.0f, 0.0f, 0.0f}}).Hide();
    MakeLink({20.0f, 0.0f, 100.0f}, {{0.0f, 0.0f, 0.0f}}).SetNotReady();
    const Node* ahead = &seen.GetNodes()[0];
    const Node* aside = &seen.GetNodes()[1];
    // Nodes are compared by offset, not by address. Several links here have a node at offset zero,
    // so it is the length of the result that shows a link was kept out.
    const auto named = [](const std::vector<const Node*>& nodes)
    {
        std::vector<Common::Vector3> offsets;
        for (const Node* node : nodes)
            offsets.push_back(node->offset);
        return offsets;
    };
    // The second node sits at x = 400 and 100 ahead, where the view ends at x = 100. Its radius of
    // 1 doesn't reach back in, so it is dropped although its link is in view.
    EXPECT_EQ(named(Cull(1)), std::vector<Common::Vector3>{ahead->offset});
    // Cull-nodes 0: every cell, and every node of every shown, loaded link, in cell order.
    EXPECT_EQ(named(Cull(0)),
              (std::vector<Common::Vector3>{behind.GetNodes()[0].offset, ahead->offset, aside->offset}));
    // A culler's mask keeps its nodes out (bit 0 the first node), and it stays on the link.
    EXPECT_EQ(named(Cull(0, [](const Link&) { return 0x1u; })), std::vector<Common::Vector3>{aside->offset});
    EXPECT_EQ(seen.GetCullerValue(), 0x1u);
    // The filter sees the squared distance.
    std::vector<float> distances;
    EXPECT_TRUE(Cull(1, nullptr,
                     [&](const Link&, uint32_t, float squared, uint32_t)
                     {
                         distances.push_back(squared);
                         return false;
                     })
                    .empty());
    // One call only: the hidden, the not-ready and the far-behind link don't get as far as the
    // filter. The remaining link is 100 away, hence 100 * 100 = 10000.
    ASSERT_EQ(distances.size(), 1u);
    EXPECT_NEAR(distances[0], 10000.0f, 1.0f);
}

// The producer step culls and publishes its list; the user step then asks for a list of the same
// frame and must get that one instead of culling again.
TEST_F(TreeRenderTest, AStepReusesTheMainCullingListOfTheFrame)
{
    MakeLink({0.0f, 0.0f, 100.0f}, {{0.0f, 0.0f, 0.0f}});
    LOctreeRoot* roots[] = {&m_octree, nullptr};
    CullingHelper& helper = m_thread->GetCullingHelper();
    m_thread->AddBeginSceneWork(0.016f, 0.0f);
    RenderStepDesc desc;
    desc.useSharedCulling = true;
    desc.publishCulling = true;
    const RenderStep producer(desc);
    // The descriptor is reused: the second step keeps useSharedCulling but has its own id and
    // doesn't publish.
    desc.id = 1;
    desc.publishCulling = false;
    const RenderStep user(desc);
    ASSERT_TRUE(
        m_thread->AddRenderTreeWork(roots, &m_camera, nullptr, producer, false, 1, nullptr, nullptr, 0));
    EXPECT_EQ(m_thread->GetMainCullerCount(), 1u);
    // One of the 32 lists is now held as the frame's main list.
    EXPECT_EQ(helper.GetFreeCount(), 31);
    // The link moved out of view after the main culling: the second step draws what was culled.
    m_links[0]->SetPosition(At(0.0f, 0.0f, -500.0f));
    CullingList* shared =
        m_thread->AcquireCullingList(roots, &m_camera, nullptr, user, false, 1, nullptr, nullptr);
    m_octree.Unlock();
    ASSERT_NE(shared, nullptr);
    // A fresh culling would find nothing with the link at z = -500, so the single item proves that
    // the earlier result was handed out.
    EXPECT_EQ(shared->items.size(), 1u);
    // Still 31, as the second step took no list of its own.
    EXPECT_EQ(helper.GetFreeCount(), 31);
    ASSERT_TRUE(m_thread->QueueDrawTree(&m_camera, user, shared, nullptr, 0));
    m_thread->AddEndSceneWork();
    Flush();
    // Steps that use the main list keep it until it is cleared.
    EXPECT_EQ(helper.GetFreeCount(), 31);
    // The count of main lists drops at once, but the list itself is counted as free only after the
    // Flush below.
    m_thread->ClearMainDefaultCullers();
    EXPECT_EQ(m_thread->GetMainCullerCount(), 0u);
    Flush();
    EXPECT_EQ(helper.GetFreeCount(), 32);
}

TEST_F(TreeRenderTest, EveryListHeldByTheOpenFrameFailsAtOnceOnesOfAnEndedFrameAreWaitedFor)
{
    MakeLink({0.0f, 0.0f, 100.0f}, {{0.0f, 0.0f, 0.0f}});
    LOctreeRoot* roots[] = {&m_octree, nullptr};
    const RenderStep step;
    const auto draw = [&]
    { return m_thread->AddRenderTreeWork(roots, &m_camera, nullptr, step, false, 1, nullptr, nullptr, 0); };
    m_thread->AddBeginSceneWork(0.016f, 0.0f);
    // Each draw takes a list of its own because this step doesn't share culling, so the loop uses
    // up the whole supply within one open frame.
    for (int i = 0; i < CullingHelper::kListCount; ++i)
        ASSERT_TRUE(draw()) << i;
    Common::CLogCapture log;
    // Waiting could not help here: the lists come back after the frame ends, and the end of the
    // frame has yet to be queued by this very thread. The call therefore fails instead of
    // blocking.
    EXPECT_FALSE(draw());
    EXPECT_TRUE(log.Contains("No free culling list: every one is held by a frame not yet ended"));
    m_thread->AddEndSceneWork();
    Flush();
    EXPECT_EQ(m_thread->GetCullingHelper().GetFreeCount(), CullingHelper::kListCount);

    // The render thread held in an earlier frame: the lists of the frame ended after it come
    // back once it goes on.
    Gate gate;
    EndFrame(*m_thread, [&] { gate.Pass(); });
    // Wait until the render thread is really inside the gate. Otherwise it might run the next
    // frame and free its lists before the supply is used up.
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    m_thread->AddBeginSceneWork(0.016f, 0.0f);
    for (int i = 0; i < CullingHelper::kListCount; ++i)
        ASSERT_TRUE(draw()) << i;
    m_thread->AddEndSceneWork();
    // The gate has to be opened from another thread, since the test's own thread is expected to be
    // blocked in the draw below by then.
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.open = true;
        });
    m_thread->AddBeginSceneWork(0.016f, 0.0f);
    // The lists all belong to the frame just ended, so this call waits until the gate opens and
    // the render thread gives one back, then succeeds.
    EXPECT_TRUE(draw());
    // Joined before the end of the scope, because destroying a joinable std::thread terminates the
    // program and the opener still refers to the gate.
    opener.join();
    m_thread->AddEndSceneWork();
    Flush();
    EXPECT_EQ(m_thread->GetCullingHelper().GetFreeCount(), CullingHelper::kListCount);
}
// Records the records it visits, and the thread it is deleted on.
class RecordingUpdateObject : public LinkUpdateObject
{
public:
    // The constructing thread is remembered as the caller, so the object must be built on the
    // thread the destructor is to be compared with.
    explicit RecordingUpdateObject(std::atomic<bool>* deletedOnCaller = nullptr)
        : m_pDeletedOnCaller(deletedOnCaller), m_caller(std::this_thread::get_id())
    {
    }
    ~RecordingUpdateObject() override
    {
        if (m_pDeletedOnCaller)
            *m_pDeletedOnCaller = std::this_thread::get_id() == m_caller;
    }
    // The record isn't passed in: GetRecord names the one being visited, so it has to be read
    // during the call.
    void Visit(Link& link) override { visits.push_back({&link, GetRecord()}); }

    std::vector<std::pair<const Link*, const UserData*>> visits;

private:
    std::atomic<bool>* m_pDeletedOnCaller;
    std::thread::id m_caller;
};

TEST_F(TreeRenderTest, EveryLinkOfTheVisibleCellsGetsTheUpdateObjectForItsPendingUserData)
{
    // The raw pointer is kept to read the visits, while ownership passes to the render thread
    // object. It is good only as long as the object stays installed there.
    auto* object = new RecordingUpdateObject();
    m_thread->SetLinkUpdateObject(std::unique_ptr<LinkUpdateObject>(object));
    Link& shown = MakeLink({0.0f, 0.0f, 100.0f}, {{0.0f, 0.0f, 0.0f}});
    Link& hidden = MakeLink({10.0f, 0.0f, 100.0f}, {{0.0f, 0.0f, 0.0f}});
    hidden.Hide();
    Link& settled = MakeLink({-10.0f, 0.0f, 100.0f}, {{0.0f, 0.0f, 0.0f}});
    // A link never frees its chain: the records live here.
    std::vector<std::unique_ptr<UserData>> records;
    const auto make = [&records]
    {
        records.push_back(std::make_unique<UserData>());
        return records.back().get();
    };
    // The middle record gets type 1 and is left out of the returned vector, so a visit to it would
    // make the comparison fail.
    const auto addRecords = [&make](Link& link)
    {
        UserData* first = make();
        UserData* second = make();
        second->type = 1;
        UserData* third = make();
        link.AddUserData(first);
        link.AddUserData(second);
        link.AddUserData(third);
        return std::vector<const UserData*>{first, third};
    };
    const std::vector<const UserData*> shownZeros = addRecords(shown);
    const std::vector<const UserData*> hiddenZeros = addRecords(hidden);
    addRecords(settled);
    // This is the step that settled doesn't get: having records in the chain is not enough to make
    // a link's user data pending.
    shown.Enable(false);
    hidden.Enable(false);
    Cull(1);
    // Type-0 records in chain order, hidden links too; a link whose data are not pending is
    // left alone.
    std::vector<std::pair<const Link*, const UserData*>> expected;
    for (const UserData* record : shownZeros)
        expected.push_back({&shown, record});
    std::vector<std::pair<const Link*, const UserData*>> hiddenVisits;
    for (const UserData* record : hiddenZeros)
        hiddenVisits.push_back({&hidden, record});
    // Read without a Flush, since the visits are made on this thread while the list is being
    // acquired.
    std::vector<std::pair<const Link*, const UserData*>> visits = object->visits;
    // Sorting both sides by address means the test checks which pairs were visited and how often,
    // not the order across links.
    std::sort(visits.begin(), visits.end());
    expected.insert(expected.end(), hiddenVisits.begin(), hiddenVisits.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(visits, expected);
    EXPECT_EQ(shown.GetFlags() & Link::LINK_USERDATA_PENDING, 0u);
    // The current record is reset after the last visit, so the object keeps no pointer to user
    // data between culls.
    EXPECT_EQ(object->GetRecord(), nullptr);
    // Visited once: the next cull finds nothing pending.
    object->visits.clear();
    Cull(1);
    EXPECT_TRUE(object->visits.empty());
}

TEST_F(TreeRenderTest, TheRenderThreadDeletesItsLinkUpdateObjectWhenItStops)
{
    // Starts as true, so the check passes only if the destructor has run, and on a thread other
    // than this one. It is atomic because that other thread writes it.
    std::atomic<bool> deletedOnCaller{true};
    m_thread->SetLinkUpdateObject(std::make_unique<RecordingUpdateObject>(&deletedOnCaller));
    // Resetting the pointer destroys the render thread object, and the deletion must be done by
    // the time this returns, as the flag is read straight after.
    m_thread.reset();
    EXPECT_FALSE(deletedOnCaller.load());
}

TEST_F(TreeRenderTest, LinksFacingTheCameraTurnBeforeTheyAreSnapshotted)
{
    // The camera looks along +x.
    m_camera.SetOrientation({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, true);
    const struct
    {
        const char* name;
        uint32_t bits;
        // Where the link's own +x axis must point after the turn; this tells the cases apart
        // without comparing quaternions.
        Common::Vector3 xGoesTo;
    } cases[] = {
        {"x and y kept: the link's x turns to -y",
         Link::LINK_FACE_CAMERA_X | Link::LINK_FACE_CAMERA_Y,
         {0.0f, -1.0f, 0.0f}},
        {"no bits: not turned", 0, {1.0f, 0.0f, 0.0f}},
        {"the camera's up (+y): the link's x turns to +z",
         Link::LINK_FACE_CAMERA_X | Link::LINK_FACE_CAMERA_Y | Link::LINK_FACE_CAMERA_UP,
         {0.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_links.clear(); // each link leaves the octree as it goes
        Link& link = MakeLink({100.0f, 0.0f, 0.0f}, {{0.0f, 0.0f, 0.0f}});
        link.SetFaceCamera(c.bits);
        LOctreeRoot* roots[] = {&m_octree, nullptr};
        // Acquired directly and not through Cull, which returns only nodes and gives the list
        // back, whereas the snapshots are needed here.
        CullingList* list =
            m_thread->AcquireCullingList(roots, &m_camera, nullptr, RenderStep(), false, 1, nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        m_octree.Unlock();
        ASSERT_EQ(list->snapshots.size(), 1u);
        // Checking both rotations shows that the link itself is turned, and that its snapshot was
        // taken after the turn and not before.
        for (const Common::Quaternion& rotation : {link.GetRotation(), list->snapshots[0].rotation})
        {
            const Common::Vector3 turned = rotation.RotateVector({1.0f, 0.0f, 0.0f});
            EXPECT_NEAR(turned.x, c.xGoesTo.x, 1e-5f);
            EXPECT_NEAR(turned.y, c.xGoesTo.y, 1e-5f);
            EXPECT_NEAR(turned.z, c.xGoesTo.z, 1e-5f);
        }
        m_thread->GetCullingHelper().GiveBack(list);
    }
}

TEST_F(TreeRenderTest, NodesFlaggedScaledAreBoundedByTheLargestAxisScale)
{
    // Two nodes 4.5 units past the right edge of the view at 100 ahead (3.2 from its plane):
    // radius 1 reaches in only times the axis scale 4.
    Link& link = MakeLink({0.0f, 0.0f, 100.0f}, {{104.5f, 0.0f, 0.0f}, {104.5f, 0.0f, 0.0f}});
    // Nodes carry kScaled from the start; clearing it on the second leaves two nodes at the same
    // place that differ only in this flag.
    link.GetNodes()[1].flags &= ~Node::kScaled;
    // The nodes are 4.5 * cos 45° = 3.18 from the slanted side plane, more than their radius of 1,
    // so neither is kept.
    EXPECT_TRUE(Cull(1).empty());
    // Only y is scaled, so the offset along x stays 104.5, while the flagged node's radius takes
    // the largest axis, 1 * 4 = 4, and passes 3.18. The unflagged node keeps radius 1 and stays
    // out.
    link.SetAxisScale({1.0f, 4.0f, 1.0f});
    const std::vector<const Node*> drawn = Cull(1);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0]->IsScaled());
    // The link's own radius grows the same way.
    EXPECT_NEAR(Common::FixedVector3::ToWorld(link.ComputeRadius()), (104.5f + 1.0f) * 4.0f, 1e-3f);
}

TEST_F(TreeRenderTest, CullingWithoutSnapshotsPosesAndTurnsTheLinksAndDrawsNothing)
{
    m_camera.SetOrientation({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, true);
    Link& link = MakeLink({100.0f, 0.0f, 0.0f}, {{0.0f, 0.0f, 0.0f}});
    link.SetFaceCamera(Link::LINK_FACE_CAMERA_X | Link::LINK_FACE_CAMERA_Y);
    link.SetInstanceHandle({7, 0});
    // Counts the pose updates without animating anything.
    struct CountingAnimManager : CAnimManager
    {
        void UpdateLinkPose(Link&, const InstanceHandle&) override { ++poses; }
        void RemoveMotionActor(const InstanceHandle&) override {}
        int poses = 0;
    } manager;
    // A list of the test's own, not one from the helper, so there is nothing to give back.
    CullingList list;
    CullingList::Options options;
    options.updateAnimations = true;
    options.animManager = &manager;
    options.snapshots = false;
    int filtered = 0;
    options.filter = [&](const Link&, uint32_t, float, uint32_t)
    {
        ++filtered;
        return true;
    };
    // Calling CullingList::Cull directly leaves the locking to the caller, unlike
    // AcquireCullingList, which takes the lock itself.
    m_octree.Lock();
    list.Cull({&m_octree}, &m_camera, options);
    m_octree.Unlock();
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(manager.poses, 1);
    // The same turn as in the test of links facing the camera: with the camera looking along +x,
    // the link's x axis ends up at -y.
    EXPECT_NEAR(link.GetRotation().RotateVector({1.0f, 0.0f, 0.0f}).y, -1.0f, 1e-5f);
    EXPECT_TRUE(list.snapshots.empty());
    EXPECT_TRUE(list.items.empty());
    // The visible cells are still recorded, so the empty lists above come from the snapshots
    // option and not from a walk that found nothing.
    EXPECT_FALSE(list.visibleCells.empty());
}
} // namespace
} // namespace RenderTest
