// SkeletonAnimSet: the animation resource of one skeleton file: every animation registered for
// it, found by the CRC-32 of its name, with its clip once loaded, and the motion actors that
// play them. The sets are kept by the CRC-32 of their file name; what a set answers comes from
// its clips, never from how far one render object has loaded, so it is the same on every peer.
// Least form: clips are given in code (the kit's files come later).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Skeleton/Animation.h"

namespace ZorRenderer
{
class CMotionActor;

class SkeletonAnimSet
{
public:
    explicit SkeletonAnimSet(const char* fileName);
    ~SkeletonAnimSet();
    SkeletonAnimSet(const SkeletonAnimSet&) = delete;
    SkeletonAnimSet& operator=(const SkeletonAnimSet&) = delete;

    // The set of a skeleton file, made on first use; Find answers null for a file without one.
    static SkeletonAnimSet& Retrieve(const char* fileName);
    static SkeletonAnimSet* Find(const char* fileName);
    // Steps the motion actors of every set (milliseconds, after and before the speed factors).
    static void StepAll(float scaledMs, float rawMs);
    // Deletes every set (motion actors still registered are told to let go of theirs).
    static void ReleaseAll();

    uint32_t GetKey() const { return m_uKey; }
    const std::string& GetFileName() const { return m_fileName; }
    // Registers an animation by name: its id, the CRC-32 of the name. A new one waits for its clip.
    uint32_t LoadAnimation(const char* file, const char* name);
    // Least form: the clip of an animation, registering it when new; a clip given again takes
    // the new values in place.
    void SetAnimation(uint32_t id, const Skeleton::Animation& clip);
    bool HasAnimation(uint32_t id) const { return m_entries.count(id) != 0; }
    // The clip of a registered animation; null while it is not loaded or for an unknown id.
    const Skeleton::Animation* FindAnimation(uint32_t id) const;
    int GetAnimationCount() const { return static_cast<int>(m_entries.size()); }
    // True when every registered animation has its clip (a set without any has none to wait for).
    bool IsLoaded() const;

    // The actors playing on the set, by slot: a freed slot is reused.
    int32_t AddActor(CMotionActor* actor);
    void RemoveActor(const CMotionActor* actor);
    int32_t FindMotionActor(const CMotionActor* actor) const;
    void StepActors(float scaledMs, float rawMs);

private:
    struct SEntry
    {
        std::string m_file;
        std::unique_ptr<Skeleton::Animation> m_pClip;
    };

    uint32_t m_uKey;
    std::string m_fileName;
    // By id: ordered, so every walk over them is the same everywhere.
    std::map<uint32_t, SEntry> m_entries;
    std::vector<CMotionActor*> m_actors; // not owned
};
} // namespace ZorRenderer
