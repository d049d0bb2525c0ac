// Visitor works on the render thread: a timed visitor applied frame after frame until its time
// is up, works cancelled with their bucket, the render-step visitor, and the small helpers
// compiled into game code.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "DrawTestSupport.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/CTrailModifier.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialVisitor.h"
#include "ZorRenderer/RendererTemplates.h"
#include "ZorRenderer/UpdateRenderStepVisitor.h"
#include "ZorRenderer/VisitorWorker.h"

namespace RenderTest
{
namespace
{
using namespace ZorRenderer;

// Both 0.25 and the 0.5 s used below are exact in binary, so taking frames off a visitor's time
// reaches exactly 0 and the visit counts don't hinge on rounding.
constexpr float kVisitorFrame = 0.25f;

// Counts its visits of modifiers and the copies of it that went.
struct CountingVisitor : PropertyVisitor
{
    // The counters belong to the test and are atomic, because visits and destructions can happen
    // on the render thread while the test thread reads them.
    CountingVisitor(std::atomic<int>* visits, std::atomic<int>* gone, float time)
        : m_pVisits(visits), m_pGone(gone), m_time(time)
    {
    }
    // A copy shares the counters but has its own m_time, so advancing the copy held by a work
    // leaves the caller's visitor as it was.
    CountingVisitor(const CountingVisitor& other) = default;
    // Every object counts here, the test's local visitor and temporaries included, so the tests
    // have to allow for those when they look for the work's own copy.
    ~CountingVisitor() override { m_pGone->fetch_add(1); }
    bool VisitMaterial(Material&) override
    {
        m_pVisits->fetch_add(1);
        // Stopping the walk stops nothing else.
        return false;
    }
    // The time left tells the work whether to come back next frame. A visitor that starts at 0
    // still gets one visit.
    float GetRemainingTime() const override { return m_time; }
    void Advance(float seconds) override { m_time -= seconds; }

