// A link's animated skeleton: its controls, their clips and their step.
#include "ZorRenderer/MotionActor.h"

#include <algorithm>
#include <cstring>

#include "Common/Assert.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace ZorRenderer
{
CMotionActor::CMotionActor(Link* link) : m_pLink(link) {}

CMotionActor::~CMotionActor()
{
    if (m_pSet)
        m_pSet->RemoveActor(this);
}

bool CMotionActor::Init(SkeletonAnimSet& set)
{
    if (m_pSet != &set)
    {
        if (m_pSet)
            m_pSet->RemoveActor(this);
        m_pSet = &set;
        m_bInitialised = false;
        set.AddActor(this);
    }
    if (!m_bInitialised && m_pLink && set.IsLoaded())
        m_bInitialised = true;
    return m_bInitialised;
}

void CMotionActor::ForgetSkeletonAnimSet()
{
    m_pSet = nullptr;
    m_bInitialised = false;
    m_controls.clear();
}

const Skeleton::Animation* CMotionActor::FindClip(uint32_t id) const
{
    return m_bInitialised && m_pSet ? m_pSet->FindAnimation(id) : nullptr;
}

Skeleton::AnimationControl* CMotionActor::PlayAnimation(uint32_t id, bool loop, float easeInSeconds,
                                                        float speed, bool startEasedIn, bool smoothCurves)
{
    const Skeleton::Animation* clip = FindClip(id);
    if (!clip)
        return nullptr;
    auto control = std::make_unique<Skeleton::AnimationControl>(clip, startEasedIn, loop ? 0u : 1u);
    control->SetPlaybackSpeed(speed);
    if (smoothCurves)
    {
        control->SetEaseInCurve(0.0f, 0.75f, 1.0f, 1.0f);
        control->SetEaseOutCurve(1.0f, 0.75f, 0.25f, 0.0f);
    }
    control->EaseIn(easeInSeconds);
    m_controls.push_back(std::move(control));
    return m_controls.back().get();
}

void CMotionActor::StopAnimation(Skeleton::AnimationControl* control)
{
    const auto found = std::find_if(m_controls.begin(), m_controls.end(),
                                    [control](const auto& held) { return held.get() == control; });
    if (control && found != m_controls.end())
        m_controls.erase(found);
}

float CMotionActor::GetAnimationDuration(uint32_t id) const
{
    const Skeleton::Animation* clip = FindClip(id);
    return clip ? clip->GetDuration() : 0.0f;
}

void CMotionActor::GetAnnotations(uint32_t id, std::vector<AnimationAnnotation>& list) const
{
    if (!m_bInitialised)
        return;
    const Skeleton::Animation* clip = FindClip(id);
    if (!clip)
    {
        Common::ShowAssert("Pointer on animation is NULL");
        return;
    }
    for (const Skeleton::Annotation& annotation : clip->GetAnnotations())
        list.push_back({annotation.m_text.c_str(), annotation.m_fTime});
}

float CMotionActor::GetAnnotationTime(uint32_t id, const char* text) const
{
    const Skeleton::Animation* clip = FindClip(id);
    if (!clip || !text)
        return 0.0f;
    for (const Skeleton::Annotation& annotation : clip->GetAnnotations())
        if (annotation.m_text == text)
            return annotation.m_fTime;
    return 0.0f;
}

void CMotionActor::Step(float scaledMs, float rawMs)
{
    if (!m_bInitialised)
    {
        Common::ShowAssert("Motion actor need to be init before step");
        return;
    }
    float seconds = scaledMs * 0.001f;
    if (m_bRealTimeFallback && seconds == 0.0f)
        seconds = rawMs * 0.001f;
    for (const auto& control : m_controls)
        control->Step(seconds);
    if (GetControlCount() > kMaxControls)
        Common::ShowAssert("Too much control on anim !");
}
} // namespace ZorRenderer
