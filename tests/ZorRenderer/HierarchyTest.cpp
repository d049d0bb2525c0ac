// The skeleton hierarchy of a skinned model: its skin constant, its names and overrides, its
// stored form, skin entries with and without an animation manager, and its three visitors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/AddBoneNamesToUpdateVisitor.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/ResetBoneIndexVisitor.h"
#include "ZorRenderer/SetBoneNamesOverridedVisitor.h"
#include "tests/ZorRenderer/RenderTestSupport.h"

namespace RenderTest
{
namespace
{
using namespace ZorRenderer;

// Sets only the three translation components; the rotation and the fourth component keep the
// defaults of Bone.
Bone Placed(float x, float y, float z)
{
    Bone bone;
    bone.m_afInverseBindTranslation[0] = x;
    bone.m_afInverseBindTranslation[1] = y;
    bone.m_afInverseBindTranslation[2] = z;
    return bone;
}

// A node's constant block of entries entries, with a guard band of 32 bytes behind it.
struct SSkinBlock
{
    // The buffer has one entry more than the layout, filled with 0xAB like the rest, while size
    // leaves that entry out. With two entries, size is 64 and the guard is bytes 64 to 95.
    explicit SSkinBlock(uint32_t entries)
        : element(InputElementDesc::Make(Hierarchy::kSkinConstant, Hierarchy::kSkinFormat, entries)),
          layout(
              InputLayoutTree::GetInstance().CreateLayout(&element, 1, InputLayout::kStrideUnknown, false)),
          bytes(size_t(entries + 1) * kSkinEntryBytes, 0xAB), size(entries * kSkinEntryBytes)
    {
    }
    // The layout goes back, so that its chunk goes with it whatever runs after.
    ~SSkinBlock() { InputLayoutTree::GetInstance().FreeLayout(layout); }
    // A copy would free the same layout a second time in its destructor.
    SSkinBlock(const SSkinBlock&) = delete;
    SSkinBlock& operator=(const SSkinBlock&) = delete;
    // Entry i as eight floats.
    std::vector<float> Entry(uint32_t i) const
    {
        // Copied out with memcpy, since the block is a plain byte buffer and not an array of
        // floats.
        std::vector<float> values(8);
        std::memcpy(values.data(), bytes.data() + size_t(i) * kSkinEntryBytes, kSkinEntryBytes);
        return values;
    }
    bool GuardIntact() const
    {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != 0xAB)
                return false;
        return true;
    }
    // Must stay declared before layout: members are initialised in declaration order, and the
    // layout is created from this element.
    InputElementDesc element;
    InputLayout* layout;
    std::vector<unsigned char> bytes;
    uint32_t size;
};

struct SVertexLayout
{
    // The second semantic is what the tests vary: with BLENDINDICES the node counts as skinned,
    // with TEXCOORD it does not.
    explicit SVertexLayout(const char* semantic)
        : elements{InputElementDesc::Make("POSITION", 116), InputElementDesc::Make(semantic, 116)},
          layout(InputLayoutTree::GetInstance().CreateLayout(elements, 2, InputLayout::kStrideUnknown, false))
    {
    }
    ~SVertexLayout() { InputLayoutTree::GetInstance().FreeLayout(layout); }
    SVertexLayout(const SVertexLayout&) = delete;
    SVertexLayout& operator=(const SVertexLayout&) = delete;
    // Must stay declared before layout, which is created from this array.
    InputElementDesc elements[2];
    InputLayout* layout;
};

// The record only points into the block and the vertex layout, so both must outlive it. Its
// constantSize excludes the guard entry, which makes any write past the stated size visible in
// GuardIntact.
SkinDrawRecord Record(SSkinBlock& block, const SVertexLayout& vertex)
{
    SkinDrawRecord record;
    record.constants = block.bytes.data();
    record.constantLayout = block.layout;
    record.constantSize = block.size;
    record.vertexLayout = vertex.layout;
    return record;
}

// A rotation quaternion in x, y, z, w order, then the translation and a last component of zero.
const std::vector<float> kIdentity = {0, 0, 0, 1, 0, 0, 0, 0};

TEST(HierarchyTest, TheSkinConstantHoldsOneEntryABone)
{
    Hierarchy hierarchy;
    std::vector<InputElementDesc> declared;
    // Called once without bones and once with two. Each call appends one element to the list, so
    // the two quantities can be compared side by side.
    hierarchy.DeclareConstants(declared);
    hierarchy.SetBones({"root", "arm"}, {Bone(), Bone()});
    hierarchy.DeclareConstants(declared);
    ASSERT_EQ(declared.size(), 2u);
    // An element's stored record is 44 bytes and begins with its zero-terminated name.
    uint8_t bytes[44];
    declared[0].ToBytes(bytes);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes), "SKINBONEQUAT");
    EXPECT_EQ(declared[0].format, 20000);
    EXPECT_EQ(declared[0].Quantity, 0u); // no bones: no entries
    EXPECT_EQ(declared[1].Quantity, 2u);
    EXPECT_EQ(hierarchy.GetClassId(), Common::MakeClassId("ZorRenderer::Hierarchy"));
    EXPECT_FALSE(hierarchy.IsRenderable());
    EXPECT_FALSE(hierarchy.IsAnimated());
}