    std::atomic<int>* m_pVisits;
    std::atomic<int>* m_pGone;
    float m_time;
};

class VisitorWorkerTest : public RenderThreadFixture
{
protected:
    // A frame of 0.25 s.
    void Frame(const std::function<void()>& queue = nullptr)
    {
        RenderThreadFixture::Frame(kVisitorFrame, queue);
    }
};

TEST_F(VisitorWorkerTest, ATimedVisitorRunsUntilItsTimeIsUpThenGoes)
{
    auto* material = new Material();
    // The test keeps its own reference until the Release at the end, so the material can still be
    // read after the work has gone.
    material->AddRef();
    std::atomic<int> visits{0};
    std::atomic<int> gone{0};
    int copiesBefore = 0;
    Frame(
        [&]
        {
            const CountingVisitor visitor(&visits, &gone, 0.5f);
            m_thread->AddVisitorWork(material, visitor, uint64_t(7));
            // The local visitor dies when this lambda ends, after the count is read, hence the +
            // 1. Copies that went during AddVisitorWork are already in gone. What is missing from
            // the sum is the copy the work keeps.
            copiesBefore = gone.load() + 1;
        });
    // With the frame above this makes five frames, more than the visitor needs, so an extra visit
    // would show in the count.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    // 0.5 s in steps of 0.25 s gives 0.5 / 0.25 + 1 = 3 visits: the one that every work gets, and
    // one more for each full frame of time.
    EXPECT_EQ(visits.load(), 3);
    // The work's own copy went with it.
    EXPECT_EQ(gone.load(), copiesBefore + 1);

    // A material visitor fades its constant over the frames.
    const InputElementDesc element = InputElementDesc::Make("COLOR", Platform::Gpu::FORMAT_A32B32G32R32F);
    // The material needs a stream buffer with a COLOR element first, since that is the constant
    // the visitor writes and GetValue reads back below.
    material->CreateStreamBuffer(&element, 1);
    const float red[4] = {1, 0, 0, 1};
    m_thread->AddVisitorWork(material, MaterialVisitor("COLOR", red, 4, 1, 0, 1.0f, 4, false),
                             m_thread->GetDefaultBucket());
    float value[4] = {};
    std::vector<float> reds;
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame();
        material->GetStreamBuffer().GetValue("COLOR", value, 1, 0);
        reds.push_back(value[0]);
    }
    // The second sample must lie above the first and below 1, which shows a gradual change. The
    // last one must equal 1 exactly, so the fade has to land on its target and not just near it.
    EXPECT_GT(reds[1], reds[0]);
    EXPECT_LT(reds[1], 1.0f);
    EXPECT_EQ(reds.back(), 1.0f);
    material->Release();
}

TEST_F(VisitorWorkerTest, DeletingABucketCancelsItsVisitorWorksOfTheNextFrame)
{
    Bucket* bucket = m_thread->CreateBucket("Visited");
    auto* material = new Material();
    material->AddRef();
    std::atomic<int> visits{0};
    std::atomic<int> gone{0};
    // The render thread waits in this frame until everything below is queued.
    Gate gate;
    EndFrame(*m_thread, [&] { gate.Pass(); });
    // The steps below only mean something once the render thread is inside the held frame, so the
    // test waits for it to enter the gate.
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    // The order matters: the deletion is asked for in one frame and the bucket's work is added in
    // the next, so the work is newer than the request that has to cancel it.
    m_thread->DeleteBucket(bucket);
    EndFrame(*m_thread);
    m_thread->AddVisitorWork(material, CountingVisitor(&visits, &gone, 0.0f), bucket);
    // Another owner's work goes on.
    m_thread->AddVisitorWork(material, CountingVisitor(&visits, &gone, 0.0f), uint64_t(1));
    // Opening the gate any earlier would let the render thread get to the deletion before both
    // works are queued.
    gate.open = true;
    Flush();
    Flush();
    // Both works have time 0 and would give one visit each, so a total of 1 means that just one of
    // them ran.
    EXPECT_EQ(visits.load(), 1);
    material->Release();
}

TEST_F(VisitorWorkerTest, ATrailVisitorWorkVisitsItsTrailUnderTheOwnerKeyGiven)
{
    // Overrides the trail visit alone and keeps the base class's timing, so it also covers a
    // visitor that doesn't say how long it runs.
    struct TrailVisitor : PropertyVisitor
    {
        explicit TrailVisitor(std::atomic<int>* visits) : m_pVisits(visits) {}
        bool VisitTrail(CTrailModifier&) override
        {
            m_pVisits->fetch_add(1);
            return true;
        }
        std::atomic<int>* m_pVisits;
    };
    auto* trail = static_cast<CTrailModifier*>(CTrailModifier::Create(-1));
    trail->AddRef();
    std::atomic<int> visits{0};
    // Built by hand instead of through AddVisitorWork, so that the owner key can be read back.
    // After AddWork the test neither touches nor deletes the work.
    auto* work = new VisitorWorker<TrailVisitor, CTrailModifier>(trail, TrailVisitor(&visits), 42);
    EXPECT_EQ(work->GetOwnerKey(), 42u);
    Frame([&] { m_thread->AddWork(work); });
    EXPECT_EQ(visits.load(), 1);
    trail->Release();
}

TEST_F(VisitorWorkerTest, LinkVisitorsVisitEveryNodeOnceLoadedAndLeaveRecycledLinks)
{
    auto* material = new Material();
    material->AddRef();
    DrawGeometry first, second;
    // Both geometries share one material, so a visit through either node lands in the same
    // counter.
    first.m_property.AddModifier(material);
    second.m_property.AddModifier(material);
    // The expected visits are nodes times visits per node: 2 x 1 = 2 for a time of 0, and 2 x 3 =
    // 6 for 0.5 s at 0.25 s a frame.
    const struct
    {
        const char* name;
        float time;
        bool loading;
        bool recycle;
        int visits;
    } cases[] = {
        {"at once", 0.0f, false, false, 2},
        {"timed: 0.5 s at 0.25 s frames", 0.5f, false, false, 6},
        {"loading first", 0.0f, true, false, 2},
        {"recycled", 0.0f, false, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The link lives on the stack for one case only, so the frames run below have to see its
        // work through before the iteration ends.
        Link link;
        for (DrawGeometry* drawGeometry : {&first, &second})
        {
            Node node;
            node.drawGeometry = drawGeometry;
            link.AddNode(node);
        }
        // Set before the work is queued, so that the first frame already finds the link not
        // loaded.
        if (c.loading)
            link.SetNotReady();
        std::atomic<int> visits{0};
        std::atomic<int> gone{0};
        Frame(
            [&]
            {
                // The recycle id is set after the work is queued: the link was good when the work
                // was made and is gone when its turn comes.
                m_thread->AddVisitorLinkWork(&link, CountingVisitor(&visits, &gone, c.time));
                if (c.recycle)
                    link.SetRecycleId(Link::kFreeRecycleId);
            });
        if (c.loading)
        {
            // Still loading, so the work has to wait. The visits that follow Enable show that it
            // was kept and not dropped.
            EXPECT_EQ(visits.load(), 0);
            link.Enable(false);
        }
        for (int frame = 0; frame < 4; ++frame)
            Frame();
        EXPECT_EQ(visits.load(), c.visits);
    }
    // The geometries still point at the material, so they let go of it before the test gives up
    // its reference.
    first.m_property.RemoveModifier(material);
    second.m_property.RemoveModifier(material);
    material->Release();
}

TEST(UpdateRenderStepVisitorTest, StepsOfMatchingShadersChangeBelowStep26Only)
{
    Shader shader;
    shader.SetName("Props_Painter", "", 1);
    Property property;
    property.SetShader(&shader);
    ASSERT_EQ(property.GetStepMask(), 0xFFFFFFFFu);
    // Clearing 5 and 27 beforehand gives the visitor something to switch on: 5 has to come back,
    // while 27 has to stay off because it isn't below 26.
    property.ClearStep(5);
    property.ClearStep(27);
    // The first mask excludes and the second includes. The property starts at 0xF7FFFFDF: below
    // step 26 only bit 5 survives and is switched on, and the upper bits 0xF4000000 stay, giving
    // 0xF4000020.
    UpdateRenderStepVisitor visitor(~(1u << 5), (1u << 5) | (1u << 6) | (1u << 27), "Painter");
    property.Accept(visitor);
    // Every step below 26 but 5 excluded (6 too, though included); 5 included; 26 to 31 as
    // they were, 27 left out although included.
    EXPECT_EQ(property.GetStepMask(), (1u << 5) | (0xFC000000u & ~(1u << 27)));

    Property other;
    Shader plain;
    // "Mesh" doesn't contain "Painter", so the same visitor must leave this mask whole.
    plain.SetName("Mesh", "", 1);
    other.SetShader(&plain);
    other.Accept(visitor);
    EXPECT_EQ(other.GetStepMask(), 0xFFFFFFFFu);
}

TEST(RendererTemplatesTest, ColoursPackRedFirst)
{
    // Red goes in the highest byte and alpha in the lowest. Fractions are cut, not rounded: 0.5 x
    // 255 = 127.5 becomes 0x7F.
    EXPECT_EQ(PackColorRGBA8(1.0f, 0.5f, 0.0f, 1.0f), 0xFF7F00FFu);
    // 2.0 is clamped to 0xFF, and 0.25 x 255 = 63.75 becomes 0x3F.
    EXPECT_EQ(PackColorRGBA8(2.0f, 0.0f, 0.25f, 0.0f), 0xFF003F00u);
}

TEST(RendererTemplatesTest, IndicesSortByTheirElementsAndBadRangesSortNothing)
{
    struct Element
    {
        uint32_t key;
        uint32_t a, b;
    };
    static_assert(sizeof(Element) == 12);
    const Element elements[6] = {{5, 0, 0}, {1, 0, 0}, {4, 0, 0}, {1, 0, 0}, {9, 0, 0}, {0, 0, 0}};
    Common::TArray<int32_t> indices;
    for (int32_t i = 0; i < 6; ++i)
        indices.Add(i);
    const auto less = [](const Element& x, const Element& y) { return x.key < y.key; };
    // Both bounds are inclusive, so 0 to 5 covers all six indices.
    QuickSortIndices(indices, elements, 0, 5, less);
    // The elements stay where they are and only the indices move. Keys are compared instead of
    // indices because elements 1 and 3 share key 1 and may come out in either order.
    std::vector<uint32_t> keys;
    for (int32_t index : indices)
        keys.push_back(elements[index].key);
    EXPECT_EQ(keys, (std::vector<uint32_t>{0, 1, 1, 4, 5, 9}));

    Common::TArray<int32_t> before = indices;
    Common::CAssertCapture asserts;
    // -1 lies before the first index, and the 6 in the next call is one past the last. Each call
    // must leave the whole array alone, the valid part of its range included.
    QuickSortIndices(indices, elements, -1, 3, less);
    QuickSortIndices(indices, elements, 0, 6, less);
    EXPECT_TRUE(asserts.Contains("Invalid Index !"));
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], before[i]);

