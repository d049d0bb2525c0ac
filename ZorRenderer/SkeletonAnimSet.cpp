// The sets of skeleton files, their animations and their actors.
#include "ZorRenderer/SkeletonAnimSet.h"

#include <algorithm>

#include "Common/Crc32.h"
#include "ZorRenderer/MotionActor.h"

namespace ZorRenderer
{
namespace
{
std::map<uint32_t, std::unique_ptr<SkeletonAnimSet>>& Sets()
{
    static std::map<uint32_t, std::unique_ptr<SkeletonAnimSet>> s_sets;
    return s_sets;
}

uint32_t KeyOf(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}
} // namespace

SkeletonAnimSet::SkeletonAnimSet(const char* fileName)
    : m_uKey(KeyOf(fileName)), m_fileName(fileName ? fileName : "")
{
}

SkeletonAnimSet::~SkeletonAnimSet()
{
    for (CMotionActor* actor : m_actors)
        if (actor)
            actor->ForgetSkeletonAnimSet();
}

SkeletonAnimSet& SkeletonAnimSet::Retrieve(const char* fileName)
{
    std::unique_ptr<SkeletonAnimSet>& set = Sets()[KeyOf(fileName)];
    if (!set)
        set = std::make_unique<SkeletonAnimSet>(fileName);
    return *set;
}

SkeletonAnimSet* SkeletonAnimSet::Find(const char* fileName)
{
    const auto found = Sets().find(KeyOf(fileName));
    return found == Sets().end() ? nullptr : found->second.get();
}

void SkeletonAnimSet::StepAll(float scaledMs, float rawMs)
{
    for (const auto& entry : Sets())
        entry.second->StepActors(scaledMs, rawMs);
}

void SkeletonAnimSet::ReleaseAll()
{
    Sets().clear();
}

uint32_t SkeletonAnimSet::LoadAnimation(const char* file, const char* name)
{
    const uint32_t id = KeyOf(name);
    auto found = m_entries.find(id);
    if (found == m_entries.end())
        m_entries[id].m_file = file ? file : "";
    return id;
}

void SkeletonAnimSet::SetAnimation(uint32_t id, const Skeleton::Animation& clip)
{
    std::unique_ptr<Skeleton::Animation>& held = m_entries[id].m_pClip;
    // In place: the controls playing it keep their binding.
    if (held)
        *held = clip;
    else
        held = std::make_unique<Skeleton::Animation>(clip);
}

const Skeleton::Animation* SkeletonAnimSet::FindAnimation(uint32_t id) const
{
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : found->second.m_pClip.get();
}

bool SkeletonAnimSet::IsLoaded() const
{
    return std::all_of(m_entries.begin(), m_entries.end(),
                       [](const auto& entry) { return entry.second.m_pClip != nullptr; });
}

int32_t SkeletonAnimSet::AddActor(CMotionActor* actor)
{
    const int32_t present = FindMotionActor(actor);
    if (present >= 0)
        return present;
    const auto free = std::find(m_actors.begin(), m_actors.end(), nullptr);
    if (free != m_actors.end())
    {
        *free = actor;
        return static_cast<int32_t>(free - m_actors.begin());
    }
    m_actors.push_back(actor);
    return static_cast<int32_t>(m_actors.size()) - 1;
}

void SkeletonAnimSet::RemoveActor(const CMotionActor* actor)
{
    const int32_t slot = FindMotionActor(actor);
    if (slot >= 0)
        m_actors[static_cast<size_t>(slot)] = nullptr;
}

int32_t SkeletonAnimSet::FindMotionActor(const CMotionActor* actor) const
{
    const auto found = std::find(m_actors.begin(), m_actors.end(), actor);
    return actor && found != m_actors.end() ? static_cast<int32_t>(found - m_actors.begin()) : -1;
}

void SkeletonAnimSet::StepActors(float scaledMs, float rawMs)
{
    // By index: no actor comes or goes while they step.
    for (size_t i = 0; i < m_actors.size(); ++i)
        if (m_actors[i] && m_actors[i]->IsInitialised())
            m_actors[i]->Step(scaledMs, rawMs);
}
} // namespace ZorRenderer