TEST(HierarchyTest, NamesOverridesAndTheirLookup)
{
    Hierarchy hierarchy;
    hierarchy.SetBones({"root", "arm"}, {Bone(), Bone()});
    EXPECT_STREQ(hierarchy.GetBoneName(1), "arm");
    // An index one past the last bone gives null for the name, and likewise for the lookup name
    // below.
    EXPECT_EQ(hierarchy.GetBoneName(2), nullptr);
    EXPECT_STREQ(hierarchy.GetBoneLookupName(1), "arm");
    // A list of another count changes nothing.
    hierarchy.SetOverrideBoneNames({"only"});
    EXPECT_FALSE(hierarchy.HasOverrideNames());
    EXPECT_STREQ(hierarchy.GetBoneLookupName(0), "root");
    SetBoneNamesOverridedVisitor visitor({"hand", ""});
    EXPECT_TRUE(hierarchy.Accept(visitor));
    EXPECT_STREQ(hierarchy.GetBoneLookupName(0), "hand");
    // An empty override still counts as an override: the lookup gives "" and does not fall back to
    // "arm".
    EXPECT_STREQ(hierarchy.GetBoneLookupName(1), "");
    EXPECT_STREQ(hierarchy.GetBoneName(0), "root");
    EXPECT_EQ(hierarchy.GetBoneLookupName(2), nullptr);
    // Any value other than kUnset would do; it shows that the visitor really resets the index.
    hierarchy.GetBone(0).m_uAnimatedIndex = 4;
    ResetBoneIndexVisitor reset;
    EXPECT_TRUE(hierarchy.Accept(reset));
    EXPECT_EQ(hierarchy.GetBone(0).m_uAnimatedIndex, Bone::kUnset);
}

TEST(HierarchyTest, WithoutAManagerASkinnedNodeGetsIdentityEntriesForTheBonesThatFit)
{
    Hierarchy hierarchy;
    hierarchy.SetBones({"a", "b", "c"}, {Bone(), Bone(), Bone()});
    // Room for two entries against three bones: the third bone must be dropped, not written into
    // the guard.
    SSkinBlock two(2);
    const SVertexLayout skinned("BLENDINDICES");
    EXPECT_TRUE(hierarchy.Apply(Record(two, skinned), 1));
    EXPECT_EQ(two.Entry(0), kIdentity);
    EXPECT_EQ(two.Entry(1), kIdentity);
    EXPECT_TRUE(two.GuardIntact());
    // The writer lets go of the output once Apply returns, so no pointer into the node's constants
    // outlives the call.
    EXPECT_EQ(hierarchy.GetWriter().m_pOutput, nullptr);
    // Another selector, or a node that is not skinned: nothing written.
    SSkinBlock untouched(3);
    EXPECT_TRUE(hierarchy.Apply(Record(untouched, skinned), 0));
    const SVertexLayout plain("TEXCOORD");
    EXPECT_TRUE(hierarchy.Apply(Record(untouched, plain), 1));
    // The whole buffer is compared, guard included, because neither call may have written a byte.
    EXPECT_EQ(untouched.bytes, std::vector<unsigned char>(untouched.bytes.size(), 0xAB));
}

