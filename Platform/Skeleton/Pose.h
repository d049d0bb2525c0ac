// Skeleton::Pose: one placement of a skeleton's bones, in local space (each bone in its
// parent's space) and in model space, which is worked out from the local pose bone by bone
// when asked for: each bone carries a flag that its model-space value is out of date.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Skeleton/Skeleton.h"

namespace Skeleton
{
class Pose
{
public:
    // The skeleton's reference pose; the skeleton must outlive the pose.
    explicit Pose(const Skeleton& skeleton);

    const Skeleton& GetSkeleton() const { return *m_pSkeleton; }
    int GetBoneCount() const { return static_cast<int>(m_local.size()); }
    const std::vector<Transform>& GetLocal() const { return m_local; }
    // The local pose to write: every model-space value goes out of date.
    std::vector<Transform>& AccessUnsyncedLocal();
    // One bone's model-space value, worked out (with its parents') when out of date.
    const Transform& GetBoneModelSpace(int bone);
    // The whole model-space pose, brought up to date.
    const std::vector<Transform>& AccessSyncedModel();
    bool IsModelOutOfDate(int bone) const { return m_outOfDate[static_cast<size_t>(bone)] != 0; }

private:
    const Skeleton* m_pSkeleton;
    std::vector<Transform> m_local;
    std::vector<Transform> m_model;
    std::vector<uint8_t> m_outOfDate;
};
} // namespace Skeleton
