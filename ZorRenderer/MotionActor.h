// CMotionActor: the animated skeleton of one link: the animation controls playing on it,
// registered in the SkeletonAnimSet of its skeleton file. It plays once every animation of the
// set is loaded; the animation manager's step advances its controls by the frame time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Skeleton/AnimationControl.h"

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

    explicit CMotionActor(Link* link);
    ~CMotionActor();
    CMotionActor(const CMotionActor&) = delete;
    CMotionActor& operator=(const CMotionActor&) = delete;

    Link* GetLink() const { return m_pLink; }
    void SetLink(Link* link) { m_pLink = link; }
    // Registers the actor in the set; true once every animation of the set is loaded, and
    // from then on the actor plays (a later call changes nothing).
    bool Init(SkeletonAnimSet& set);
    bool IsInitialised() const { return m_bInitialised; }
    SkeletonAnimSet* GetSkeletonAnimSet() const { return m_pSet; }
    // The set is going: the actor stops playing.
    void ForgetSkeletonAnimSet();

    // A new control on the animation, looping or played once, easing in over the seconds, at
    // the speed; the smooth curves are (0, 0.75, 1, 1) in and (1, 0.75, 0.25, 0) out. Null
    // before Init or for an animation the set has no clip of.
    Skeleton::AnimationControl* PlayAnimation(uint32_t id, bool loop, float easeInSeconds, float speed,
                                              bool startEasedIn, bool smoothCurves);
    // Takes the control off (nothing for null or a control of another actor).
    void StopAnimation(Skeleton::AnimationControl* control);
    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    // The clip's duration in seconds; 0 before Init or without the clip.
    float GetAnimationDuration(uint32_t id) const;
    // Appends the clip's annotations in its order (none before Init; "Pointer on animation is
    // NULL" without the clip).
    void GetAnnotations(uint32_t id, std::vector<AnimationAnnotation>& list) const;
    // The time of the first annotation of exactly that text; 0 when there is none.
    float GetAnnotationTime(uint32_t id, const char* text) const;

    // Advances on the raw frame time while the scaled one is exactly 0 (menu models, cut scenes).
    void SetRealTimeFallback(bool on) { m_bRealTimeFallback = on; }
    bool IsRealTimeFallback() const { return m_bRealTimeFallback; }
    // Advances every control by the frame (milliseconds).
    void Step(float scaledMs, float rawMs);

private:
    const Skeleton::Animation* FindClip(uint32_t id) const;

    Link* m_pLink;                     // not owned
    SkeletonAnimSet* m_pSet = nullptr; // not owned
    bool m_bInitialised = false;
    bool m_bRealTimeFallback = false;
    std::vector<std::unique_ptr<Skeleton::AnimationControl>> m_controls;
};
} // namespace ZorRenderer
