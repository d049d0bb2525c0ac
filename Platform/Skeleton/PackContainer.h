// Skeleton::PackContainer: the skeletons, clips and bindings of one pack file, the kit's own
// format, little-endian, field by field:
//   "VSKP", u16 version (1), u16 section count; each section: u32 kind (1 skeleton,
//   2 animation, 3 binding), u32 byte length, then its body:
//   skeleton:  u16 bones (<= 255); each: u8 name length (<= 63), name bytes, i16 parent (-1 for
//              a root, else an earlier bone), 7 f32 reference (translation x y z, rotation x y z w)
//   animation: f32 duration (> 0), u32 frames (>= 1), u16 tracks, frames x tracks x 7 f32 keys
//              (frame after frame), u16 annotations; each: u16 track, f32 time, u8 length, text
//   binding:   u16 animation (its index among the pack's animations, which come before it),
//              u16 tracks (the animation's), u16 bone for each track
// Every count and length is checked against its section and every float for finiteness; a
// pack that fails any check is refused whole with a clear error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Skeleton/Animation.h"
#include "Platform/Skeleton/Skeleton.h"
#include "Platform/Skeleton/StreamReader.h"

namespace Skeleton
{
class PackContainer
{
public:
    static constexpr uint16_t kVersion = 1;
    static constexpr uint32_t kSkeletonSection = 1;
    static constexpr uint32_t kAnimationSection = 2;
    static constexpr uint32_t kBindingSection = 3;
    static constexpr int kMaxBones = 255;
    static constexpr size_t kMaxBoneName = 63;

    PackContainer() = default;
    PackContainer(const PackContainer&) = delete;
    PackContainer& operator=(const PackContainer&) = delete;

    // Reads a whole pack through a buffered reader of 4096 bytes over the reader, replacing
    // what the container held; false with the reason in error (the container then empty).
    bool Load(StreamReader& reader, std::string& error);
    // The pack's bytes; false with the reason when something cannot be stored in the format.
    bool Write(std::vector<uint8_t>& bytes, std::string& error) const;

    const std::vector<std::unique_ptr<Skeleton>>& GetSkeletons() const { return m_skeletons; }
    const std::vector<std::unique_ptr<Animation>>& GetAnimations() const { return m_animations; }
    const std::vector<std::unique_ptr<AnimationBinding>>& GetBindings() const { return m_bindings; }

    // Building a pack (the skeleton tool, tests).
    Skeleton& AddSkeleton(std::vector<Bone> bones);
    Animation& AddAnimation(std::unique_ptr<Animation> animation);
    // Binds the pack's animation of that index; null when there is none.
    AnimationBinding* AddBinding(size_t animation, std::vector<uint16_t> trackToBone);
    void Clear();

private:
    class Cursor;
    bool LoadSections(StreamReader& reader, std::string& error);
    bool ReadSection(uint32_t kind, const std::vector<uint8_t>& body, std::string& error);
    bool ReadSkeleton(Cursor& cursor, std::string& error);
    bool ReadAnimation(Cursor& cursor, std::string& error);
    bool ReadBinding(Cursor& cursor, std::string& error);
    int IndexOf(const Animation* animation) const;

    std::vector<std::unique_ptr<Skeleton>> m_skeletons;
    std::vector<std::unique_ptr<Animation>> m_animations;
    std::vector<std::unique_ptr<AnimationBinding>> m_bindings;
};
} // namespace Skeleton
