// Bone: one bone of a skinned model as the renderer sees it: its inverse bind transform, its
// slot in the skin constant and, once looked up by name, the index of the animated skeleton's
// bone that moves it. SkinBoneWriter: where a hierarchy's skin entries go while a node draws.
#pragma once

#include <cstdint>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Serialization/Serializer.h"

namespace Anim
{
// The kit's scene node.
class IGraphicNode
{
public:
    virtual ~IGraphicNode() = default;
};
} // namespace Anim

namespace ZorRenderer
{
// One skin entry of "SKINBONEQUAT": rotation x y z w, translation x y z and a fourth float.
constexpr uint32_t kSkinEntryBytes = 32;

struct alignas(16) SkinBoneWriter
{
    // The drawn node's inverse transform.
    Common::Quaternion m_inverseRotation;
    float m_afInverseTranslation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Into the node's constant block while it draws, else null; entries it holds.
    unsigned char* m_pOutput = nullptr;
    uint32_t m_uCapacity = 0;
    uint32_t m_uWritten = 0;
    // False: each bone writes at its hierarchy index; true: one after the other.
    bool m_bSequential = false;
};

class alignas(16) Bone : public Anim::IGraphicNode
{
public:
    static constexpr uint8_t kUnset = 255;

    // Reports "Bone should be aligned 16: use macro MEM_NEW" when not on a 16-byte boundary.
    Bone();
    ~Bone() override = default;

    // The inverse bind transform as one rotation-and-translation record, then the
    // translation's fourth value.
    void Serialize(Serializer serializer);

    // Stores the entry W o P o B for the pose (rotation, translation) of the animated bone:
    // B the inverse bind transform, W the writer's inverse node transform. In sequential mode
    // at the writer's count, else at the hierarchy index; an entry at or past the writer's
    // capacity is not written.
    void WriteSkinTransform(const Common::Quaternion& rotation, const Common::Vector3& translation,
                            SkinBoneWriter* writer) const;

    uint8_t m_uAnimatedIndex = kUnset;
    Common::Quaternion m_inverseBindRotation;
    float m_afInverseBindTranslation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t m_uHierarchyIndex = kUnset;
};

// The bone record a particle system embeds.
class BoneWithName : public Bone
{
public:
    ~BoneWithName() override = default;
};
} // namespace ZorRenderer
