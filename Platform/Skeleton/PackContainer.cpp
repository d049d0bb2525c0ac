// Reading and writing the kit's pack files.
#include "Platform/Skeleton/PackContainer.h"

#include <cmath>
#include <cstring>

namespace Skeleton
{
namespace
{
// Turns a pack file into owned skeletons, clips and bindings, and turns them back into bytes.
// Loading reads the header, then copies one section at a time into a buffer, and a Cursor over
// that buffer feeds the reader for its kind, which checks sizes before it reads and appends the
// finished object to the container. Writing goes through Writer, which leaves each section's
// length at 0 until the body is done. Bindings hold plain pointers to the container's clips, so
// clips must be present before their bindings and must live as long as they do.
constexpr char kMagic[4] = {'V', 'S', 'K', 'P'};
// Seven 4-byte floats, 28 bytes. The size checks before Cursor::Transform7 rely on this matching
// what it reads.
constexpr size_t kTransformBytes = 7 * 4;

// Little-endian output.
class Writer
{
public:
    explicit Writer(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void F32(float v)
    {
        uint32_t bits;
        // Copies the bit pattern, so the value comes back exactly; a pointer cast would break the
        // aliasing rules.
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Bytes(const std::string& text) { m_bytes.insert(m_bytes.end(), text.begin(), text.end()); }
    void Transform7(const Transform& t)
    {
        F32(t.m_translation.x);
        F32(t.m_translation.y);
        F32(t.m_translation.z);
        F32(t.m_rotation.x);
        F32(t.m_rotation.y);
        F32(t.m_rotation.z);
        F32(t.m_rotation.w);
    }
    size_t Size() const { return m_bytes.size(); }
    // Fills in a u32 written earlier at offset.
    void Patch32(size_t offset, uint32_t v)
    {
        // Overwrites four bytes already in the buffer, lowest first as U32 writes them, so offset
        // + 4 must not pass Size().
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    std::vector<uint8_t>& m_bytes;
};
} // namespace

// Bounded little-endian input over one section's bytes.
class PackContainer::Cursor
{
public:
    explicit Cursor(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    size_t Left() const { return m_bytes.size() - m_uPosition; }
    // Takes 64 bits so that a size computed from file counts is compared whole, without being cut
    // down first.
    bool Has(uint64_t count) const { return count <= Left(); }
    // The reads do not check the bounds themselves: a caller must have asked Has for the bytes,
    // once for a whole group of fields if it likes.
    uint8_t U8() { return m_bytes[m_uPosition++]; }
    uint16_t U16()
    {
        // The low byte is read in a statement of its own, because the operands of | may be
        // evaluated in either order and each read moves the position.
        const uint16_t low = U8();
        return static_cast<uint16_t>(low | (U8() << 8));
    }
    uint32_t U32()
    {
        const uint32_t low = U16();
        return low | (static_cast<uint32_t>(U16()) << 16);
    }
    float F32()
    {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    std::string Text(size_t length)
    {
        std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_uPosition), length);
        m_uPosition += length;
        return text;
    }
    // Seven floats; false when one is not finite.
    bool Transform7(Transform& t)
    {
        float v[7];
        bool finite = true;
        for (float& f : v)
        {
            // All seven are read even after a bad one, so the position moves on by a full
            // transform either way.
            f = F32();
            finite = finite && std::isfinite(f);
        }
        t.m_translation = {v[0], v[1], v[2]};
        t.m_rotation = {v[3], v[4], v[5], v[6]};
        return finite;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_uPosition = 0;
};

namespace
{
// Always answers false, so a caller can set the reason and leave in one return statement.
bool Fail(std::string& error, const std::string& reason)
{
    error = "skeleton pack: " + reason;
    return false;
}

// Reads exactly length bytes in pieces, so a length the file cannot back allocates nothing.
bool ReadBytes(StreamReader& reader, uint32_t length, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    uint8_t piece[4096];
    while (bytes.size() < length)
    {
        const int part = static_cast<int>(std::min<size_t>(sizeof(piece), length - bytes.size()));
        // A short read ends the attempt, and LoadSections reports it as a section running past the
        // end of the file.
        if (reader.Read(piece, part) != part)
            return false;
        bytes.insert(bytes.end(), piece, piece + part);
    }
    return true;
}

uint32_t ReadU32(const uint8_t* b)
{
    // Each byte is widened before the shift; as a plain int, a high byte of 0x80 or more shifted
    // by 24 would not fit.
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
} // namespace

// The sections read before a failure are already in the container, so the second Clear is what
// keeps a refused pack from being left half loaded.
bool PackContainer::Load(StreamReader& source, std::string& error)
{
    Clear();
    BufferedStreamReader reader(source);
    if (LoadSections(reader, error))
        return true;
    Clear();
    return false;
}

bool PackContainer::LoadSections(StreamReader& reader, std::string& error)
{
    uint8_t header[8];
    if (reader.Read(header, 8) != 8)
        return Fail(error, "the file is shorter than its header");
    if (std::memcmp(header, kMagic, 4) != 0)
        return Fail(error, "wrong magic (not a skeleton pack)");
    const uint16_t version = static_cast<uint16_t>(header[4] | (header[5] << 8));
    if (version != kVersion)
        return Fail(error, "unsupported version " + std::to_string(version));
    const uint16_t sections = static_cast<uint16_t>(header[6] | (header[7] << 8));
    // One buffer serves all sections. Each Cursor refers to it only during its ReadSection call,
    // and names, texts and keys are copied out, so refilling it is harmless to the objects already
    // read.
    std::vector<uint8_t> body;
    for (uint16_t i = 0; i < sections; ++i)
    {
        uint8_t head[8];
        if (reader.Read(head, 8) != 8)
            return Fail(error, "section " + std::to_string(i) + " is missing");
        const uint32_t kind = ReadU32(head);
        const uint32_t length = ReadU32(head + 4);
        if (!ReadBytes(reader, length, body))
            return Fail(error, "section " + std::to_string(i) + " runs past the end of the file");
        if (!ReadSection(kind, body, error))
            return false;
    }
    uint8_t extra;
    // Asks for one byte more and expects none, so the section count has to account for the whole
    // file.
    if (reader.Read(&extra, 1) != 0)
        return Fail(error, "bytes follow the last section");
    return true;
}

// Picks the reader by kind. By the time the leftover bytes are checked the object has already been
// appended, so a false answer relies on Load to clear the container.
bool PackContainer::ReadSection(uint32_t kind, const std::vector<uint8_t>& body, std::string& error)
{
    Cursor cursor(body);
    bool read = false;
    if (kind == kSkeletonSection)
        read = ReadSkeleton(cursor, error);
    else if (kind == kAnimationSection)
        read = ReadAnimation(cursor, error);
    else if (kind == kBindingSection)
        read = ReadBinding(cursor, error);
    else
        return Fail(error, "unknown section kind " + std::to_string(kind));
    if (read && cursor.Left() != 0)
        return Fail(error, "a section is longer than its content");
    return read;
}

bool PackContainer::ReadSkeleton(Cursor& cursor, std::string& error)
{
    if (!cursor.Has(2))
        return Fail(error, "a skeleton runs past its section");
    const uint16_t count = cursor.U16();
    if (count > kMaxBones)
        return Fail(error, "a skeleton of " + std::to_string(count) + " bones (at most 255)");
    std::vector<Bone> bones(count);
    for (uint16_t i = 0; i < count; ++i)
    {
        if (!cursor.Has(1))
            return Fail(error, "a bone runs past its section");
        const uint8_t length = cursor.U8();
        if (length > kMaxBoneName)
            return Fail(error, "a bone name of " + std::to_string(length) + " bytes (at most 63)");
        // Covers the rest of the bone in one check: a 5-byte name needs 5 + 2 + 28 = 35 bytes.
        if (!cursor.Has(uint64_t(length) + 2 + kTransformBytes))
            return Fail(error, "a bone runs past its section");
        bones[i].m_name = cursor.Text(length);
        // The cast brings back the sign: a stored 0xFFFF becomes -1, a root.
        bones[i].m_iParent = static_cast<int16_t>(cursor.U16());
        // A parent must have a smaller index than its bone, so bone 0 can only be a root, the
        // hierarchy has no loops, and a single pass in order meets parents first.
        if (bones[i].m_iParent < -1 || bones[i].m_iParent >= static_cast<int>(i))
            return Fail(error, "bone " + std::to_string(i) + "'s parent " +
                                   std::to_string(bones[i].m_iParent) + " does not come before it");
        if (!cursor.Transform7(bones[i].m_reference))
            return Fail(error, "bone " + std::to_string(i) + " has a reference value that is not finite");
    }
    m_skeletons.push_back(std::make_unique<Skeleton>(std::move(bones)));
    return true;
}

bool PackContainer::ReadAnimation(Cursor& cursor, std::string& error)
{
    // Duration 4, frame count 4 and track count 2 make the 10 bytes.
    if (!cursor.Has(10))
        return Fail(error, "an animation runs past its section");
    const float duration = cursor.F32();
    const uint32_t frames = cursor.U32();
    const uint16_t tracks = cursor.U16();
    if (!std::isfinite(duration) || duration <= 0.0f)
        return Fail(error, "an animation's duration is not above 0");
    if (frames == 0)
        return Fail(error, "an animation of 0 frames");
    // The product is taken in 64 bits: a 32-bit count times a 16-bit count stays below 2^48, and
    // times 28 below 2^53, so neither step can wrap.
    const uint64_t keyCount = uint64_t(frames) * tracks;
    // Checked before the key array is allocated, so a huge frame count in a small section is
    // refused without asking for the memory. The extra 2 bytes are the annotation count read after
    // the keys.
    if (!cursor.Has(keyCount * kTransformBytes + 2))
        return Fail(error, "an animation's keys run past its section");
    std::vector<Transform> keys(static_cast<size_t>(keyCount));
    for (Transform& key : keys)
        if (!cursor.Transform7(key))
            return Fail(error, "an animation key is not finite");
    const uint16_t annotationCount = cursor.U16();
    std::vector<Annotation> annotations(annotationCount);
    for (Annotation& annotation : annotations)
    {
        // Track 2, time 4 and text length 1 make the 7 bytes; the text is checked on its own once
        // its length is known.
        if (!cursor.Has(7))
            return Fail(error, "an annotation runs past its section");
        annotation.m_uTrack = cursor.U16();
        annotation.m_fTime = cursor.F32();
        const uint8_t length = cursor.U8();
        if (!cursor.Has(length))
            return Fail(error, "an annotation runs past its section");
        annotation.m_text = cursor.Text(length);
        if (!std::isfinite(annotation.m_fTime))
            return Fail(error, "an annotation's time is not finite");
    }
    m_animations.push_back(
        std::make_unique<Animation>(duration, frames, tracks, std::move(keys), std::move(annotations)));
    return true;
}

bool PackContainer::ReadBinding(Cursor& cursor, std::string& error)
{
    if (!cursor.Has(4))
        return Fail(error, "a binding runs past its section");
    const uint16_t animation = cursor.U16();
    const uint16_t tracks = cursor.U16();
    if (!cursor.Has(uint64_t(tracks) * 2))
        return Fail(error, "a binding runs past its section");
    std::vector<uint16_t> bones(tracks);
    for (uint16_t& bone : bones)
        bone = cursor.U16();
    // The animation comes before its binding.
    if (animation >= m_animations.size())
        return Fail(error, "a binding names animation " + std::to_string(animation) +
                               ", which the pack does not hold before it");
    // The clip is held by a unique_ptr, so this pointer stays good when m_animations grows and its
    // elements move.
    const Animation* target = m_animations[animation].get();
    // One bone entry for each track is required, so the binding's list and the clip's tracks can
    // be walked with the same index.
    if (target->GetTrackCount() != tracks)
        return Fail(error, "a binding's track count differs from its animation's");
    m_bindings.push_back(std::make_unique<AnimationBinding>(target, std::move(bones)));
    return true;
}

// The reference stays valid while more skeletons are added, until Clear or the next Load. The bone
// and name limits are not checked here but in Write.
Skeleton& PackContainer::AddSkeleton(std::vector<Bone> bones)
{
    m_skeletons.push_back(std::make_unique<Skeleton>(std::move(bones)));
    return *m_skeletons.back();
}

Animation& PackContainer::AddAnimation(std::unique_ptr<Animation> animation)
{
    m_animations.push_back(std::move(animation));
    return *m_animations.back();
}

// The index counts clips in the order they were added, so the clip has to be added first. The
// track count is not compared here; Write refuses a binding whose count differs from its clip's.
AnimationBinding* PackContainer::AddBinding(size_t animation, std::vector<uint16_t> trackToBone)
{
    if (animation >= m_animations.size())
        return nullptr;
    m_bindings.push_back(
        std::make_unique<AnimationBinding>(m_animations[animation].get(), std::move(trackToBone)));
    return m_bindings.back().get();
}

void PackContainer::Clear()
{
    // Bindings go first because they point into the clips.
    m_bindings.clear();
    m_animations.clear();
    m_skeletons.clear();
}

// Compares addresses, not contents, so an equal clip held elsewhere gives -1.
int PackContainer::IndexOf(const Animation* animation) const
{
    for (size_t i = 0; i < m_animations.size(); ++i)
        if (m_animations[i].get() == animation)
            return static_cast<int>(i);
    return -1;
}

// Writes skeletons, then clips, then bindings, since ReadBinding accepts only clips already read.
// A failure partway leaves the sections written so far in bytes, so the caller must not use them
// when the answer is false.
bool PackContainer::Write(std::vector<uint8_t>& bytes, std::string& error) const
{
    bytes.clear();
    Writer out(bytes);
    const size_t sectionCount = m_skeletons.size() + m_animations.size() + m_bindings.size();
    // The count is stored in 16 bits. The same limit keeps every clip index written by a binding
    // within its own u16.
    if (sectionCount > 0xFFFF)
        return Fail(error, "too many sections");
    out.Bytes(std::string(kMagic, 4));
    out.U16(kVersion);
    out.U16(static_cast<uint16_t>(sectionCount));
    // Writes the section's kind and a length of 0 to be filled in later, and answers where the
    // body starts.
    auto open = [&out](uint32_t kind)
    {
        out.U32(kind);
        out.U32(0);
        return out.Size();
    };
    // The length field is the 4 bytes just before the body. In a pack whose first section is a
    // skeleton without bones, the body starts at 16 and ends at 18, so 2 is patched in at offset
    // 12.
    auto close = [&out](size_t start) { out.Patch32(start - 4, static_cast<uint32_t>(out.Size() - start)); };
    for (const auto& skeleton : m_skeletons)
    {
        if (skeleton->GetBoneCount() > kMaxBones)
            return Fail(error, "a skeleton of more than 255 bones");
        const size_t start = open(kSkeletonSection);
        out.U16(static_cast<uint16_t>(skeleton->GetBoneCount()));
        for (int i = 0; i < skeleton->GetBoneCount(); ++i)
        {
            const Bone& bone = skeleton->GetBone(i);
            if (bone.m_name.size() > kMaxBoneName)
                return Fail(error, "the bone name \"" + bone.m_name + "\" is longer than 63 bytes");
            out.U8(static_cast<uint8_t>(bone.m_name.size()));
            out.Bytes(bone.m_name);
            // A root's -1 is stored as 0xFFFF, which ReadSkeleton turns back.
            out.U16(static_cast<uint16_t>(static_cast<int16_t>(bone.m_iParent)));
            out.Transform7(bone.m_reference);
        }
        close(start);
    }
    for (const auto& animation : m_animations)
    {
        const size_t start = open(kAnimationSection);
        out.F32(animation->GetDuration());
        out.U32(animation->GetFrameCount());
        out.U16(animation->GetTrackCount());
        // Frame outside, track inside: the order in which GetKey lays out the array, so
        // ReadAnimation can fill it straight through.
        for (uint32_t frame = 0; frame < animation->GetFrameCount(); ++frame)
            for (uint16_t track = 0; track < animation->GetTrackCount(); ++track)
                out.Transform7(animation->GetKey(frame, track));
        const std::vector<Annotation>& annotations = animation->GetAnnotations();
        if (annotations.size() > 0xFFFF)
            return Fail(error, "too many annotations");
        out.U16(static_cast<uint16_t>(annotations.size()));
        for (const Annotation& annotation : annotations)
        {
            if (annotation.m_text.size() > 255)
                return Fail(error, "an annotation text longer than 255 bytes");
            out.U16(annotation.m_uTrack);
            out.F32(annotation.m_fTime);
            out.U8(static_cast<uint8_t>(annotation.m_text.size()));
            out.Bytes(annotation.m_text);
        }
        close(start);
    }
    for (const auto& binding : m_bindings)
    {
        const int index = IndexOf(binding->GetAnimation());
        const std::vector<uint16_t>& bones = binding->GetTrackToBone();
        // The index is tested first, so a binding whose clip is not in this container is refused
        // before the clip's track count is looked up.
        if (index < 0 || bones.size() != binding->GetAnimation()->GetTrackCount())
            return Fail(error, "a binding does not fit an animation of the pack");
        const size_t start = open(kBindingSection);
        out.U16(static_cast<uint16_t>(index));
        out.U16(static_cast<uint16_t>(bones.size()));
        for (uint16_t bone : bones)
            out.U16(bone);
        close(start);
    }
    return true;
}
} // namespace Skeleton
