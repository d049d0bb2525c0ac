// A bone's stored form and its skin entry.
#include "ZorRenderer/Bone.h"

#include <cstring>

#include "Common/Assert.h"
#include "Platform/Skeleton/Transform.h"

namespace ZorRenderer
{
// Reads a bone's inverse bind transform from its stored form and combines it with an animated pose
// into one entry of the skin constant. WriteSkinTransform needs the hierarchy index set and a
// writer whose output points into a block. In sequential mode the writer's count is shared by the
// bones written through it, so the order of calls decides which slot each one gets.
Bone::Bone()
{
    if (reinterpret_cast<uintptr_t>(this) % 16 != 0)
        ENGINE_ASSERT(false, "Bone should be aligned 16: use macro MEM_NEW");
}

void Bone::Serialize(Serializer serializer)
{
    serializer.SerializeVec4(&m_inverseBindRotation);
    serializer.SerializeVec3(m_afInverseBindTranslation);
    serializer.SerializeFloat(&m_afInverseBindTranslation[3]);
}

void Bone::WriteSkinTransform(const Common::Quaternion& rotation, const Common::Vector3& translation,
                              SkinBoneWriter* writer) const
{
    if (m_uHierarchyIndex == kUnset)
        ENGINE_ASSERT(false, "Bone Index has not been set");
    if (!writer)
    {
        ENGINE_ASSERT(false, "Hierarchy has not been set");
        return;
    }
    const Skeleton::Transform pose{translation, rotation};
    const Skeleton::Transform bind{
        {m_afInverseBindTranslation[0], m_afInverseBindTranslation[1], m_afInverseBindTranslation[2]},
        m_inverseBindRotation};
    const Skeleton::Transform node{{writer->m_afInverseTranslation[0], writer->m_afInverseTranslation[1],
                                    writer->m_afInverseTranslation[2]},
                                   writer->m_inverseRotation};
    const Skeleton::Transform entry = Skeleton::Compose(node, Skeleton::Compose(pose, bind));
    // The count moves on before the output and capacity checks, so a dropped entry still uses a
    // number: with a capacity of 2, the third bone gets slot 2, is not written and leaves the
    // count at 3.
    const uint32_t slot = writer->m_bSequential ? writer->m_uWritten++ : m_uHierarchyIndex;
    if (!writer->m_pOutput)
    {
        ENGINE_ASSERT(false, "Could not find corresponding buffer for the bone");
        return;
    }
    // Past the constant's entries nothing is written.
    if (slot >= writer->m_uCapacity)
        return;
    const float values[8] = {
        entry.m_rotation.x,    entry.m_rotation.y,    entry.m_rotation.z,    entry.m_rotation.w,
        entry.m_translation.x, entry.m_translation.y, entry.m_translation.z, 0.0f};
    // Slot 3 starts at byte 96.
    std::memcpy(writer->m_pOutput + size_t(slot) * kSkinEntryBytes, values, kSkinEntryBytes);
}
} // namespace ZorRenderer
