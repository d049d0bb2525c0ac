// A bone's trail at 60 frames a second on the game clock: the history's cadence, recording,
// the collapse after recording stops, a reset, the constants written, a block without the
// subdivision count, a stopped clock, no skeleton, and the texture visitor.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/CTrailModifier.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/GameClock.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace RenderTest
{
namespace
{
using namespace ZorRenderer;
using Common::Quaternion;
using Common::Vector3;

uint64_t s_clockUs = 0;
uint64_t ReadClock()
{
    return s_clockUs;
}

// The trail's constant block, with or without "SUBDIVISION_COUNT".
struct STrailBlock
{
    explicit STrailBlock(bool withCount)
    {
        // The trail's own declarations, the count last.
        CTrailModifier declaring;
        declaring.DeclareConstants(elements);
        if (!withCount)
            elements.pop_back();
        block.layout = InputLayoutTree::GetInstance().CreateLayout(elements.data(), uint32_t(elements.size()),
                                                                   InputLayout::kStrideUnknown, false);
        bytes.assign(block.layout->GetSize(), 0);
        block.data = bytes.data();
        block.size = uint32_t(bytes.size());
    }
    // The layout's chunk goes once its last layout is freed.
    ~STrailBlock() { InputLayoutTree::GetInstance().FreeLayout(block.layout); }
    STrailBlock(const STrailBlock&) = delete;
    STrailBlock& operator=(const STrailBlock&) = delete;
    float Float(const char* name) const
    {
        uint32_t offset = 0, size = 0;
        block.layout->GetOffsetAndSize(name, false, offset, size);
        float value = 0;
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
        return value;
    }
    uint32_t Count() const
    {
        uint32_t offset = 0, size = 0;
        block.layout->GetOffsetAndSize("SUBDIVISION_COUNT", false, offset, size);
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
        return value;
    }
    // Entry i of "TRAILTRANSFORMS" as eight floats.
    std::vector<float> Entry(int i) const
    {
        uint32_t offset = 0, size = 0;
        block.layout->GetOffsetAndSize("TRAILTRANSFORMS", false, offset, size);
        std::vector<float> values(8);
        std::memcpy(values.data(), bytes.data() + offset + size_t(i) * CTrailModifier::kSampleBytes, 32);
        return values;
    }

    std::vector<InputElementDesc> elements;
    std::vector<unsigned char> bytes;
    PropertyBufferBlock block;
};

// A weapon's link with an actor on a skeleton of "root" and "weapon_01" at (0, 0, 10), its node
// skinned on a hierarchy of "weapon_01"; the trail follows "weapon_01".
class TrailTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_clockUs = 1000000;
        GameClock::Install(&ReadClock);
        SkeletonAnimSet* set = m_manager.GetSkeletonAnimSet(nullptr, "anims/sword", nullptr);
        auto pack = std::make_unique<Skeleton::PackContainer>();
        pack->AddSkeleton({{"root", -1, {{0, 0, 0}, Quaternion::Identity()}},
                           {"weapon_01", 0, {{0, 0, 10}, Quaternion::Identity()}}});
        set->TakePack(set->LoadAnimation("anims/sword", "anims/sword"), std::move(pack));
        auto* hierarchy = new Hierarchy();
        hierarchy->SetBones({"weapon_01"}, {Bone()});
        m_drawGeometry.GetProperty().AddModifier(hierarchy);
        m_node.drawGeometry = &m_drawGeometry;
        m_trail.SetBone("weapon_01", &m_manager);
    }
    void TearDown() override
    {
        GameClock::Install(nullptr);
        if (m_pActor)
            m_manager.RemoveMotionActor(m_link.GetInstanceHandle());
        m_manager.ReleaseAll();
    }
    void Animate()
    {
        m_pActor = new CMotionActor(&m_link);
        SkeletonAnimSet* set =
            m_manager.RetrieveSkeletonAnimSet(nullptr, "anims/sword", &m_link, m_pActor, nullptr);
        ASSERT_TRUE(m_pActor->Init(*set, set->FindMotionActor(m_pActor)));
    }
    // The weapon bone's local place in the actor's current pose.
    void MoveBone(const Vector3& position)
    {
        CMotionActor::PoseBuffer* buffer = m_pActor->LockCurrentPose();
        buffer->m_pPose->AccessUnsyncedLocal()[1].m_translation = position;
        m_pActor->UnlockPose(buffer);
    }
    // Recording from a reset, at the opacity.
    void StartRecording(float opacity)
    {
        Animate();
        m_trail.m_bReset = 1;
        m_trail.m_bRecording = 1;
        m_trail.m_fOpacity = opacity;
    }
    // One frame of 1/60 s, then the trail's node draws.
    void Frame(STrailBlock& block, bool advance = true)
    {
        if (advance)
            s_clockUs += 16667;
        LinkState state(m_link);
        m_trail.Update(&block.block, &state, &m_node);
    }

    CAnimManager m_manager;
    Link m_link;
    CMotionActor* m_pActor = nullptr; // the manager's
    DrawGeometry m_drawGeometry;
    Node m_node;
    CTrailModifier m_trail;
};

