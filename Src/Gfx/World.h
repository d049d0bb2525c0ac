// CWorld: the graphics world: the octrees every render object lives in (a bag of 32, the base
// octree 0 made by Init), the stack of displayed octree sets (only the top set is drawn), the
// world bucket, the game time handed to the shaders, the list of shadow-casting point lights and the fx
// manager of the scene.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/FixedVector3.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Bag.h"

namespace ZorRenderer
{
class Bucket;
class Geometry;
class LOctreeRoot;
} // namespace ZorRenderer

namespace Gnar::Gfx
{
class CFxManager;
class CLight;

class CWorld
{
public:
    static constexpr int kFxCapacity = 2048;
    static constexpr int kOctreeSlots = 32;
    static constexpr int kMaxDisplayed = 8;
    // The base octree: half-extent, depth and the root cell's centre in world units.
    static constexpr float kBaseOctreeSize = 8192.0f;
    static constexpr int32_t kBaseOctreeDepth = 4;
    static constexpr float kBaseOctreeHeight = 7400.0f;

    CWorld();
    ~CWorld();
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    // Starts a scene: the base octree 0 at (0, 0, 7400), the displayed set holding it and a
    // fresh fx manager whose ids start at 1.
    void Init();
    // Ends the scene: no octree (deleted through the render thread when one runs; objects still
    // alive keep links of their own), no lights, no fx manager, no displayed set, no bucket,
    // the fog planes back to fog, and no animation set that no living object animates with.
    void Release();
    // The shader global "TIME" (seconds) written into the renderer's full-screen material on
    // the render thread, with the world bucket.
    void SetTime(float seconds);
    float GetTime() const { return m_fTime; }
    // Per frame: every octree applies its queued link commands.
    void Update(float frameMs);
    // Per simulation step: the fx manager drops its finished fx.
    void PostUpdate(float);

    // A new octree of the half-extent, depth and centre in the bag, logged as "[World]
    // CreateOctree <index>"; its index ("OCtree index incorrect" and -1 when the bag refuses).
    int32_t CreateOctree(float size, int32_t depth, const Common::FixedVector3& centre);
    // Moves the base octree's centre; without a scene there is none, and the octree bag's
    // messages say so.
    void RecentreBaseOctree(const Common::FixedVector3& centre);
    // The octree of an index; null for a free or unknown slot.
    ZorRenderer::LOctreeRoot* GetOctree(int32_t index) const;
    // The roots of the top set's first eight octrees in set order into an array of at least
    // eight; the rest of the array is left as it was. A set of eight or more reports "Max
    // displayed octree reached".
    void GetDisplayedOctreeRoots(ZorRenderer::LOctreeRoot** roots) const;

    // Whether the octree is in the top displayed set (false without one).
    bool IsOctreeDisplayed(int32_t octree) const;
    // Displays a new top set holding only the octree, and announces the change.
    void PushOctreeSet(int32_t octree);
    // Adds the octree to the top set and announces the change; nothing when it is there.
    void AddOctreeToSet(int32_t octree);
    // Drops the top set; callers announce the change.
    void PopOctreeSet();
    // A change of the displayed set, counted: the fog is shown exactly while the first
    // dungeon's octree is displayed, and shadow fades complete at once.
    void OnOctreeSetChanged();
    int GetDisplayedSetCount() const { return m_displayedSets.Count(); }
    uint32_t GetSetChangeCount() const { return m_uSetChanges; }

    // The shadow-casting point lights (not owned); removing puts the last in the gap.
    void AddLight(CLight* light) { m_lights.Add(light); }
    void RemoveLight(CLight* light);
    bool HasLight(const CLight* light) const;
    int GetLightCount() const { return m_lights.Count(); }

    // The shared shapes, made in the world bucket by their first user and kept until Release;
    // null without a bucket.
    ZorRenderer::Geometry* GetWireSphere();
    ZorRenderer::Geometry* GetUnitCube();
    ZorRenderer::Geometry* GetUnitQuad();
    ZorRenderer::Geometry* GetLitSphere();
    // "Bucket_World_Default" from Init to Release, when a render thread runs.
    ZorRenderer::Bucket* GetBucket() const { return m_pBucket; }
    // The fx of the running scene; null outside Init and Release.
    CFxManager* GetFxManager() const { return m_pFxManager.get(); }

private:
    // Through the render thread when one runs, after the objects left the world.
    void ReleaseOctrees();
    // The fog planes back to fog, shadows reset and on, the scene step's SSAO bit and decals on.
    void ResetRendererStates();

    float m_fTime = 0.0f;
    // Owned by the world: deleted by Release and the destructor.
    Common::TBag<ZorRenderer::LOctreeRoot*> m_octrees{nullptr};
    Common::TArray<Common::TArray<int32_t>> m_displayedSets;
    uint32_t m_uSetChanges = 0;
    Common::TArray<CLight*> m_lights;
    std::unique_ptr<CFxManager> m_pFxManager;
    ZorRenderer::Bucket* m_pBucket = nullptr;
    enum EShape
    {
        SHAPE_WIRE_SPHERE,
        SHAPE_UNIT_CUBE,
        SHAPE_UNIT_QUAD,
        SHAPE_LIT_SPHERE,
        SHAPE_COUNT
    };
    ZorRenderer::Geometry* GetShape(EShape shape);
    ZorRenderer::Geometry* m_apShapes[SHAPE_COUNT] = {};
};
} // namespace Gnar::Gfx
