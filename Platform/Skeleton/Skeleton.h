// Skeleton::Skeleton: the bones of one model: their names, their parents (-1 for a root, every
// parent before its children) and their reference pose in the parent's space.
#pragma once

#include <string>
#include <vector>

#include "Platform/Skeleton/Transform.h"

namespace Skeleton
{
struct Bone
{
    std::string m_name;
    int m_iParent = -1;
    Transform m_reference;
};

class Skeleton
{
public:
    Skeleton() = default;
    explicit Skeleton(std::vector<Bone> bones) : m_bones(std::move(bones)) {}

    int GetBoneCount() const { return static_cast<int>(m_bones.size()); }
    const Bone& GetBone(int index) const { return m_bones[static_cast<size_t>(index)]; }
    const std::vector<Bone>& GetBones() const { return m_bones; }
    // The first bone of that name, letter case ignored; -1 when there is none.
    int FindBone(const char* name) const;

private:
    std::vector<Bone> m_bones;
};
} // namespace Skeleton