TEST_F(TrailTest, TheHistoryMovesOnceTheGapExceedsThirtyMilliseconds)
{
    StartRecording(0.75f);
    STrailBlock block(true);
    Frame(block, false);
    EXPECT_FALSE(m_trail.IsCollapsed());
    EXPECT_EQ(m_trail.m_bReset, 0);
    // Frame 1 is 16.7 ms on: no shift; frame 2 is 33.3 ms past sample 1: one shift, after
    // which sample 1 carries the previous frame's time.
    std::vector<float> secondTimes;
    for (int frame = 1; frame <= 4; ++frame)
    {
        Frame(block);
        secondTimes.push_back(m_trail.GetSample(1).time);
    }
    EXPECT_FLOAT_EQ(secondTimes[0], 1.0f);
    EXPECT_FLOAT_EQ(secondTimes[1], 1.016667f);
    EXPECT_FLOAT_EQ(secondTimes[2], 1.033334f);
    EXPECT_FLOAT_EQ(secondTimes[3], 1.050001f);
    // The bone's model-space place at 10 up, the time and the values written.
    EXPECT_EQ(block.Entry(0), (std::vector<float>{0, 0, 0, 1, 0, 0, 10, 1.066668f}));
    EXPECT_FLOAT_EQ(block.Float("CURRENTTIME"), 1.066668f);
    EXPECT_FLOAT_EQ(block.Float("OPACITY"), 0.75f);
    EXPECT_EQ(block.Count(), 19u);
}

TEST_F(TrailTest, AfterRecordingStopsEighteenShiftsCollapseTheTrail)
{
    StartRecording(1.0f);
    STrailBlock block(true);
    Frame(block);
    MoveBone({4, 0, 10});
    // One recorded frame, 16.7 ms on: sample 0 takes the bone, no shift yet.
    Frame(block);
    m_trail.m_bRecording = 0;
    const TrailSample last = m_trail.GetSample(0);
    EXPECT_EQ(last.position, Vector3(4, 0, 10));
    EXPECT_EQ(m_trail.GetSample(1).position, Vector3(0, 0, 10));
    // Sample 0 stays while the older samples drift along, a shift a frame.
    int shifts = 0;
    for (int frame = 0; frame < 40 && !m_trail.IsCollapsed(); ++frame)
    {
        EXPECT_FLOAT_EQ(block.Float("OPACITY"), 1.0f);
        const float before = m_trail.GetSample(1).time;
        Frame(block);
        shifts += m_trail.GetSample(1).time != before ? 1 : 0;
        EXPECT_EQ(m_trail.GetSample(0).position, last.position);
    }
    EXPECT_EQ(shifts, 18);
    EXPECT_TRUE(m_trail.GetSample(18).SamePlacement(last));
    EXPECT_TRUE(m_trail.IsCollapsed());
    EXPECT_FLOAT_EQ(block.Float("OPACITY"), 0.0f);
    // Collapsed, every sample follows the bone at once.
    MoveBone({0, 2, 10});
    Frame(block);
    for (int i = 0; i < CTrailModifier::kSampleCount; ++i)
        EXPECT_EQ(m_trail.GetSample(i).position, Vector3(0, 2, 10));
}

