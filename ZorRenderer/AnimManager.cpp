// The animation manager: its sets, their actors, the frame step, poses, skins and bone transforms.
#include "ZorRenderer/AnimManager.h"

#include <cstring>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace ZorRenderer
{
using Lock = Common::MT::CScopeLock<Common::CMutex>;

namespace
{
// Keeps one animation set per file name, made on first request and found by the name's key under a
// single lock. A new set starts its load at once; Step later notices the finished load, marks the
// set's ready query done and then steps its actors. Links reach their actors through a handle of
// set key and slot, which pose sampling, the skin update and the bone lookups resolve through
// GetMotionActor. Public methods call one another while holding the lock, so it has to allow
// re-entry by its own thread.
constexpr uint32_t kNoKey = 0xFFFFFFFFu;

bool IsHandleSet(const InstanceHandle& handle)
{
    // One half left at -1 is enough to make the handle unset; GetMotionActor then returns before
    // it takes the lock.
    return handle.owner != kNoKey && handle.index != -1;
}
} // namespace

CAnimManager::~CAnimManager()
{
    if (m_sets.Count() == 0)
        return;
    LogMessage(LOG_POS, "Warning: Anim Manager was not release");
    ReleaseAll();
}

CAnimManager& CAnimManager::GetInstance()
{
    // A function-local static is built once even when threads race for the first call, and is
    // destroyed at program exit, where the destructor frees the sets still held.
    static CAnimManager s_manager;
    return s_manager;
}

uint32_t CAnimManager::KeyOf(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}

SkeletonAnimSet* CAnimManager::MakeSet(RenderThread* thread, const char* fileName, uint32_t key)
{
    auto* set = new SkeletonAnimSet(fileName);
    // Without a thread no query is set here; Step takes an empty load query to mean that there is
    // nothing to wait for.
    if (thread)
    {
        // The skeleton file is the set's first entry; its id is the set's key.
        spQuery load;
        set->LoadAnimation(fileName, fileName, thread, &load);
        set->GetLoadQuery() = load;
        set->GetReadyQuery() = QueryBase::Create(__FILE__, __LINE__);
        // Stays queued until Step sees the load done or DestroySet closes it.
        set->GetReadyQuery()->SetStatus(QueryBase::STATUS_QUEUED);
    }
    // Stored before the load has finished, so a second request for the same file gets this set
    // instead of starting another load.
    m_sets.Set(key, set);
    return set;
}

SkeletonAnimSet* CAnimManager::GetSkeletonAnimSet(RenderThread* thread, const char* fileName,
                                                  spQuery* outQuery)
{
    // Covers both the search and the creation, so two threads asking for the same new file cannot
    // each make a set.
    Lock lock(m_lock);
    const uint32_t key = KeyOf(fileName);
    SkeletonAnimSet* const* found = m_sets.Find(key);
    SkeletonAnimSet* set = found ? *found : MakeSet(thread, fileName, key);
    if (outQuery)
        *outQuery = set->GetReadyQuery();
    return set;
}

SkeletonAnimSet* CAnimManager::RetrieveSkeletonAnimSet(RenderThread* thread, const char* fileName, Link* link,
                                                       CMotionActor* actor, spQuery* outQuery)
{
    Lock lock(m_lock);
    // Comes before the checks on actor and link, so a caller that fails them still gets the set
    // and its query; only the registration is left out.
    SkeletonAnimSet* set = GetSkeletonAnimSet(thread, fileName, outQuery);
    if (!actor || !link)
        return set;
    if (actor->GetLink() != link)
    {
        ENGINE_ASSERT(false, "Link differ from MotionActor Link");
        return set;
    }
    set->AddActor(actor);
    SetLinkInstanceKey(*link, set->GetKey());
    return set;
}

SkeletonAnimSet* CAnimManager::FindSkeletonAnimSet(uint32_t key)
{
    Lock lock(m_lock);
    SkeletonAnimSet* const* found = m_sets.Find(key);
    return found ? *found : nullptr;
}

CMotionActor* CAnimManager::GetMotionActor(const InstanceHandle& handle)
{
    if (!IsHandleSet(handle))
        return nullptr;
    Lock lock(m_lock);
    SkeletonAnimSet* const* found = m_sets.Find(handle.owner);
    return found ? (*found)->GetActor(handle.index) : nullptr;
}

void CAnimManager::RemoveMotionActor(const InstanceHandle& handle)
{
    Lock lock(m_lock);
    SkeletonAnimSet* const* found = m_sets.Find(handle.owner);
    if (!found)
    {
        ENGINE_ASSERT(false, "No Mograph Actor, RetrieveMogrpahActor has been called ?");
        return;
    }
    CMotionActor* actor = (*found)->GetActor(handle.index);
    if (!actor)
    {
        ENGINE_ASSERT(false, "No motion Actor : a link has an old reference ?");
        return;
    }
    (*found)->EmptySlot(handle.index);
    // The slot has been emptied by now, so the set keeps no pointer to the destroyed actor.
    delete actor;
}

void CAnimManager::Step(float scaledMs, float rawMs)
{
    Lock lock(m_lock);
    for (auto& entry : m_sets)
    {
        SkeletonAnimSet& set = *entry.value;
        spQuery& load = set.GetLoadQuery();
        // Only the done status ends the wait; with another status the set is not stepped and is
        // looked at again in the next frame.
        if (load && load->GetStatus() == QueryBase::STATUS_DONE)
        {
            if (set.GetReadyQuery())
                set.GetReadyQuery()->SetStatus(QueryBase::STATUS_DONE);
            // Dropping the query lets the test below pass in this same call, so the actors take
            // their first step in the frame that finds the load finished.
            load = spQuery();
        }
        if (!load)
            set.StepActors(scaledMs, rawMs);
    }
}

void CAnimManager::UpdateLinkPose(Link&, const InstanceHandle& handle)
{
    Lock lock(m_lock);
    if (CMotionActor* actor = GetMotionActor(handle))
        actor->UpdatePose();
}

void CAnimManager::UpdateSkinBones(const InstanceHandle& handle, Hierarchy& hierarchy, SkinBoneWriter& writer)
{
    Lock lock(m_lock);
    CMotionActor* actor = GetMotionActor(handle);
    // The buffer stays locked for the whole walk over the bones, and each path past the null check
    // ends at UnlockPose.
    CMotionActor::PoseBuffer* buffer = actor ? actor->LockCurrentPose() : nullptr;
    if (!buffer)
        return;
    Skeleton::Pose& pose = *buffer->m_pPose;
    const Skeleton::Skeleton& skeleton = pose.GetSkeleton();
    for (int i = 0; i < hierarchy.GetBoneCount(); ++i)
    {
        Bone& bone = hierarchy.GetBone(i);
        for (const char* candidate : {hierarchy.GetBoneLookupName(i), hierarchy.GetBoneName(i)})
        {
            // A name is searched while the bone has no index yet, or when the actor lists that
            // name for renewal; otherwise the index found earlier is used without comparing
            // strings.
            if (!candidate ||
                (bone.m_uAnimatedIndex != Bone::kUnset && !actor->IsBoneNameToUpdate(candidate)))
                continue;
            int match = -1;
            for (int b = 0; b < skeleton.GetBoneCount() && match < 0; ++b)
                if (skeleton.GetBone(b).m_name == candidate)
                    match = b;
            // An unmatched lookup name leads on to the bone's own name; when neither matches, the
            // bone keeps the index it had.
            if (match < 0)
                continue;
            if (match >= pose.GetBoneCount())
                ENGINE_ASSERT(false, "wrong index");
            // The index is one byte and 255 means unset, so 254 is the last match that can be
            // stored; 255 and above leave the bone unset.
            bone.m_uAnimatedIndex = match < Bone::kUnset ? uint8_t(match) : Bone::kUnset;
            break;
        }
        if (bone.m_uAnimatedIndex < pose.GetBoneCount())
        {
            const Skeleton::Transform& model = pose.GetBoneModelSpace(bone.m_uAnimatedIndex);
            bone.WriteSkinTransform(model.m_rotation, model.m_translation, &writer);
        }
    }
    actor->UnlockPose(buffer);
}

bool CAnimManager::GetBoneTransform(const InstanceHandle& handle, const char* name, int16_t& cache,
                                    Common::Vector3& position, Common::Quaternion& rotation)
{
    CMotionActor* actor = GetMotionActor(handle);
    if (!actor || !actor->IsInitialised())
        return false;
    // Reached only with an initialised actor, so an earlier failure leaves the cache negative and
    // the name is tried again. The index is stored plus one: bone 4 becomes 5, and a result of -1
    // becomes 0, which ends later calls at once.
    if (cache < 0)
        cache = int16_t(actor->GetAnimatedSkeleton()->GetSkeleton().FindBone(name) + 1);
    if (cache == 0)
        return false;
    CMotionActor::PoseBuffer* buffer = actor->LockCurrentPose();
    if (!buffer)
        return false;
    // The index comes from the skeleton but is used on the pose, so it is checked against the
    // pose's own count: a cache of 5 needs at least 5 bones there.
    const bool inside = cache - 1 < buffer->m_pPose->GetBoneCount();
    if (inside)
    {
        const Skeleton::Transform& model = buffer->m_pPose->GetBoneModelSpace(cache - 1);
        position = model.m_translation;
        rotation = model.m_rotation;
    }
    actor->UnlockPose(buffer);
    return inside;
}

bool CAnimManager::GetBoneWorldTransform(const InstanceHandle& handle, const char* name, const Bone* bone,
                                         int16_t& cache, Common::Vector3& position,
                                         Common::Quaternion& rotation)
{
    if (!bone)
    {
        ENGINE_ASSERT(false, "you must give a non null bone");
        return false;
    }
    // Locals take the first result, so the caller's position and rotation stay untouched when the
    // lookup fails.
    Common::Vector3 found;
    Common::Quaternion turned;
    if (!GetBoneTransform(handle, name, cache, found, turned))
        return false;
    const Skeleton::Transform bind{{bone->m_afInverseBindTranslation[0], bone->m_afInverseBindTranslation[1],
                                    bone->m_afInverseBindTranslation[2]},
                                   bone->m_inverseBindRotation};
    const Skeleton::Transform result = Skeleton::Compose({found, turned}, bind);
    position = result.m_translation;
    rotation = result.m_rotation;
    return true;
}

namespace
{
void DestroySet(SkeletonAnimSet* set)
{
    // Marked done even if the load never finished, so that code polling this query does not wait
    // for a set that is gone.
    if (set->GetReadyQuery())
        set->GetReadyQuery()->SetStatus(QueryBase::STATUS_DONE);
    set->GetLoadQuery() = spQuery();
    delete set;
}
} // namespace

void CAnimManager::ReleaseAll()
{
    Lock lock(m_lock);
    // Until Clear runs the entries point to destroyed sets; the lock is held across both steps so
    // that no lookup can find one.
    for (auto& entry : m_sets)
        DestroySet(entry.value);
    m_sets.Clear();
}

int CAnimManager::ReleaseUnused()
{
    Lock lock(m_lock);
    // Walking down from the end keeps the index valid when a removal lowers the count.
    for (int i = m_sets.Count() - 1; i >= 0; --i)
    {
        // Key and pointer are copied out first, because the entry is gone after Remove while the
        // set still has to be destroyed.
        const uint32_t key = m_sets[i].key;
        SkeletonAnimSet* set = m_sets[i].value;
        if (set->HasActors())
            continue;
        m_sets.Remove(key);
        DestroySet(set);
    }
    return m_sets.Count();
}
} // namespace ZorRenderer
