// A link's animated skeleton: its controls, their clips, its step and its pose buffers.
#include "ZorRenderer/MotionActor.h"

#include <algorithm>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Math/FixedVector3.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace ZorRenderer
{
using Lock = Common::MT::CScopeLock<Common::CMutex>;

CMotionActor::CMotionActor(Link* link) : m_pLink(link)
{
    for (int i = 0; i < kPoseBuffers; ++i)
        m_buffers[i].m_uNumber = uint8_t(i);
}

CMotionActor::~CMotionActor()
{
    m_pLink = nullptr;
    m_pSet = nullptr;
    m_pAnimated.reset();
    for (PoseBuffer& buffer : m_buffers)
    {
        // Waits for a reader that still holds this buffer through LockCurrentPose before its pose
        // is freed.
        Lock lock(buffer.m_lock);
        buffer.m_pPose.reset();
    }
}

bool CMotionActor::Init(SkeletonAnimSet& set, int32_t slot)
{
    // Nothing is changed unless there is a link and a loaded set with a skeleton. A second call
    // after a successful one also returns false, because m_pAnimated is already there.
    if (!m_pLink || m_pAnimated || !set.GetSkeleton() || !set.IsLoaded())
        return false;
    m_pSet = &set;
    const Skeleton::Skeleton& skeleton = *set.GetSkeleton();
    m_pAnimated = std::make_unique<Skeleton::AnimatedSkeleton>(skeleton);
    for (PoseBuffer& buffer : m_buffers)
        buffer.m_pPose = std::make_unique<Skeleton::Pose>(skeleton);
    {
        // Fills the first buffer at once, so LockCurrentPose has a complete pose to give out
        // before the first UpdatePose.
        Lock lock(m_buffers[0].m_lock);
        m_pAnimated->SampleAndCombineAnimations(*m_buffers[0].m_pPose);
        m_uCurrent = 0;
    }
    // Only the slot changes; the owner part of the link's handle is written back as it was.
    m_pLink->SetInstanceHandle(m_pLink->GetInstanceHandle().owner, slot);
    return true;
}

Skeleton::AnimationControl* CMotionActor::PlayAnimation(uint32_t id, bool loop, float easeInSeconds,
                                                        float speed, bool startEasedIn, bool softCurves)
{
    const Skeleton::AnimationBinding* binding = Entries() ? m_pSet->FindBinding(id) : nullptr;
    if (!binding)
        return nullptr;
    // The last argument is 0 for a looping clip and 1 for one played once.
    auto control = std::make_unique<Skeleton::AnimationControl>(binding, startEasedIn, loop ? 0u : 1u);
    control->SetPlaybackSpeed(speed);
    if (softCurves)
    {
        control->SetEaseInCurve(0.0f, 0.75f, 1.0f, 1.0f);
        control->SetEaseOutCurve(1.0f, 0.75f, 0.25f, 0.0f);
    }
    control->EaseIn(easeInSeconds);
    // The animated skeleton takes ownership. The returned pointer is borrowed: pass it to
    // StopAnimation, never delete it.
    return m_pAnimated->AddAnimationControl(std::move(control));
}

void CMotionActor::StopAnimation(Skeleton::AnimationControl* control)
{
    if (control && m_pAnimated)
        m_pAnimated->RemoveAnimationControl(control);
}

float CMotionActor::GetAnimationDuration(uint32_t id) const
{
    const Skeleton::Animation* clip = Entries() ? m_pSet->FindAnimation(id) : nullptr;
    return clip ? clip->GetDuration() : 0.0f;
}

uint32_t CMotionActor::GetAnimationFrameCount(uint32_t id) const
{
    const Skeleton::Animation* clip = Entries() ? m_pSet->FindAnimation(id) : nullptr;
    return clip ? clip->GetFrameCount() : 0u;
}

void CMotionActor::GetAnnotations(uint32_t id, std::vector<AnimationAnnotation>& list) const
{
    if (!Entries())
        return;
    const Skeleton::Animation* clip = m_pSet->FindAnimation(id);
    if (!clip)
    {
        ENGINE_ASSERT(false, "Pointer on animation is NULL");
        return;
    }
    // The entries point into the clip's own strings, so they must not be used after the clip is
    // gone. Whatever the list held before is kept.
    for (const Skeleton::Annotation& annotation : clip->GetAnnotations())
        list.push_back({annotation.m_text.c_str(), annotation.m_fTime});
}

float CMotionActor::GetAnnotationTime(uint32_t id, const char* text) const
{
    if (!Entries() || !text)
        return 0.0f;
    const Skeleton::Animation* clip = m_pSet->FindAnimation(id);
    if (!clip)
    {
        ENGINE_ASSERT(false, "Pointer on animation is NULL");
        return 0.0f;
    }
    for (const Skeleton::Annotation& annotation : clip->GetAnnotations())
        if (annotation.m_text == text)
            return annotation.m_fTime;
    // A text that is not found gives 0, the same as an annotation placed at time 0; callers cannot
    // tell the two apart.
    return 0.0f;
}

void CMotionActor::AddBoneNamesToUpdate(const std::vector<std::string>& names)
{
    // Names are cut to kBoneNameLength and added without a check for duplicates.
    for (const std::string& name : names)
        m_bonesToUpdate.push_back(name.substr(0, kBoneNameLength));
}

void CMotionActor::RemoveBoneNamesToUpdate(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        const std::string key = name.substr(0, kBoneNameLength);
        // Removes one occurrence per given name, searching from the back, so a name added twice
        // has to be removed twice. The gap is filled with the last entry, which means the order of
        // the list is not kept.
        for (size_t i = m_bonesToUpdate.size(); i-- > 0;)
            if (m_bonesToUpdate[i] == key)
            {
                m_bonesToUpdate[i] = m_bonesToUpdate.back();
                m_bonesToUpdate.pop_back();
                break;
            }
    }
}