TEST_F(TrailTest, NothingMovesWithoutTheCountOrWithAStoppedClock)
{
    Animate();
    m_trail.m_bReset = 1;
    m_trail.m_bRecording = 1;
    STrailBlock noCount(false);
    Frame(noCount);
    Frame(noCount);
    EXPECT_EQ(m_trail.m_bReset, 1);
    for (int i = 0; i < CTrailModifier::kSampleCount; ++i)
        EXPECT_EQ(m_trail.GetSample(i).time, 0.0f);
    EXPECT_EQ(noCount.Entry(0), std::vector<float>(8, 0.0f));

    STrailBlock block(true);
    Frame(block);
    MoveBone({1, 0, 10});
    for (int frame = 0; frame < 10; ++frame)
        Frame(block, false);
    // The clock stands: sample 0 follows the bone, the older ones never move.
    EXPECT_EQ(m_trail.GetSample(0).position, Vector3(1, 0, 10));
    for (int i = 1; i < CTrailModifier::kSampleCount; ++i)
        EXPECT_EQ(m_trail.GetSample(i).position, Vector3(0, 0, 10));
}

TEST_F(TrailTest, WithoutASkeletonTheTrailStaysAtTheIdentityAndCollapses)
{
    STrailBlock block(true);
    m_trail.m_bRecording = 1;
    m_trail.m_fOpacity = 1.0f;
    Frame(block);
    EXPECT_EQ(m_trail.GetSample(0).position, Vector3());
    EXPECT_EQ(m_trail.GetSample(0).rotation, Quaternion::Identity());
    m_trail.m_bRecording = 0;
    Frame(block);
    EXPECT_TRUE(m_trail.IsCollapsed());
    EXPECT_FLOAT_EQ(block.Float("OPACITY"), 0.0f);
}

TEST_F(TrailTest, TheTextureVisitorAndTheBone)
{
    EXPECT_FALSE(m_trail.HasTexture());
    auto* texture = reinterpret_cast<Texture*>(alignof(std::max_align_t));
    ChangeTrailTextureVisitor visitor(texture);
    EXPECT_TRUE(m_trail.Accept(visitor));
    EXPECT_TRUE(m_trail.HasTexture());
    EXPECT_EQ(m_trail.GetTexture(), texture);
    m_trail.SetBone("a_very_long_bone_name_that_runs_on_past_the_sixty_three_characters_it_keeps", nullptr);
    EXPECT_EQ(std::strlen(m_trail.GetBoneName()), 63u);
    EXPECT_EQ(sizeof(TrailSample), 32u);
    std::vector<InputElementDesc> declared;
    m_trail.DeclareConstants(declared);
    ASSERT_EQ(declared.size(), 4u);
    const struct
    {
        const char* name;
        int32_t format;
        uint32_t quantity;
    } expected[] = {{"TRAILTRANSFORMS", 20000, 19},
                    {"CURRENTTIME", 114, 1},
                    {"OPACITY", 114, 1},
                    {"SUBDIVISION_COUNT", 10021, 1}};
    for (size_t i = 0; i < declared.size(); ++i)
    {
        uint8_t bytes[44];
        declared[i].ToBytes(bytes);
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes), expected[i].name);
        EXPECT_EQ(declared[i].format, expected[i].format);
        EXPECT_EQ(declared[i].Quantity, expected[i].quantity);
    }
    EXPECT_EQ(CTrailModifier::StaticClassId(), Common::MakeClassId("ZorRenderer::CTrailModifier"));
    m_trail.SetTexture(nullptr);
}
} // namespace
} // namespace RenderTest
