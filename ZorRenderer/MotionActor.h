// CMotionActor: the animated skeleton of one link, registered in the SkeletonAnimSet of its
// skeleton file: the animation controls playing on it and three pose buffers through which the
// sampled pose passes from the render thread's cull step (UpdatePose writes the buffer after
// the current one) to its readers (skinning, bone transforms), who lock the current one. It
// plays once every entry of its set is loaded; the manager's step advances its controls.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Mutex.h"
#include "Platform/Skeleton/AnimatedSkeleton.h"

namespace ZorRenderer
{
class Link;
class SkeletonAnimSet;

// An annotation of a clip: its text (kept by the clip) and its time in seconds.
struct AnimationAnnotation
{
    const char* m_szText = "";
    float m_fTime = 0.0f;
};

class CMotionActor
{
public:
    // More controls at once than this is reported at each step.
    static constexpr int kMaxControls = 20;
    static constexpr int kPoseBuffers = 3;
    static constexpr size_t kBoneNameLength = 63;

    struct PoseBuffer
    {
        Common::CMutex m_lock;
        std::unique_ptr<Skeleton::Pose> m_pPose;
        uint8_t m_uNumber = 0;
    };

    explicit CMotionActor(Link* link);
    // Lets go of link and set, deletes the animated skeleton and, each under its lock, the poses.
    virtual ~CMotionActor();
    CMotionActor(const CMotionActor&) = delete;
    CMotionActor& operator=(const CMotionActor&) = delete;

    // The kit's actor transforms: zero, identity and 1.
    virtual Common::Vector3 GetPosition() const { return {}; }
    virtual Common::Quaternion GetRotation() const { return Common::Quaternion::Identity(); }
    virtual float GetScale() const { return 1.0f; }
    // Places the link directly (in fixed point) and has its octree re-file it; "Null Link"
    // without one.
    virtual void SetTransform(const Common::Vector3& position, const Common::Quaternion& rotation);

    Link* GetLink() const { return m_pLink; }
    // False without a link, when already initialised, or while the set has no skeleton, no
    // entry or an entry not yet loaded. Else the animated skeleton and its three poses are
    // made (the reference pose sampled into buffer 0), the slot becomes the second half of the
    // link's instance handle, and true.
    bool Init(SkeletonAnimSet& set, int32_t slot);
    bool IsInitialised() const { return m_pAnimated != nullptr; }
    SkeletonAnimSet* GetSkeletonAnimSet() const { return m_pSet; }
    const Skeleton::AnimatedSkeleton* GetAnimatedSkeleton() const { return m_pAnimated.get(); }

    // A new control on the animation's binding, looping or played once, easing in over the
    // seconds (at once at 1.1920929e-7 or less), at the speed; the soft curves are
    // (0, 0.75, 1, 1) in and (1, 0.75, 0.25, 0) out. Null before Init, for an unknown id or
    // an entry without binding.
    Skeleton::AnimationControl* PlayAnimation(uint32_t id, bool loop, float easeInSeconds, float speed,
                                              bool startEasedIn, bool softCurves);
    // Takes the control off (nothing for null or before Init).
    void StopAnimation(Skeleton::AnimationControl* control);
    int GetControlCount() const { return m_pAnimated ? m_pAnimated->GetAnimationControlCount() : 0; }
    // The clip's duration in seconds; 0 before Init or without the clip.
    float GetAnimationDuration(uint32_t id) const;
    // The clip's frame count; 0 without the clip.
    uint32_t GetAnimationFrameCount(uint32_t id) const;
    // Appends the clip's annotations in its order (none before Init; "Pointer on animation is
    // NULL" without the clip).
    void GetAnnotations(uint32_t id, std::vector<AnimationAnnotation>& list) const;
    // The time of the first annotation of exactly that text; 0 when there is none.
    float GetAnnotationTime(uint32_t id, const char* text) const;

    // The names the skin update looks up again at every draw.
    void AddBoneNamesToUpdate(const std::vector<std::string>& names);
    // Each name is searched from the list's end and its hole filled with the last entry.
    void RemoveBoneNamesToUpdate(const std::vector<std::string>& names);
    bool IsBoneNameToUpdate(const char* name) const;
    const std::vector<std::string>& GetBoneNamesToUpdate() const { return m_bonesToUpdate; }

    // Advances on the raw frame time while the scaled one is exactly 0 (menu models, cut scenes).
    void SetRealTimeFallback(bool on) { m_bRealTimeFallback = on; }
    bool IsRealTimeFallback() const { return m_bRealTimeFallback; }
    // Advances every control by the frame (milliseconds); "Too much control on anim !" while
    // more than 20 play.
    void Step(float scaledMs, float rawMs);
    // Samples and blends the controls into the next buffer, which becomes the current one.
    void UpdatePose();
    // The current buffer, locked (its pose stable until UnlockPose); null before Init.
    PoseBuffer* LockCurrentPose();
    void UnlockPose(PoseBuffer* buffer);
    uint8_t GetCurrentBuffer() const { return m_uCurrent.load(); }

private:
    const SkeletonAnimSet* Entries() const { return m_pAnimated ? m_pSet : nullptr; }

    Link* m_pLink; // not owned
    std::unique_ptr<Skeleton::AnimatedSkeleton> m_pAnimated;
    SkeletonAnimSet* m_pSet = nullptr; // not owned
    PoseBuffer m_buffers[kPoseBuffers];
    std::atomic<uint8_t> m_uCurrent{0};
    std::vector<std::string> m_bonesToUpdate;
    bool m_bRealTimeFallback = false;
};
} // namespace ZorRenderer