bool CMotionActor::IsBoneNameToUpdate(const char* name) const
{
    return name && std::find(m_bonesToUpdate.begin(), m_bonesToUpdate.end(), name) != m_bonesToUpdate.end();
}

void CMotionActor::SetTransform(const Common::Vector3& position, const Common::Quaternion& rotation)
{
    if (!m_pLink)
    {
        ENGINE_ASSERT(false, "Null Link");
        return;
    }
    // The scale is applied while the position is still in floats, before the conversion to fixed
    // point.
    const Common::Vector3 scaled = position * GetScale();
    const Common::FixedVector3 fixed{Common::FixedVector3::FromWorld(scaled.x),
                                     Common::FixedVector3::FromWorld(scaled.y),
                                     Common::FixedVector3::FromWorld(scaled.z)};
    m_pLink->SetPosition(fixed);
    m_pLink->SetRotation(rotation);
}

void CMotionActor::Step(float scaledMs, float rawMs)
{
    if (!m_pAnimated)
    {
        ENGINE_ASSERT(false, "Motion actor need to be init before step");
        return;
    }
    float seconds = scaledMs * 0.001f;
    // The fallback applies only at exactly 0: scaledMs 0 with rawMs 16 steps by 0.016 s, while a
    // slowed but running clock keeps its scaled time.
    if (m_bRealTimeFallback && seconds == 0.0f)
        seconds = rawMs * 0.001f;
    m_pAnimated->StepDeltaTime(seconds);
    // Only a report; the surplus controls stay and keep playing.
    if (GetControlCount() > kMaxControls)
        ENGINE_ASSERT(false, "Too much control on anim !");
}

void CMotionActor::UpdatePose()
{
    if (!m_pAnimated)
        return;
    // Samples into the buffer after the current one, wrapping to 0 after the last, so a reader of
    // the current pose is not disturbed.
    const uint8_t next = uint8_t((m_uCurrent.load() + 1) % kPoseBuffers);
    // Blocks while a reader still holds this buffer from an earlier round.
    Lock lock(m_buffers[next].m_lock);
    m_pAnimated->SampleAndCombineAnimations(*m_buffers[next].m_pPose);
    // Published only once the pose is complete, and still under the lock, so a reader that picks
    // this index never sees a half-written pose.
    m_uCurrent = next;
}

CMotionActor::PoseBuffer* CMotionActor::LockCurrentPose()
{
    if (!m_pAnimated)
        return nullptr;
    // UpdatePose may move on between this load and the lock. The buffer then holds a complete pose
    // all the same, though perhaps not the newest.
    PoseBuffer& buffer = m_buffers[m_uCurrent.load()];
    buffer.m_lock.Lock();
    // Returned locked: the caller must hand it to UnlockPose, or UpdatePose will block when it
    // comes round to this buffer.
    return &buffer;
}

void CMotionActor::UnlockPose(PoseBuffer* buffer)
{
    // Null is accepted, so the result of LockCurrentPose can be passed on unchecked.
    if (buffer)
        buffer->m_lock.Unlock();
}
} // namespace ZorRenderer
