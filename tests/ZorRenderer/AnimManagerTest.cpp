// The animation manager over a started render thread: skeleton and clip packs built by the
// skeleton tool load over the loading and process threads into a set; motion actors take slots,
// play, sample their poses and fill a hierarchy's skin entries; bones are found for their
// transforms; damaged packs leave their set unloaded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/SkeletonAnimSet.h"
#include "tests/ZorRenderer/RenderTestSupport.h"

namespace RenderTest
{
namespace
{
using namespace ZorRenderer;

// Two bones; "wave" moves the arm from x 0 to x 8 over one second in two frames, with "hit" at 0.5.
const char* kPair = "bone root - at 0 0 0 turn 0 0 1 0\n"
                    "bone arm root at 0 0 10 turn 0 0 1 0\n";
const char* kWave = "skeleton pair.skelsrc\nclip wave\nrate 1\nduration 1\n"
                    "key arm 0 at 0 0 10 turn 0 0 1 0\nkey arm 1 at 8 0 10 turn 0 0 1 0\nmark arm 0.5 hit\n";

uint32_t Id(const char* name)
{
    return CAnimManager::KeyOf(name);
}

class AnimManagerTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        m_previousData = GetRendererDataProvider().GetDataFolder();
        GetRendererDataProvider().SetDataFolder(m_data.Path().c_str());
        std::filesystem::create_directories(m_data.Path() / "anims");
        Build("pair", kPair);
        Build("pair_wave.anim", kWave);
        m_thread->SetAnimManager(&m_manager);
    }
    void TearDown() override
    {
        // The actors still registered leave their slots before they go.
        for (const auto& [set, actor] : m_registered)
            set->EmptySlot(set->FindMotionActor(actor));
        m_actors.clear();
        m_thread->SetAnimManager(nullptr);
        RenderThreadFixture::TearDown();
        m_manager.ReleaseAll();
        GetRendererDataProvider().SetDataFolder(m_previousData.c_str());
    }
    // Builds data/anims/<name> with the skeleton tool from its source.
    void Build(const std::string& name, const char* source)
    {
        const std::filesystem::path folder = m_data.Path() / "anims";
        const std::string stem = name.substr(0, name.find('.'));
        std::ofstream(folder / (stem + ".skelsrc")) << source;
        const std::string command = std::string(VORLUND_BINARY_DIR) +
                                    "/tools/skeletons/vorlund_skeletons build " +
                                    (folder / (stem + ".skelsrc")).string() + " " + (folder / name).string();
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::vector<uint8_t> Bytes(const std::string& name)
    {
        std::ifstream in(m_data.Path() / "anims" / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Store(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(m_data.Path() / "anims" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A link's actor registered in the set of the skeleton file, with "wave" asked for; the
    // test waits until every entry has been processed.
    CMotionActor& Actor(Link& link, SkeletonAnimSet*& set, const char* skeleton = "anims/pair",
                        const char* clip = "anims/pair_wave.anim")
    {
        m_actors.push_back(std::make_unique<CMotionActor>(&link));
        CMotionActor& actor = *m_actors.back();
        spQuery ready;
        set = m_thread->RetrieveSkeletonAnimSet(skeleton, &link, &actor, &ready);
        m_registered.emplace_back(set, &actor);
        spQuery wave;
        set->LoadAnimation(clip, "wave", m_thread.get(), &wave);
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                return (!wave || wave->GetStatus() == QueryBase::STATUS_DONE) &&
                       set->GetLoadQuery()->GetStatus() == QueryBase::STATUS_DONE;
            }));
        return actor;
    }
    // The actor initialised, playing "wave" as the game does (loop, ease-in, soft curves).
    Skeleton::AnimationControl* Play(CMotionActor& actor, SkeletonAnimSet& set, float easeIn)
    {
        EXPECT_TRUE(actor.Init(set, set.FindMotionActor(&actor)));
        return actor.PlayAnimation(Id("wave"), true, easeIn, 1.0f, false, true);
    }
    // The manager destroys the actor of the set's slot.
    void Forget(SkeletonAnimSet& set, CMotionActor& actor)
    {
        const InstanceHandle handle{set.GetKey(), set.FindMotionActor(&actor)};
        for (auto& held : m_actors)
            if (held.get() == &actor)
                (void)held.release();
        m_manager.RemoveMotionActor(handle);
    }

    TestSupport::CTempFolder m_data;
    std::string m_previousData;
    CAnimManager m_manager;
    std::vector<std::unique_ptr<CMotionActor>> m_actors;
    std::vector<std::pair<SkeletonAnimSet*, CMotionActor*>> m_registered;
    Common::CAssertCapture m_asserts;
};

// A node's skin constant of entries entries (and a vertex layout that is skinned).
struct SSkin
{
    explicit SSkin(uint32_t entries)
        : element(InputElementDesc::Make(Hierarchy::kSkinConstant, Hierarchy::kSkinFormat, entries)),
          vertex{InputElementDesc::Make("POSITION", 116), InputElementDesc::Make("BLENDWEIGHT", 116)},
          bytes(size_t(entries + 1) * kSkinEntryBytes, 0xAB)
    {
        record.constants = bytes.data();
        record.constantLayout = layouts[0] =
            InputLayoutTree::GetInstance().CreateLayout(&element, 1, InputLayout::kStrideUnknown, false);
        record.constantSize = entries * kSkinEntryBytes;
        record.vertexLayout = layouts[1] =
            InputLayoutTree::GetInstance().CreateLayout(vertex, 2, InputLayout::kStrideUnknown, false);
    }
    // The layouts go back, so that their chunk goes with them whatever runs after.
    ~SSkin()
    {
        for (InputLayout* layout : layouts)
            InputLayoutTree::GetInstance().FreeLayout(layout);
    }
    SSkin(const SSkin&) = delete;
    SSkin& operator=(const SSkin&) = delete;
    std::vector<float> Entry(uint32_t i) const
    {
        std::vector<float> values(8);
        std::memcpy(values.data(), bytes.data() + size_t(i) * kSkinEntryBytes, kSkinEntryBytes);
        return values;
    }
    InputElementDesc element;
    InputElementDesc vertex[2];
    std::vector<unsigned char> bytes;
    InputLayout* layouts[2] = {};
    SkinDrawRecord record;
};

Bone BindDown(float z)
{
    Bone bone;
    bone.m_afInverseBindTranslation[2] = z;
    return bone;
}

TEST(AnimManagerKeyTest, KeysAreTheCrcOfTheName)
{
    EXPECT_EQ(CAnimManager::KeyOf("abc"), 899311407u);
    EXPECT_EQ(CAnimManager::KeyOf(""), 4294967295u);
    EXPECT_EQ(CAnimManager::KeyOf(nullptr), 0u);
}

TEST_F(AnimManagerTest, PacksLoadOverTheThreadsAndTheSetIsReadyAfterTheNextStep)
{
    Link link;
    SkeletonAnimSet* set = nullptr;
    CMotionActor& actor = Actor(link, set);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetKey(), Id("anims/pair"));
    EXPECT_EQ(link.GetInstanceHandle().owner, Id("anims/pair"));
    EXPECT_EQ(set->GetAnimationCount(), 2);
    ASSERT_NE(set->GetSkeleton(), nullptr);
    EXPECT_EQ(set->GetSkeleton()->GetBoneCount(), 2);
    EXPECT_EQ(set->GetReadyQuery()->GetStatus(), QueryBase::STATUS_QUEUED);
    // An entry that never loads keeps every actor of the set waiting.
    set->LoadAnimation("anims/pair_none.anim", "none", m_thread.get(), nullptr);
    Link other;
    CMotionActor waiting(&other);
    EXPECT_FALSE(waiting.Init(*set, 1));
    EXPECT_FALSE(waiting.IsInitialised());
    EXPECT_FALSE(set->IsLoaded());
    // Given in code, it completes the set.
    set->SetAnimation(Id("none"), Skeleton::Animation(1.0f, {}));
    EXPECT_TRUE(actor.Init(*set, set->FindMotionActor(&actor)));
    EXPECT_EQ(link.GetInstanceHandle().index, 0);
    EXPECT_EQ(actor.GetAnimationDuration(Id("wave")), 1.0f);
    EXPECT_EQ(actor.GetAnimationFrameCount(Id("wave")), 2u);
    EXPECT_EQ(actor.GetAnnotationTime(Id("wave"), "hit"), 0.5f);
    EXPECT_EQ(actor.GetAnnotationTime(Id("wave"), "miss"), 0.0f);
    m_manager.Step(50.0f, 50.0f);
    EXPECT_EQ(set->GetReadyQuery()->GetStatus(), QueryBase::STATUS_DONE);
    EXPECT_FALSE(set->GetLoadQuery());
    EXPECT_TRUE(WaitUntil([&] { return m_thread->GetLoadingThread().GetPendingLoads() == 0; }));
}

TEST_F(AnimManagerTest, PosesOfThePlayedClipFillTheSkinEntriesComputedFromTheKeys)
{
    Link link;
    SkeletonAnimSet* set = nullptr;
    CMotionActor& actor = Actor(link, set);
    Skeleton::AnimationControl* wave = Play(actor, *set, 0.2f);
    ASSERT_NE(wave, nullptr);
    m_manager.Step(100.0f, 100.0f);
    m_manager.UpdateLinkPose(link, link.GetInstanceHandle());
    EXPECT_EQ(actor.GetCurrentBuffer(), 1);
    Hierarchy hierarchy;
    hierarchy.SetBones({"root", "arm"}, {Bone(), BindDown(-10)});
    hierarchy.SetAnimManager(&m_manager);
    SSkin skin(2);
    skin.record.handle = link.GetInstanceHandle();
    skin.record.nodePosition = {1, 2, 3};
    ASSERT_TRUE(hierarchy.Apply(skin.record, 1));
    // Half way through the 0.2 s ease: the soft curve (0, 0.75, 1, 1) at 0.5.
    const float weight = 3.0f * 0.25f * 0.5f * 0.75f + 3.0f * 0.5f * 0.25f + 0.125f;
    EXPECT_FLOAT_EQ(wave->GetWeight(), weight);
    // At 0.1 s the arm's key is at x 0.8; the rest of the weight is the reference pose at x 0.
    const float x = 0.8f * weight;
    const std::vector<float> root = skin.Entry(0), arm = skin.Entry(1);
    EXPECT_EQ(root, (std::vector<float>{0, 0, 0, 1, -1, -2, -3, 0}));
    EXPECT_FLOAT_EQ(arm[4], x - 1.0f);
    EXPECT_FLOAT_EQ(arm[5], -2.0f);
    EXPECT_FLOAT_EQ(arm[6], -3.0f); // 10 up the pose, 10 down the bind
    EXPECT_EQ(arm[3], 1.0f);
    // The bone transforms read the same pose.
    int16_t cache = -1;
    Common::Vector3 position;
    Common::Quaternion rotation;
    ASSERT_TRUE(m_manager.GetBoneTransform(link.GetInstanceHandle(), "arm", cache, position, rotation));
    EXPECT_EQ(cache, 2);
    EXPECT_FLOAT_EQ(position.x, x);
    EXPECT_FLOAT_EQ(position.z, 10.0f);
    const Bone bind = BindDown(-10);
    ASSERT_TRUE(
        m_manager.GetBoneWorldTransform(link.GetInstanceHandle(), "arm", &bind, cache, position, rotation));
    EXPECT_FLOAT_EQ(position.z, 0.0f);
    EXPECT_FALSE(
        m_manager.GetBoneWorldTransform(link.GetInstanceHandle(), "arm", nullptr, cache, position, rotation));
    EXPECT_TRUE(m_asserts.Contains("you must give a non null bone"));
}

TEST_F(AnimManagerTest, AnEaseOfAnEpsilonIsFullWeightAtOnceAndTwoHalfWeightsBlendToTheMidpoint)
{
    Link link;
    SkeletonAnimSet* set = nullptr;
    CMotionActor& actor = Actor(link, set);
    Skeleton::AnimationControl* now = Play(actor, *set, 1.1920929e-7f);
    EXPECT_EQ(now->GetWeight(), 1.0f);
    m_manager.Step(100.0f, 100.0f);
    m_manager.UpdateLinkPose(link, link.GetInstanceHandle());
    int16_t cache = -1;
    Common::Vector3 position;
    Common::Quaternion rotation;
    ASSERT_TRUE(m_manager.GetBoneTransform(link.GetInstanceHandle(), "arm", cache, position, rotation));
    EXPECT_FLOAT_EQ(position.x, 0.8f);
    actor.StopAnimation(now);
    // Two controls halfway through a 1 s ease of the default curve: weight 0.5 each.
    Skeleton::AnimationControl* start = actor.PlayAnimation(Id("wave"), false, 1.0f, 1.0f, false, false);
    Skeleton::AnimationControl* end = actor.PlayAnimation(Id("wave"), false, 1.0f, 1.0f, false, false);
    m_manager.Step(500.0f, 500.0f);
    ASSERT_FLOAT_EQ(start->GetWeight(), 0.5f);
    ASSERT_FLOAT_EQ(end->GetWeight(), 0.5f);
    start->SetLocalTime(0.0f);
    end->SetLocalTime(1.0f);
    m_manager.UpdateLinkPose(link, link.GetInstanceHandle());
    ASSERT_TRUE(m_manager.GetBoneTransform(link.GetInstanceHandle(), "arm", cache, position, rotation));
    EXPECT_FLOAT_EQ(position.x, 4.0f);
}

TEST_F(AnimManagerTest, SkinNamesMatchExactlyWhileBoneTransformsIgnoreCase)
{
    Link link;
    SkeletonAnimSet* set = nullptr;
    CMotionActor& actor = Actor(link, set);
    Play(actor, *set, 0.0f);
    m_manager.Step(100.0f, 100.0f);
    m_manager.UpdateLinkPose(link, link.GetInstanceHandle());
    const InstanceHandle handle = link.GetInstanceHandle();
    Common::Vector3 position;
    Common::Quaternion rotation;

    // "ARM" is not skinned (identity stays), but its transform is found.
    Hierarchy upper;
    upper.SetBones({"ARM"}, {Bone()});
    upper.SetAnimManager(&m_manager);
    SSkin one(1);
    one.record.handle = handle;
    upper.Apply(one.record, 1);
    EXPECT_EQ(one.Entry(0), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(upper.GetBone(0).m_uAnimatedIndex, Bone::kUnset);
    int16_t cache = -1;
    EXPECT_TRUE(m_manager.GetBoneTransform(handle, "ARM", cache, position, rotation));
    EXPECT_EQ(cache, 2);
    // A cache of 0 answers false without searching again.
    cache = 0;
    EXPECT_FALSE(m_manager.GetBoneTransform(handle, "arm", cache, position, rotation));
    cache = -1;
    EXPECT_FALSE(m_manager.GetBoneTransform(handle, "leg", cache, position, rotation));
    EXPECT_EQ(cache, 0);

    // An override name is tried first, then the bone's own name.
    Hierarchy renamed;
    renamed.SetBones({"arm", "root"}, {Bone(), Bone()});
    renamed.SetOverrideBoneNames({"root", "nothing"});
    renamed.SetAnimManager(&m_manager);
    SSkin two(2);
    two.record.handle = handle;
    renamed.Apply(two.record, 1);
    EXPECT_EQ(renamed.GetBone(0).m_uAnimatedIndex, 0); // by "root"
    EXPECT_EQ(renamed.GetBone(1).m_uAnimatedIndex, 0); // "nothing" fails: by its own "root"

    // Sequential mode leaves no gap for a bone not found.
    Hierarchy sequential;
    sequential.SetBones({"missing", "arm"}, {Bone(), Bone()});
    sequential.GetKeyMap().Set(1, 1);
    sequential.GetWriter().m_bSequential = true;
    sequential.SetAnimManager(&m_manager);
    SSkin gap(2);
    gap.record.handle = handle;
    sequential.Apply(gap.record, 1);
    EXPECT_FLOAT_EQ(gap.Entry(0)[4], 0.8f);
    EXPECT_EQ(gap.Entry(1), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0}));

