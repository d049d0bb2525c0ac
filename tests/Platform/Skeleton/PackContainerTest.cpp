// Skeleton packs: their bytes field by field, a pack read back as written, and every kind of
// damaged pack refused whole with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/Skeleton/PackContainer.h"

using Skeleton::PackContainer;

namespace
{
// Little-endian bytes as a pack holds them.
struct SBytes
{
    std::vector<uint8_t> data;
    // Each writer appends and returns the same object, so a pack reads as one chain in the order
    // of its fields.
    SBytes& U8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    // The low byte goes first, so 0x1234 becomes 34 12. U32 keeps that order by writing its low
    // half first.
    SBytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    SBytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    SBytes& F32(float v)
    {
        // Copies the bit pattern rather than converting the value: 1.0f is 0x3F800000 and is
        // written as 00 00 80 3F.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    // Writes neither a length nor a terminator; where the format has a length, the caller writes
    // it first with U8.
    SBytes& Text(const char* text)
    {
        data.insert(data.end(), text, text + std::strlen(text));
        return *this;
    }
    // A transform is seven floats, 28 bytes: the translation, then the rotation with w last, which
    // is 1 for no rotation.
    SBytes& Identity7() { return F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(1); }
    // The size counts the body alone, without the 8 bytes of kind and size before it.
    SBytes& Section(uint32_t kind, const SBytes& body)
    {
        U32(kind).U32(uint32_t(body.data.size()));
        data.insert(data.end(), body.data.begin(), body.data.end());
        return *this;
    }
};

// The section count is passed in and not derived from what is appended later, so a test can
// promise more sections than it delivers.
SBytes Header(uint16_t sections, uint16_t version = 1)
{
    SBytes bytes;
    bytes.Text("VSKP").U16(version).U16(sections);
    return bytes;
}

// The bone count comes first, then for each bone its name length, name, parent and transform. The
// root's parent 0xFFFF stands for the -1 it has in memory. These bytes must match the skeleton in
// BuildSample.
SBytes TwoBones()
{
    SBytes body;
    body.U16(2).U8(4).Text("root").U16(0xFFFF).Identity7().U8(3).Text("arm").U16(0).F32(0).F32(0).F32(10);
    body.F32(0).F32(0).F32(0).F32(1);
    return body;
}

// Holds the duration, 2 frames, 1 track and a key per frame, then one annotation at 0.5. Passing 4
// as the length claims one byte more than "hit" has, and the section ends there. The default of 3
// must match the clip in BuildSample.
SBytes TwoFrameClip(uint16_t annotationLength = 3)
{
    SBytes body;
    body.F32(1.0f).U32(2).U16(1).Identity7().F32(5).F32(0).F32(0).F32(0).F32(0).F32(0).F32(1);
    body.U16(1).U16(0).F32(0.5f).U8(uint8_t(annotationLength)).Text("hit");
    return body;
}

bool Load(const std::vector<uint8_t>& bytes, PackContainer& pack, std::string& error)
{
    // The reader lives only for this call, so the pack cannot lean on it afterwards.
    Skeleton::MemoryStreamReader reader(bytes.data(), bytes.size());
    return pack.Load(reader, error);
}

// The in-memory twin of TwoBones and TwoFrameClip, plus a binding; a change to one side must be
// made on the other. AddBinding names its animation by index, here the one added just before it.
PackContainer& BuildSample(PackContainer& pack)
{
    pack.AddSkeleton({{"root", -1, {}}, {"arm", 0, {{0, 0, 10}, {}}}});
    std::vector<Skeleton::Transform> keys = {{}, {{5, 0, 0}, {}}};
    pack.AddAnimation(std::make_unique<Skeleton::Animation>(
        1.0f, 2, 1, keys, std::vector<Skeleton::Annotation>{{0, 0.5f, "hit"}}));
    pack.AddBinding(0, {1});
    return pack;
}

TEST(PackContainerTest, APackIsWrittenFieldByFieldAndReadBackAsWritten)
{
    PackContainer built;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BuildSample(built).Write(bytes, error)) << error;
    SBytes binding;
    // Animation 0, one track, and that track drives bone 1.
    binding.U16(0).U16(1).U16(1);
    const SBytes expected = Header(3)
                                .Section(PackContainer::kSkeletonSection, TwoBones())
                                .Section(PackContainer::kAnimationSection, TwoFrameClip())
                                .Section(PackContainer::kBindingSection, binding);
    EXPECT_EQ(bytes, expected.data);