TEST(HierarchyTest, ASkinEntryIsTheNodeInverseAfterThePoseAfterTheInverseBind)
{
    Bone bone = Placed(0, 0, -10);
    // The hierarchy index picks the entry, so the result lands in entry 1, 32 bytes into the
    // block.
    bone.m_uHierarchyIndex = 1;
    SSkinBlock block(2);
    SkinBoneWriter writer;
    writer.m_pOutput = block.bytes.data();
    writer.m_uCapacity = 2;
    writer.m_afInverseTranslation[0] = -1.0f;
    // A quarter turn about z, then the bind's translation down z.
    const Common::Quaternion quarter(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    // Traced by hand: the inverse bind moves the origin to (0, 0, -10), the turn about z leaves
    // that point where it is, the pose adds (2, 0, 10) for (2, 0, 0), and the writer's inverse
    // translation takes 1 from x, leaving (1, 0, 0). The only rotation set is the quarter turn, so
    // it comes through unchanged.
    bone.WriteSkinTransform(quarter, {2, 0, 10}, &writer);
    const std::vector<float> entry = block.Entry(1);
    EXPECT_FLOAT_EQ(entry[2], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(entry[3], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(entry[4], 1.0f); // 2 - 1
    EXPECT_NEAR(entry[5], 0.0f, 1e-6f);
    EXPECT_NEAR(entry[6], 0.0f, 1e-6f); // 10 - 10
    EXPECT_EQ(entry[7], 0.0f);
    // At or past the capacity nothing is written; without a writer or index it is reported.
    Common::CAssertCapture asserts;
    // Index 2 equals the capacity, the first value out of range. Its entry would begin at byte 64,
    // exactly where the guard lies.
    bone.m_uHierarchyIndex = 2;
    bone.WriteSkinTransform(quarter, {}, &writer);
    EXPECT_TRUE(block.GuardIntact());
    bone.WriteSkinTransform(quarter, {}, nullptr);
    bone.m_uHierarchyIndex = Bone::kUnset;
    bone.WriteSkinTransform(quarter, {}, &writer);
    // The exact list also shows that the write past the capacity was dropped without a report;
    // only the null writer and the unset index give messages, in that order.
    EXPECT_EQ(asserts.Messages(),
              (std::vector<std::string>{"Hierarchy has not been set", "Bone Index has not been set"}));
    EXPECT_TRUE(block.GuardIntact());
}

class HierarchyThreadTest : public RenderThreadFixture
{
protected:
    // Serialises into memory, then turns the same stream round to copy out what was written.
    template <typename Root> std::vector<uint8_t> Write(Root& root)
    {
        IOSTreamMemory stream;
        stream.OpenWrite(nullptr);
        SerializationManager manager;
        EXPECT_TRUE(manager.SerializeRoot(root, &stream));
        stream.SwitchToReading();
        std::vector<uint8_t> bytes(size_t(stream.GetSize()));
        // An empty vector may have a null data pointer, so nothing is read into it.
        if (!bytes.empty())
            stream.Read(bytes.data(), uint32_t(bytes.size()));
        return bytes;
    }
    // The bytes are taken by value, so the stream works on a copy and the caller's bytes can be
    // used again.
    template <typename Root> bool Read(Root& root, std::vector<uint8_t> bytes)
    {
        IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
        SerializationManager manager;
        return manager.SerializeRoot(root, &stream);
    }
};

TEST_F(HierarchyThreadTest, AHierarchyIsReadBackAsWrittenWithTheThreadsManager)
{
    CAnimManager manager;
    // Set before the read, because a hierarchy picks up its animation manager from the render
    // thread while it is being read, as the check on GetAnimManager shows.
    m_thread->SetAnimManager(&manager);
    Hierarchy written;
    written.SetBones({"root", "arm"}, {Placed(1, 2, 3), Placed(0, 0, -10)});
    written.GetBone(1).m_inverseBindRotation = Common::Quaternion(0, 0, 1, 0);
    written.GetKeyMap().Set(7, -5);
    const std::vector<uint8_t> bytes = Write(written);
    Hierarchy read;
    ASSERT_TRUE(Read(read, bytes));
    ASSERT_EQ(read.GetBoneCount(), 2);
    EXPECT_STREQ(read.GetBoneName(0), "root");
    EXPECT_STREQ(read.GetBoneName(1), "arm");
    EXPECT_EQ(read.GetBone(0).m_afInverseBindTranslation[2], 3.0f);
    // Placed never set this fourth component; it is 1 by the time the bone has been read back.
    EXPECT_EQ(read.GetBone(1).m_afInverseBindTranslation[3], 1.0f);
    EXPECT_EQ(read.GetBone(1).m_inverseBindRotation, Common::Quaternion(0, 0, 1, 0));
    // The second bone has index 1, its position in the list, while the animated index comes back
    // unset.
    EXPECT_EQ(read.GetBone(1).m_uHierarchyIndex, 1);
    EXPECT_EQ(read.GetBone(1).m_uAnimatedIndex, Bone::kUnset);
    ASSERT_EQ(read.GetKeyMap().Count(), 1);
    EXPECT_EQ(read.GetKeyMap().Elements()[0].value, -5);
    // A key map makes the entries sequential, and the hierarchy renderable.
    EXPECT_TRUE(read.GetWriter().m_bSequential);
    EXPECT_TRUE(read.IsRenderable());
    EXPECT_EQ(read.GetAnimManager(), &manager);
    // A names block that holds fewer names than bones is refused.
    Hierarchy shortNames;
    shortNames.SetBones({"root", "arm"}, {Bone(), Bone()});
    std::vector<uint8_t> damaged = Write(shortNames);
    const auto arm = std::search(damaged.begin(), damaged.end(), std::begin("arm"), std::end("arm"));
    ASSERT_NE(arm, damaged.end());
    arm[3] = 'x'; // the last name loses its end
    Hierarchy refused;
    EXPECT_FALSE(Read(refused, damaged));
    // A refused read must leave no half-filled skeleton behind.
    EXPECT_EQ(refused.GetBoneCount(), 0);
    // The manager is local to this test while the thread belongs to the fixture, so the thread has
    // to drop its pointer before the manager goes.
    m_thread->SetAnimManager(nullptr);
}

TEST(AddBoneNamesToUpdateVisitorTest, TheActorLearnsLookupAndOwnNamesAndOnlyATakenLockIsReleased)
{
    Hierarchy hierarchy;
    hierarchy.SetBones({"root", "arm"}, {Bone(), Bone()});
    Link link;
    CMotionActor actor(&link);
    // No link and no manager: no lock taken, none released.
    AddBoneNamesToUpdateVisitor noLink(nullptr, &actor);
    EXPECT_TRUE(hierarchy.Accept(noLink));
    // Without overrides the lookup names are the bones' own names, and each is added just once.
    EXPECT_EQ(actor.GetBoneNamesToUpdate(), (std::vector<std::string>{"root", "arm"}));
    CAnimManager manager;
    hierarchy.SetAnimManager(&manager);
    hierarchy.SetOverrideBoneNames({"hand", "finger"});
    AddBoneNamesToUpdateVisitor withLink(&link, &actor);
    EXPECT_TRUE(hierarchy.Accept(withLink));
    // With overrides the visitor adds the lookup names first and then the own names. The list is
    // appended to and keeps duplicates, so "root" and "arm" now stand in it twice.
    EXPECT_EQ(actor.GetBoneNamesToUpdate(),
              (std::vector<std::string>{"root", "arm", "hand", "finger", "root", "arm"}));
    // The manager's lock was given back: another thread can take it.
    bool taken = false;
    // The lock is tried from a second thread, because a lock that lets its owner in again would
    // hide one that was still held. The join also orders the write to taken before the read of it
    // below.
    std::thread other(
        [&]
        {
            manager.GetLock().Lock();
            taken = true;
            manager.GetLock().Unlock();
        });
    other.join();
    EXPECT_TRUE(taken);
    // Each name given removes one occurrence, and for a duplicate it is the later one: of the two
    // "root" entries the first stays at the front.
    actor.RemoveBoneNamesToUpdate({"root", "finger"});
    EXPECT_EQ(actor.GetBoneNamesToUpdate(), (std::vector<std::string>{"root", "arm", "hand", "arm"}));
    EXPECT_TRUE(actor.IsBoneNameToUpdate("hand"));
    EXPECT_FALSE(actor.IsBoneNameToUpdate("finger"));
}
} // namespace
} // namespace RenderTest