    // Five bones and three entries: three written in either mode, nothing past them.
    for (bool inOrder : {false, true})
    {
        SCOPED_TRACE(inOrder ? "sequential" : "indexed");
        Hierarchy five;
        five.SetBones({"root", "arm", "root", "arm", "root"}, {Bone(), Bone(), Bone(), Bone(), Bone()});
        five.GetWriter().m_bSequential = inOrder;
        five.SetAnimManager(&m_manager);
        SSkin three(3);
        three.record.handle = handle;
        five.Apply(three.record, 1);
        EXPECT_FLOAT_EQ(three.Entry(1)[4], 0.8f);
        EXPECT_EQ(three.Entry(2), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0}));
        EXPECT_EQ(std::vector<unsigned char>(three.bytes.begin() + 96, three.bytes.end()),
                  std::vector<unsigned char>(32, 0xAB));
        EXPECT_EQ(five.GetWriter().m_uWritten, inOrder ? 5u : 0u);
    }
}

TEST_F(AnimManagerTest, LinksOfOneSkeletonTakeSlotsOnceAndAFreedSlotIsReused)
{
    Link first, second, third;
    SkeletonAnimSet* set = nullptr;
    Actor(first, set);
    CMotionActor& b = Actor(second, set);
    EXPECT_EQ(m_manager.GetSetCount(), 1);
    EXPECT_EQ(set->FindMotionActor(m_actors[0].get()), 0);
    EXPECT_EQ(set->FindMotionActor(&b), 1);
    Forget(*set, *m_actors[0]);
    EXPECT_EQ(set->GetActor(0), nullptr);
    CMotionActor& c = Actor(third, set);
    EXPECT_EQ(set->FindMotionActor(&c), 0);
    m_thread->RetrieveSkeletonAnimSet("anims/pair", &third, &c, nullptr);
    EXPECT_EQ(set->GetSlotCount(), 2);
    // A link that is not the actor's is reported and registers nothing.
    Link stranger;
    CMotionActor lost(&stranger);
    m_thread->RetrieveSkeletonAnimSet("anims/pair", &first, &lost, nullptr);
    EXPECT_EQ(set->FindMotionActor(&lost), -1);
    EXPECT_TRUE(m_asserts.Contains("Link differ from MotionActor Link"));
    // The removal work of the render thread destroys the actor of the handle.
    c.Init(*set, 0);
    const auto held =
        std::find_if(m_actors.begin(), m_actors.end(), [&](const auto& a) { return a.get() == &c; });
    (void)held->release();
    m_actors.erase(held);
    m_thread->RemoveActor(third.GetInstanceHandle());
    Flush();
    EXPECT_EQ(set->GetActor(0), nullptr);
}

