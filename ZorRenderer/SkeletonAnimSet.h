// SkeletonAnimSet: the animation resource of one skeleton file, kept by the animation manager
// under the CRC-32 of the file name: the file's skeleton, every animation entry loaded for it
// (found by the CRC-32 of its name; the skeleton file itself is the first), and the motion
// actors that play on it, by slot (a removed actor leaves a slot the next one takes). Entries
// load over the loading and process threads; clips can also be given in code (tools, tests).
// What the set answers comes from its files, never from how far one machine has loaded them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/Mutex.h"
#include "Platform/Skeleton/PackContainer.h"
#include "ZorRenderer/HkxAnimationLoader.h"
#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class CMotionActor;
class RenderThread;

class SkeletonAnimSet
{
public:
    struct AnimationEntry
    {
        const Skeleton::AnimationBinding* m_pBinding = nullptr;
        const Skeleton::Animation* m_pAnimation = nullptr;
        std::unique_ptr<HkxAnimationLoader> m_pLoader;
        // The loaded pack (or the clip given in code), which the binding and animation live in.
        std::unique_ptr<Skeleton::PackContainer> m_pResource;
        // The file of the entry, and its pack read from it while the entry loads (see GetClip).
        std::string m_file;
        mutable std::unique_ptr<Skeleton::PackContainer> m_pFilePack;
        mutable bool m_bFileRead = false;
        bool IsLoaded() const { return m_pResource != nullptr; }
    };

    explicit SkeletonAnimSet(const char* fileName);
    // Deletes the loaders and resources; "All motion actors need to be deleted first." for
    // each slot still held (those actors are left alone).
    ~SkeletonAnimSet();
    SkeletonAnimSet(const SkeletonAnimSet&) = delete;
    SkeletonAnimSet& operator=(const SkeletonAnimSet&) = delete;

    // The set of a file in the current manager, made on first use without loading anything
    // (for clips given in code); Find answers null when there is none.
    static SkeletonAnimSet& Retrieve(const char* fileName);
    static SkeletonAnimSet* Find(const char* fileName);
    // The current manager's step and release.
    static void StepAll(float scaledMs, float rawMs);
    static void ReleaseAll();

    uint32_t GetKey() const { return m_uKey; }
    const std::string& GetFileName() const { return m_fileName; }

    // The id of the animation of that name (its CRC-32). A new one is entered and, with a
    // render thread, its file queued for loading, the loader's query handed out; an id already
    // there returns at once, out left alone. Without a thread the entry waits for SetAnimation.
    uint32_t LoadAnimation(const char* file, const char* name, RenderThread* thread = nullptr,
                           spQuery* outQuery = nullptr);
    // A clip given in code for the animation (entered when new; given again it takes the new
    // values in place, so the controls playing it keep their binding). A set given clips so
    // and no skeleton gets one of no bones.
    void SetAnimation(uint32_t id, const Skeleton::Animation& clip);
    // Process thread: the pack read for the entry of id; the first skeleton of a pack becomes
    // the set's skeleton. Nothing when the id has gone.
    void TakePack(uint32_t id, std::unique_ptr<Skeleton::PackContainer> pack);

    bool HasAnimation(uint32_t id) const;
    // The animation and binding of a loaded entry; null while it is not loaded or for an
    // unknown id.
    const Skeleton::Animation* FindAnimation(uint32_t id) const;
    // The clip of id as its file holds it: the loaded (or given) one, else the file's first
    // animation, read once here and kept, so that what the clip holds is the same on every peer
    // however far this one has loaded; null for an unknown id or a file that cannot be read.
    const Skeleton::Animation* GetClip(uint32_t id) const;
    // The length in seconds of GetClip's clip; 0 without one.
    float GetClipDuration(uint32_t id) const;
    const Skeleton::AnimationBinding* FindBinding(uint32_t id) const;
    int GetAnimationCount() const;
    // True when the table holds entries and every one is loaded.
    bool IsLoaded() const;
    const Skeleton::Skeleton* GetSkeleton() const;
    const HkxAnimationLoader* GetLoader(uint32_t id) const;

    // Slots: registering an actor already there gives its slot; else the first empty slot,
    // or a new one.
    int32_t AddActor(CMotionActor* actor);
    void EmptySlot(int32_t slot);
    CMotionActor* GetActor(int32_t slot) const;
    int32_t GetSlotCount() const { return int32_t(m_actors.size()); }
    int32_t FindMotionActor(const CMotionActor* actor) const;
    // Whether a motion actor is registered in a slot.
    bool HasActors() const;
    // Steps every initialised actor.
    void StepActors(float scaledMs, float rawMs);

    // The manager's queries: the skeleton file's load (null once finished) and the one its
    // callers wait on (1 while loading, 3 once loaded).
    spQuery& GetLoadQuery() { return m_loadQuery; }
    spQuery& GetReadyQuery() { return m_readyQuery; }

private:
    uint32_t m_uKey;
    std::string m_fileName;
    std::vector<CMotionActor*> m_actors; // not owned
    spQuery m_loadQuery;
    spQuery m_readyQuery;
    const Skeleton::Skeleton* m_pSkeleton = nullptr;
    std::unique_ptr<Skeleton::Skeleton> m_pCodeSkeleton; // for clips given in code
    // By id: ordered, so every walk over them is the same everywhere. The process thread
    // fills entries under the lock.
    mutable Common::CMutex m_entryLock;
    std::map<uint32_t, AnimationEntry> m_entries;
};
} // namespace ZorRenderer
