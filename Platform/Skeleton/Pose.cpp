// Local and model-space poses.
#include "Platform/Skeleton/Pose.h"

namespace Skeleton
{
// Derives model-space placements lazily: write access marks every bone stale, and a query
// recomputes a stale bone from its parent's value, then caches it. The skeleton is kept by
// pointer, supplying parent indices on later queries.
Pose::Pose(const Skeleton& skeleton)
    : m_pSkeleton(&skeleton), m_model(static_cast<size_t>(skeleton.GetBoneCount())),
      m_outOfDate(static_cast<size_t>(skeleton.GetBoneCount()), 1)
{
    m_local.reserve(m_model.size());
    for (const Bone& bone : skeleton.GetBones())
        m_local.push_back(bone.m_reference);
}

std::vector<Transform>& Pose::AccessUnsyncedLocal()
{
    // Marked when the reference is handed out, not when it is written through, so fetch it again
    // before writing after a model-space query.
    m_outOfDate.assign(m_outOfDate.size(), 1);
    return m_local;
}

const Transform& Pose::GetBoneModelSpace(int bone)
{
    const size_t index = static_cast<size_t>(bone);
    if (!m_outOfDate[index])
        return m_model[index];
    // Parents come before their children: the chain up ends at a root.
    const int parent = m_pSkeleton->GetBone(bone).m_iParent;
    // For a chain 0, 1, 2 with all stale, asking for 2 recurses to 0, then fills 0, 1 and 2.
    m_model[index] = parent < 0 ? m_local[index] : Compose(GetBoneModelSpace(parent), m_local[index]);
    m_outOfDate[index] = 0;
    return m_model[index];
}

const std::vector<Transform>& Pose::AccessSyncedModel()
{
    for (int bone = 0; bone < GetBoneCount(); ++bone)
        GetBoneModelSpace(bone);
    return m_model;
}
} // namespace Skeleton