TEST_F(AnimManagerTest, PathsOfDataOpenUnchangedAndASuffixFollowsTheFirstBlankAfterTheDot)
{
    SkeletonAnimSet set("anims/x");
    HkxAnimationLoader direct(set, 1, "Data/anims/x", spQuery());
    EXPECT_FALSE(direct.Open());
    EXPECT_STREQ(direct.GetPath(), "Data/anims/x");
    EXPECT_EQ(direct.GetSuffix(), "");
    HkxAnimationLoader low(set, 2, "anims/x.anim -low", spQuery());
    EXPECT_FALSE(low.Open());
    EXPECT_EQ(low.GetSuffix(), "-low");
    std::string expected;
    ASSERT_TRUE(GetResourceFilePath("anims/x.anim", HkxAnimationLoader::kFileKind, "-low", expected));
    EXPECT_EQ(low.GetPath(), expected);
    HkxAnimationLoader empty(set, 3, "a", spQuery());
    EXPECT_FALSE(empty.Open());
    EXPECT_TRUE(m_asserts.Contains("Trying to ask for an empty filename"));
    HkxAnimationLoader present(set, 4, "anims/pair_wave.anim", spQuery());
    EXPECT_TRUE(present.Open());
    EXPECT_TRUE(present.HasStream());
}

