// Skeleton::AnimatedSkeleton: a skeleton with the animation controls playing on it. It holds
// each control it is given until the control is removed, steps them together and samples and
// blends them into a local pose.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Skeleton/AnimationControl.h"
#include "Platform/Skeleton/Pose.h"

namespace Skeleton
{
class AnimatedSkeleton
{
public:
    // The skeleton must outlive this.
    explicit AnimatedSkeleton(const Skeleton& skeleton) : m_pSkeleton(&skeleton) {}

    const Skeleton& GetSkeleton() const { return *m_pSkeleton; }
    // Holds the control and answers it; null is refused.
    AnimationControl* AddAnimationControl(std::unique_ptr<AnimationControl> control);
    // Lets the control go (destroying it); nothing for a control it does not hold.
    void RemoveAnimationControl(const AnimationControl* control);
    int GetAnimationControlCount() const { return static_cast<int>(m_controls.size()); }
    AnimationControl* GetAnimationControl(int i) const { return m_controls[static_cast<size_t>(i)].get(); }

    // Advances every control (local time, cycles and ease) by the seconds.
    void StepDeltaTime(float seconds);
    // Samples every control at its local time and blends them by weight into the pose's local
    // space (see SampleAndCombine).
    void SampleAndCombineAnimations(Pose& pose) const;

private:
    const Skeleton* m_pSkeleton;
    std::vector<std::unique_ptr<AnimationControl>> m_controls;
};

// Blends the controls into the local pose. A bone takes each bound track by its control's
// weight: translations sum linearly, rotations as a weighted quaternion sum (each aligned to the
// first) normalised; a total weight below 1 is made up by the reference pose, and a bone that no
// control moves keeps the reference pose.
void SampleAndCombine(const Skeleton& skeleton, const std::vector<const AnimationControl*>& controls,
                      std::vector<Transform>& local);
} // namespace Skeleton
