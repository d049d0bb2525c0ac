// The animation resource of one skeleton file: its entries, their loads and its actors.
#include "ZorRenderer/SkeletonAnimSet.h"

#include <algorithm>

#include "Common/Assert.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
using Lock = Common::MT::CScopeLock<Common::CMutex>;

// Holds the clips, the skeleton and the playing actors that belong to one skeleton file. An entry
// is made by LoadAnimation or SetAnimation and filled either by TakePack, once its file is read,
// or by a clip given in code; the Find functions then look it up by id. Binding and animation
// pointers point into the pack the entry owns. Entries and skeleton are reached under m_entryLock,
// while the actor slots are handled without it. The static functions forward to the current
// animation manager.
SkeletonAnimSet::SkeletonAnimSet(const char* fileName)
    : m_uKey(CAnimManager::KeyOf(fileName)), m_fileName(fileName ? fileName : "")
{
}

SkeletonAnimSet::~SkeletonAnimSet()
{
    for (CMotionActor* actor : m_actors)
        if (actor)
            ENGINE_ASSERT(false, "All motion actors need to be deleted first.");
}

SkeletonAnimSet& SkeletonAnimSet::Retrieve(const char* fileName)
{
    return *CAnimManager::GetInstance().GetSkeletonAnimSet(nullptr, fileName, nullptr);
}

SkeletonAnimSet* SkeletonAnimSet::Find(const char* fileName)
{
    return CAnimManager::GetInstance().FindSkeletonAnimSet(CAnimManager::KeyOf(fileName));
}

void SkeletonAnimSet::StepAll(float scaledMs, float rawMs)
{
    CAnimManager::GetInstance().Step(scaledMs, rawMs);
}

void SkeletonAnimSet::ReleaseAll()
{
    CAnimManager::GetInstance().ReleaseAll();
}

uint32_t SkeletonAnimSet::LoadAnimation(const char* file, const char* name, RenderThread* thread,
                                        spQuery* outQuery)
{
    const uint32_t id = CAnimManager::KeyOf(name);
    Lock lock(m_entryLock);
    // An id entered earlier is not queued again, even if it was entered without a thread.
    if (m_entries.count(id))
        return id;
    // References into a std::map survive later insertions, so entry stays good while the table
    // grows.
    AnimationEntry& entry = m_entries[id];
    entry.m_file = file ? file : "";
    // The file name is already stored, so GetClip can still read the clip from disk for an entry
    // that has no loader.
    if (!thread)
        return id;
    const spQuery query = QueryBase::Create(__FILE__, __LINE__);
    entry.m_pLoader = std::make_unique<HkxAnimationLoader>(*this, id, file, query);
    LoadingThread& loading = thread->GetLoadingThread();
    loading.SetQuery(query);
    // Queued last and with the lock still held: TakePack needs the same lock, so it cannot fill
    // the entry before its loader and query are in place.
    loading.AddWork(new AnimationLoadWorker(*entry.m_pLoader, loading));
    if (outQuery)
        *outQuery = query;
    return id;
}

void SkeletonAnimSet::SetAnimation(uint32_t id, const Skeleton::Animation& clip)
{
    Lock lock(m_entryLock);
    AnimationEntry& entry = m_entries[id];
    // Overwriting the clip's contents keeps its address, so pointers already handed out by
    // FindAnimation and FindBinding see the new values.
    if (entry.m_pAnimation && entry.m_pResource && !entry.m_pResource->GetAnimations().empty())
        *entry.m_pResource->GetAnimations()[0] = clip;
    else
    {
        // The container owns both objects; the entry's binding and animation are plain pointers
        // into it and live as long as m_pResource does.
        entry.m_pResource = std::make_unique<Skeleton::PackContainer>();
        entry.m_pResource->AddAnimation(std::make_unique<Skeleton::Animation>(clip));
        entry.m_pBinding = entry.m_pResource->AddBinding(0, {});
        entry.m_pAnimation = entry.m_pBinding->GetAnimation();
    }
    // A skeleton already present, from a file or from an earlier clip, is kept.
    if (!m_pSkeleton)
    {
        m_pCodeSkeleton = std::make_unique<Skeleton::Skeleton>();
        m_pSkeleton = m_pCodeSkeleton.get();
    }
}