TEST_F(AnimManagerTest, ADamagedPackIsRefusedWithItsReasonAndTheSetStaysUnloaded)
{
    const std::vector<uint8_t> skeleton = Bytes("pair"), clip = Bytes("pair_wave.anim");
    auto patched = [](std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with)
    {
        std::copy(with.begin(), with.end(), bytes.begin() + std::ptrdiff_t(at));
        return bytes;
    };
    // Skeleton: header 8, section head 8, bone count at 16, "root" at 17..21, its parent at 22.
    // Clip: duration at 16, frames at 20, tracks at 24, keys from 26; its one mark ends its section,
    // before the binding (8 + 6 bytes) that ends the file.
    struct SCase
    {
        const char* name;
        bool inSkeleton;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const SCase cases[] = {
        {"wrong magic", true, patched(skeleton, 3, {'Q'}), "wrong magic"},
        {"version 2", true, patched(skeleton, 4, {2}), "unsupported version 2"},
        {"256 bones", true, patched(skeleton, 16, {0, 1}), "256 bones"},
        {"a parent after its child", true, patched(skeleton, 22, {1, 0}), "does not come before it"},
        {"0 frames", false, patched(clip, 20, {0, 0, 0, 0}), "0 frames"},
        {"an annotation past its section", false, patched(clip, clip.size() - 18, {4}),
         "annotation runs past"},
        {"a NaN key", false, patched(clip, 26, {0, 0, 0xC0, 0x7F}), "key is not finite"},
    };
    int round = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string stem = "bad" + std::to_string(round++);
        Store(stem, c.inSkeleton ? c.bytes : skeleton);
        Store(stem + "_wave.anim", c.inSkeleton ? clip : c.bytes);
        Link link;
        SkeletonAnimSet* set = nullptr;
        CMotionActor& actor =
            Actor(link, set, ("anims/" + stem).c_str(), ("anims/" + stem + "_wave.anim").c_str());
        const HkxAnimationLoader* loader =
            set->GetLoader(c.inSkeleton ? Id(("anims/" + stem).c_str()) : Id("wave"));
        ASSERT_NE(loader, nullptr);
        EXPECT_NE(loader->GetError().find(c.reason), std::string::npos) << loader->GetError();
        EXPECT_FALSE(set->IsLoaded());
        EXPECT_FALSE(actor.Init(*set, 0));
        m_manager.Step(50.0f, 50.0f);
        EXPECT_FALSE(actor.Init(*set, 0));
    }
}