    Common::TArray<int32_t> empty;
    EXPECT_EQ(GetLastElement(empty), nullptr);
    EXPECT_TRUE(asserts.Contains("TArray Index out of range"));
    // The largest key, 9, belongs to element 4, so 4 is the last index after the sort.
    EXPECT_EQ(*GetLastElement(indices), 4);
}

TEST(RendererTemplatesTest, TheEffectTextureConstantCopyKeepsToTheCallersBuffer)
{
    // COLOR takes the first 16 bytes, so the wanted constant starts at byte 16, which is where the
    // value 5 sits in data.
    const InputElementDesc elements[2] = {
        InputElementDesc::Make("COLOR", Platform::Gpu::FORMAT_A32B32G32R32F),
        InputElementDesc::Make("EFFECT_TEX_OPACITY", Platform::Gpu::FORMAT_A32B32G32R32F)};
    InputLayout* layout = InputLayoutTree::GetInstance().GetLayout(elements, 2);
    const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float out[4] = {};
    EXPECT_EQ(CopyEffectTextureConstant(layout, reinterpret_cast<const unsigned char*>(data), sizeof(data),
                                        out, sizeof(out)),
              16u);
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[3], 8.0f);
    // A buffer of two floats gets two.
    float small[2] = {0, 0};
    // The constant has 16 bytes but the buffer only 8, so the copy is cut and the return value is
    // what was written, not what was there.
    EXPECT_EQ(CopyEffectTextureConstant(layout, reinterpret_cast<const unsigned char*>(data), sizeof(data),
                                        small, sizeof(small)),
              8u);
    EXPECT_EQ(small[1], 6.0f);
    Common::CAssertCapture asserts;
    EXPECT_EQ(CopyEffectTextureConstant(nullptr, nullptr, 0, out, sizeof(out)), 0u);
    EXPECT_TRUE(asserts.Contains("No Layout!  "));
}
} // namespace
} // namespace RenderTest