// Takes ownership of the pack and points the entry into it. The skeleton is taken from the first
// pack that has one; m_pCodeSkeleton is not freed when it is replaced, so pointers to it remain
// valid.
void SkeletonAnimSet::TakePack(uint32_t id, std::unique_ptr<Skeleton::PackContainer> pack)
{
    Lock lock(m_entryLock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    // The first skeleton a file brings replaces one made for clips given in code.
    if (!pack->GetSkeletons().empty() && (!m_pSkeleton || m_pSkeleton == m_pCodeSkeleton.get()))
        m_pSkeleton = pack->GetSkeletons()[0].get();
    AnimationEntry& entry = found->second;
    // A pack lacking either one leaves both pointers null, so a clip is not offered without its
    // binding. The entry still counts as loaded, because IsLoaded looks at the resource alone.
    const bool both = !pack->GetBindings().empty() && !pack->GetAnimations().empty();
    entry.m_pBinding = both ? pack->GetBindings()[0].get() : nullptr;
    entry.m_pAnimation = both ? pack->GetAnimations()[0].get() : nullptr;
    // Moved last, since pack is null afterwards and the lines above still read from it.
    entry.m_pResource = std::move(pack);
}

bool SkeletonAnimSet::HasAnimation(uint32_t id) const
{
    Lock lock(m_entryLock);
    return m_entries.count(id) != 0;
}

const Skeleton::Animation* SkeletonAnimSet::FindAnimation(uint32_t id) const
{
    Lock lock(m_entryLock);
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : found->second.m_pAnimation;
}

// Prefers the entry's own clip and falls back to a separate pack read from the file on the spot.
// That pack is kept after the entry loads, so a pointer returned earlier stays valid although
// later calls return the loaded clip. The read happens under the lock, so other entry calls wait
// for it.
const Skeleton::Animation* SkeletonAnimSet::GetClip(uint32_t id) const
{
    Lock lock(m_entryLock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return nullptr;
    const AnimationEntry& entry = found->second;
    if (entry.m_pAnimation)
        return entry.m_pAnimation;
    if (!entry.m_bFileRead)
    {
        // Set before the read, so a file that fails or an empty file name is tried once and later
        // calls return null straight away.
        entry.m_bFileRead = true;
        if (!entry.m_file.empty())
            entry.m_pFilePack = HkxAnimationLoader::ReadPack(entry.m_file.c_str());
    }
    return entry.m_pFilePack ? entry.m_pFilePack->GetAnimations()[0].get() : nullptr;
}

float SkeletonAnimSet::GetClipDuration(uint32_t id) const
{
    const Skeleton::Animation* clip = GetClip(id);
    // Goes through GetClip, so asking for a length may read the file.
    return clip ? clip->GetDuration() : 0.0f;
}

const Skeleton::AnimationBinding* SkeletonAnimSet::FindBinding(uint32_t id) const
{
    Lock lock(m_entryLock);
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : found->second.m_pBinding;
}

int SkeletonAnimSet::GetAnimationCount() const
{
    Lock lock(m_entryLock);
    return int(m_entries.size());
}

bool SkeletonAnimSet::IsLoaded() const
{
    Lock lock(m_entryLock);
    // The test for empty is needed because all_of is true for an empty range.
    return !m_entries.empty() && std::all_of(m_entries.begin(), m_entries.end(),
                                             [](const auto& entry) { return entry.second.IsLoaded(); });
}

const Skeleton::Skeleton* SkeletonAnimSet::GetSkeleton() const
{
    Lock lock(m_entryLock);
    return m_pSkeleton;
}

const HkxAnimationLoader* SkeletonAnimSet::GetLoader(uint32_t id) const
{
    Lock lock(m_entryLock);
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : found->second.m_pLoader.get();
}

// Slot numbers stay fixed while an actor is registered, because EmptySlot nulls a slot instead of
// erasing it. With slots A, null, B, adding C returns 1 and adding D after it returns 3. A null
// actor returns -1 and takes no slot.
int32_t SkeletonAnimSet::AddActor(CMotionActor* actor)
{
    const int32_t present = FindMotionActor(actor);
    if (present >= 0 || !actor)
        return present;
    const auto free = std::find(m_actors.begin(), m_actors.end(), nullptr);
    if (free != m_actors.end())
    {
        *free = actor;
        return int32_t(free - m_actors.begin());
    }
    m_actors.push_back(actor);
    return int32_t(m_actors.size()) - 1;
}

void SkeletonAnimSet::EmptySlot(int32_t slot)
{
    if (slot >= 0 && slot < int32_t(m_actors.size()))
        m_actors[size_t(slot)] = nullptr;
}

CMotionActor* SkeletonAnimSet::GetActor(int32_t slot) const
{
    return slot >= 0 && slot < int32_t(m_actors.size()) ? m_actors[size_t(slot)] : nullptr;
}

int32_t SkeletonAnimSet::FindMotionActor(const CMotionActor* actor) const
{
    const auto found = std::find(m_actors.begin(), m_actors.end(), actor);
    // A null actor would match an empty slot in the search, so it is ruled out here.
    return actor && found != m_actors.end() ? int32_t(found - m_actors.begin()) : -1;
}

bool SkeletonAnimSet::HasActors() const
{
    return std::any_of(m_actors.begin(), m_actors.end(),
                       [](const CMotionActor* actor) { return actor != nullptr; });
}

void SkeletonAnimSet::StepActors(float scaledMs, float rawMs)
{
    // By index: no actor comes or goes while they step.
    for (size_t i = 0; i < m_actors.size(); ++i)
        if (m_actors[i] && m_actors[i]->IsInitialised())
            m_actors[i]->Step(scaledMs, rawMs);
}
} // namespace ZorRenderer