TEST_F(AnimManagerTest, AClipsLengthComesFromItsFileUntilItsEntryHasLoaded)
{
    Build("pair_long.anim", "skeleton pair.skelsrc\nclip long\nrate 1\nduration 2.5\n"
                            "key arm 0 at 0 0 10 turn 0 0 1 0\nkey arm 1 at 8 0 10 turn 0 0 1 0\n");
    std::vector<uint8_t> damaged = Bytes("pair_long.anim");
    damaged[3] = 'Q';
    Store("pair_damaged.anim", damaged);
    // Entered without a thread, no entry loads: the lengths are the files' all the same.
    SkeletonAnimSet set("anims/pair");
    set.LoadAnimation("anims/pair_long.anim", "long");
    set.LoadAnimation("anims/pair_wave.anim", "wave");
    set.LoadAnimation("anims/pair_missing.anim", "missing");
    set.LoadAnimation("anims/pair_damaged.anim", "damaged");
    struct SCase
    {
        const char* name;
        float length;
    };
    for (const SCase& c : {SCase{"long", 2.5f}, SCase{"wave", 1.0f}, SCase{"missing", 0.0f},
                           SCase{"damaged", 0.0f}, SCase{"unknown", 0.0f}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(set.FindAnimation(Id(c.name)), nullptr);
        EXPECT_FLOAT_EQ(set.GetClipDuration(Id(c.name)), c.length);
    }
    // Read once: the file gone, the length stays; a clip given in code gives its own.
    std::filesystem::remove(m_data.Path() / "anims" / "pair_long.anim");
    EXPECT_FLOAT_EQ(set.GetClipDuration(Id("long")), 2.5f);
    set.SetAnimation(Id("long"), Skeleton::Animation(4.0f, {}));
    EXPECT_FLOAT_EQ(set.GetClipDuration(Id("long")), 4.0f);
}
} // namespace
} // namespace RenderTest

