// CAnimManager: the animation manager. It keeps one SkeletonAnimSet per skeleton file, by the
// CRC-32 of the file name, registers each link's motion actor in the set of its skeleton, steps
// them once a frame (main thread), samples their poses for the cull step and feeds the skin
// update and bone transforms (render thread). Its lock guards the sets and every animated
// skeleton; callers that change controls hold it around their calls.
#pragma once

#include <cstdint>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Mutex.h"
#include "Common/Utils/Map.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class Bone;
class CMotionActor;
class Hierarchy;
class RenderThread;
class SkeletonAnimSet;
struct SkinBoneWriter;

class CAnimManager
{
public:
    CAnimManager() = default;
    // "Warning: Anim Manager was not release" when sets are left (they are freed then).
    virtual ~CAnimManager();
    CAnimManager(const CAnimManager&) = delete;
    CAnimManager& operator=(const CAnimManager&) = delete;

    // The manager of the program, made on first use: the game renderer registers it with its
    // render thread, and runs without a renderer (rules, tools) use it alone.
    static CAnimManager& GetInstance();
    // The key of a name: CRC-32 (register 0, result inverted) over its bytes; null gives 0.
    static uint32_t KeyOf(const char* name);

    Common::CMutex& GetLock() { return m_lock; }

    // The set of the file, made and its skeleton file queued for loading through the thread
    // when new; the set's ready query goes to out. The actor is registered in it once and the
    // key stored in the link's instance handle ("Link differ from MotionActor Link" when the
    // link is not the actor's, and nothing is registered).
    SkeletonAnimSet* RetrieveSkeletonAnimSet(RenderThread* thread, const char* fileName, Link* link,
                                             CMotionActor* actor, spQuery* outQuery);
    // The same without an actor. Without a thread nothing is loaded.
    SkeletonAnimSet* GetSkeletonAnimSet(RenderThread* thread, const char* fileName, spQuery* outQuery);
    SkeletonAnimSet* FindSkeletonAnimSet(uint32_t key);
    static void SetLinkInstanceKey(Link& link, uint32_t key) { link.SetInstanceKey(key); }
    // The actor in the handle's slot; null when either half is -1, the key is unknown or the
    // slot is empty or outside the list.
    CMotionActor* GetMotionActor(const InstanceHandle& handle);
    // Empties the handle's slot and destroys its actor ("No Mograph Actor, RetrieveMogrpahActor
    // has been called ?" for an unknown key, "No motion Actor : a link has an old reference ?"
    // for an empty slot).
    virtual void RemoveMotionActor(const InstanceHandle& handle);
    // Once a frame: sets whose load finished become ready; ready sets step their actors.
    void Step(float scaledMs, float rawMs);
    // Render thread: samples the link's actor into its next pose buffer.
    virtual void UpdateLinkPose(Link& link, const InstanceHandle& handle);
    // Render thread: the skin entries of the hierarchy's bones from the actor's current pose
    // (bones found by exact name, the lookup name first, then their own).
    virtual void UpdateSkinBones(const InstanceHandle& handle, Hierarchy& hierarchy, SkinBoneWriter& writer);
    // A bone's model-space placement by name (letter case ignored). cache: below 0 not looked
    // up yet, 0 not found (false at once), n the skeleton's bone n - 1.
    bool GetBoneTransform(const InstanceHandle& handle, const char* name, int16_t& cache,
                          Common::Vector3& position, Common::Quaternion& rotation);
    // The found placement composed after the bone's inverse bind transform ("you must give a
    // non null bone" without one).
    bool GetBoneWorldTransform(const InstanceHandle& handle, const char* name, const Bone* bone,
                               int16_t& cache, Common::Vector3& position, Common::Quaternion& rotation);
    // Destroys every set (their ready queries done).
    void ReleaseAll();
    // Destroys, the same way, every set no motion actor is registered in: the actors of objects
    // that outlive a scene keep their sets. The number of sets kept.
    int ReleaseUnused();
    int GetSetCount() const { return m_sets.Count(); }

private:
    SkeletonAnimSet* MakeSet(RenderThread* thread, const char* fileName, uint32_t key);

    Common::TMap<uint32_t, SkeletonAnimSet*> m_sets; // owned
    Common::CMutex m_lock;
};
} // namespace ZorRenderer