    PackContainer read;
    ASSERT_TRUE(Load(bytes, read, error)) << error;
    ASSERT_EQ(read.GetSkeletons().size(), 1u);
    const Skeleton::Skeleton& skeleton = *read.GetSkeletons()[0];
    ASSERT_EQ(skeleton.GetBoneCount(), 2);
    EXPECT_EQ(skeleton.GetBone(1).m_name, "arm");
    EXPECT_EQ(skeleton.GetBone(0).m_iParent, -1);
    EXPECT_EQ(skeleton.GetBone(1).m_iParent, 0);
    EXPECT_EQ(skeleton.GetBone(1).m_reference.m_translation.z, 10.0f);
    // The lookup ignores letter case, and a name that is not there gives -1.
    EXPECT_EQ(skeleton.FindBone("ARM"), 1);
    EXPECT_EQ(skeleton.FindBone("leg"), -1);
    ASSERT_EQ(read.GetAnimations().size(), 1u);
    const Skeleton::Animation& clip = *read.GetAnimations()[0];
    EXPECT_EQ(clip.GetDuration(), 1.0f);
    EXPECT_EQ(clip.GetFrameCount(), 2u);
    EXPECT_EQ(clip.GetKey(1, 0).m_translation.x, 5.0f);
    ASSERT_EQ(clip.GetAnnotations().size(), 1u);
    EXPECT_EQ(clip.GetAnnotations()[0].m_text, "hit");
    EXPECT_EQ(clip.GetAnnotations()[0].m_fTime, 0.5f);
    ASSERT_EQ(read.GetBindings().size(), 1u);
    // The file holds an index; after loading, the binding points at the pack's own animation.
    EXPECT_EQ(read.GetBindings()[0]->GetAnimation(), &clip);
    EXPECT_EQ(read.GetBindings()[0]->GetTrackToBone(), std::vector<uint16_t>{1});
}

TEST(PackContainerTest, ADamagedPackIsRefusedWholeWithItsReason)
{
    SBytes manyBones;
    // Each bone's parent is the one before it, and for bone 0 the cast turns -1 into 0xFFFF. The
    // chain is valid, so the count of 256 is the only thing wrong.
    manyBones.U16(256);
    for (int i = 0; i < 256; ++i)
        manyBones.U8(1).Text("b").U16(uint16_t(i - 1)).Identity7();
    SBytes lateParent;
    lateParent.U16(2).U8(1).Text("a").U16(1).Identity7().U8(1).Text("b").U16(0xFFFF).Identity7();
    SBytes noFrames;
    noFrames.F32(1.0f).U32(0).U16(0).U16(0);
    SBytes nanKey;
    nanKey.F32(1.0f).U32(1).U16(1).F32(std::numeric_limits<float>::quiet_NaN()).F32(0).F32(0);
    nanKey.F32(0).F32(0).F32(0).F32(1).U16(0);
    // The extra byte is added before Section measures the body, so the section's size is true but
    // its content ends one byte early.
    SBytes longBody = TwoBones();
    longBody.U8(0);
    SBytes badBinding;
    // Asks for animation 3 in a pack that has none.
    badBinding.U16(3).U16(0);
    SBytes magic;
    magic.Text("VSKQ").U16(1).U16(0);
    struct SCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each reason is a fragment that the error must contain. Some cases promise more than they
    // hold: Header(2) is followed by a single section, so section 1, counting from 0, is missing,
    // and U32(1).U32(100) announces a 100-byte body that never comes.
    const SCase cases[] = {
        {"wrong magic", magic.data, "wrong magic"},
        {"version 2", Header(0, 2).data, "unsupported version 2"},
        {"256 bones", Header(1).Section(1, manyBones).data, "256 bones (at most 255)"},
        {"a parent after its child", Header(1).Section(1, lateParent).data,
         "bone 0's parent 1 does not come before it"},
        {"0 frames", Header(1).Section(2, noFrames).data, "0 frames"},
        {"an annotation past its section", Header(1).Section(2, TwoFrameClip(4)).data,
         "annotation runs past its section"},
        {"a NaN key", Header(1).Section(2, nanKey).data, "key is not finite"},
        {"a section longer than its body", Header(1).Section(1, longBody).data, "longer than its content"},
        {"a binding of a missing animation", Header(1).Section(3, badBinding).data, "does not hold"},
        {"an unknown section", Header(1).Section(9, SBytes()).data, "unknown section kind 9"},
        {"a missing section", Header(2).Section(1, TwoBones()).data, "section 1 is missing"},
        {"a section past the end", Header(1).U32(1).U32(100).data, "past the end of the file"},
        {"bytes after the sections", Header(0).U8(0).data, "bytes follow the last section"},
        {"a short header", SBytes().Text("VSK").data, "shorter than its header"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackContainer pack;
        // The pack is filled first so that the emptiness check below means something: a failed
        // Load must also drop what the pack held before.
        BuildSample(pack);
        std::string error;
        EXPECT_FALSE(Load(c.bytes, pack, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(error.rfind("skeleton pack: ", 0), 0u) << error;
        EXPECT_TRUE(pack.GetSkeletons().empty() && pack.GetAnimations().empty() &&
                    pack.GetBindings().empty());
    }
}

TEST(PackContainerTest, APackLargerThanTheReadersBufferReadsWhole)
{
    PackContainer built;
    std::vector<Skeleton::Bone> bones;
    // Uses the largest allowed count, 255 bones. Name, parent and translation all follow from the
    // index, so a byte lost or repeated on the way would show in the last bone.
    for (int i = 0; i < 255; ++i)
        bones.push_back({"bone_" + std::to_string(i), i - 1, {{float(i), 0, 0}, {}}});
    built.AddSkeleton(bones);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(built.Write(bytes, error));
    // The bones alone take 9835 bytes: 31 fixed bytes for each of the 255, plus 1930 characters of
    // names. Shorter names or fewer bones could drop the pack below the two buffers' worth this
    // test needs.
    ASSERT_GT(bytes.size(), 4096u * 2);
    PackContainer read;
    ASSERT_TRUE(Load(bytes, read, error)) << error;
    EXPECT_EQ(read.GetSkeletons()[0]->GetBone(254).m_name, "bone_254");
    EXPECT_EQ(read.GetSkeletons()[0]->GetBone(254).m_reference.m_translation.x, 254.0f);
}
} // namespace