namespace RenderTest
{
namespace
{
// What a clip holds, its length and marks, as its file has it before its entry has loaded and as
// the loaded clip has it after; the loading threads decide neither.
std::string Describe(const Skeleton::Animation* clip)
{
    if (!clip)
        return "none";
    std::string text = std::to_string(clip->GetDuration());
    for (const Skeleton::Annotation& mark : clip->GetAnnotations())
        text += " " + mark.m_text + "@" + std::to_string(mark.m_fTime);
    return text;
}

TEST_F(AnimManagerTest, AClipsMarksComeFromItsFileBeforeItsEntryLoadsAndAreTheSameAfter)
{
    // Entered without a thread: nothing loads, the file answers.
    SkeletonAnimSet waiting("anims/pair");
    waiting.LoadAnimation("anims/pair_wave.anim", "wave");
    waiting.LoadAnimation("anims/pair_missing.anim", "missing");
    EXPECT_EQ(waiting.FindAnimation(Id("wave")), nullptr);
    const std::string fromFile = Describe(waiting.GetClip(Id("wave")));
    EXPECT_EQ(fromFile, std::to_string(1.0f) + " hit@" + std::to_string(0.5f));
    EXPECT_EQ(waiting.GetClip(Id("wave")), waiting.GetClip(Id("wave"))) << "read once and kept";
    EXPECT_EQ(waiting.GetClip(Id("missing")), nullptr);
    EXPECT_EQ(waiting.GetClip(Id("unknown")), nullptr);
    // Loaded over the threads, the set answers with the loaded clip, alike.
    Link link;
    SkeletonAnimSet* loaded = nullptr;
    Actor(link, loaded);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->FindAnimation(Id("wave")), nullptr);
    EXPECT_EQ(loaded->GetClip(Id("wave")), loaded->FindAnimation(Id("wave")));
    EXPECT_EQ(Describe(loaded->GetClip(Id("wave"))), fromFile);
}
} // namespace
} // namespace RenderTest
