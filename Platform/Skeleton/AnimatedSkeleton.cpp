// Controls on a skeleton, their step and their blend into a pose.
#include "Platform/Skeleton/AnimatedSkeleton.h"

#include <algorithm>
#include <cmath>

namespace Skeleton
{
namespace
{
// Blends the animations playing on a skeleton into one local transform per bone. Each control with
// a positive weight is sampled at its local time, and its tracks are added to the accumulators of
// the bones they are bound to. Once all controls are in, each accumulator is turned into a
// transform, with the bone's reference filling whatever weight is short of 1. The skeleton class
// owns the controls and steps them; the free function only reads them, so it also works on a list
// from elsewhere.
struct SBlend
{
    float weight = 0.0f;
    Common::Vector3 translation;
    Common::Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f};
    Common::Quaternion first;

    void Add(const Transform& transform, float w)
    {
        if (weight == 0.0f)
            first = transform.m_rotation;
        // q and -q are the same rotation, so each one is aligned to the first added; with opposite
        // signs they would cancel out in the sum.
        const Common::Quaternion q = AlignedTo(transform.m_rotation, first);
        translation = translation + transform.m_translation * w;
        rotation = {rotation.x + q.x * w, rotation.y + q.y * w, rotation.z + q.z * w, rotation.w + q.w * w};
        weight += w;
    }

    Transform Result(const Transform& reference)
    {
        if (weight <= 0.0f)
            return reference;
        // A single control at 0.25 gets 0.75 of the reference mixed in. This changes the
        // accumulator, so Result is meant to be called once, after the last Add.
        if (weight < 1.0f)
            Add(reference, 1.0f - weight);
        Transform result;
        // Weights above 1 in total are scaled down: 1 and 3 count as 0.25 and 0.75.
        result.m_translation = translation * (1.0f / weight);
        const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y +
                                       rotation.z * rotation.z + rotation.w * rotation.w);
        // A weighted sum of unit quaternions is usually shorter than 1, so it is normalized; a sum
        // of length 0 has no direction and takes the reference rotation.
        result.m_rotation = length > 0.0f ? Common::Quaternion{rotation.x / length, rotation.y / length,
                                                               rotation.z / length, rotation.w / length}
                                          : reference.m_rotation;
        return result;
    }
};
} // namespace

AnimationControl* AnimatedSkeleton::AddAnimationControl(std::unique_ptr<AnimationControl> control)
{
    if (!control)
        return nullptr;
    m_controls.push_back(std::move(control));
    return m_controls.back().get();
}

void AnimatedSkeleton::RemoveAnimationControl(const AnimationControl* control)
{
    const auto found = std::find_if(m_controls.begin(), m_controls.end(),
                                    [control](const auto& held) { return held.get() == control; });
    // Erasing destroys the control, so pointers handed out by AddAnimationControl for it are
    // invalid afterwards.
    if (control && found != m_controls.end())
        m_controls.erase(found);
}

void AnimatedSkeleton::StepDeltaTime(float seconds)
{
    for (const auto& control : m_controls)
        control->Step(seconds);
}

void AnimatedSkeleton::SampleAndCombineAnimations(Pose& pose) const
{
    std::vector<const AnimationControl*> controls;
    controls.reserve(m_controls.size());
    for (const auto& control : m_controls)
        controls.push_back(control.get());
    SampleAndCombine(*m_pSkeleton, controls, pose.AccessUnsyncedLocal());
}

void SampleAndCombine(const Skeleton& skeleton, const std::vector<const AnimationControl*>& controls,
                      std::vector<Transform>& local)
{
    const size_t boneCount = static_cast<size_t>(skeleton.GetBoneCount());
    std::vector<SBlend> blends(boneCount);
    std::vector<Transform> tracks;
    for (const AnimationControl* control : controls)
    {
        const Animation* animation = control->GetAnimation();
        const float weight = control->GetWeight();
        // Written as a negated test so that a NaN weight is skipped too.
        if (!animation || !(weight > 0.0f))
            continue;
        animation->SampleTracks(control->GetLocalTime(), tracks);
        const std::vector<uint16_t>& bones = control->GetBinding()->GetTrackToBone();
        const size_t count = std::min(tracks.size(), bones.size());
        for (size_t track = 0; track < count; ++track)
            if (bones[track] < boneCount)
                blends[bones[track]].Add(tracks[track], weight);
    }
    // Every bone is written, so with no active control the result is the reference pose.
    local.resize(boneCount);
    for (size_t bone = 0; bone < boneCount; ++bone)
        local[bone] = blends[bone].Result(skeleton.GetBone(static_cast<int>(bone)).m_reference);
}
} // namespace Skeleton
