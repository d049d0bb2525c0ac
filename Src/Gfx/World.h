// CWorld: the graphics world as the game keeps it without a device: the game time handed to
// the shaders, the octrees the game creates, the stack of displayed octree sets (only the top
// set is displayed), the list of shadow-casting point lights and the fx manager of the scene.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/FixedVector3.h"
#include "Common/Utils/Array.h"

namespace Gnar::Gfx
{
class CFxManager;
class CLight;

class CWorld
{
public:
    static constexpr int kFxCapacity = 2048;

    // An octree as it was asked for: its cube's side, its depth and its centre.
    struct SOctree
    {
        float m_fSize = 0.0f;
        int32_t m_iDepth = 0;
        Common::FixedVector3 m_centre;
    };

    CWorld();
    ~CWorld();
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    // Starts a scene: the base octree 0 (at the origin until re-centred), the displayed set
    // holding it and a fresh fx manager whose ids start at 1.
    void Init();
    // Ends the scene: no created octree, no lights, no fx manager, no displayed set.
    void Release();
    // Sets the shader global of time (seconds).
    void SetTime(float seconds) { m_fTime = seconds; }
    float GetTime() const { return m_fTime; }
    void Update(float) {}
    // Per simulation step: the fx manager drops its finished fx.
    void PostUpdate(float);

    // A new octree, logged as "[World] CreateOctree <index>"; its index (the base octree is 0,
    // created ones count from 1).
    int32_t CreateOctree(float size, int32_t depth, const Common::FixedVector3& centre);
    // Moves the base octree's centre; without a scene there is none, and the octree bag's
    // messages say so.
    void RecentreBaseOctree(const Common::FixedVector3& centre);
    // The base octree during a scene (0), or the octree of an index CreateOctree gave; null
    // for any other.
    const SOctree* GetOctree(int32_t index) const;

    // Whether the octree is in the top displayed set (false without one).
    bool IsOctreeDisplayed(int32_t octree) const;
    // Displays a new top set holding only the octree, and announces the change.
    void PushOctreeSet(int32_t octree);
    // Adds the octree to the top set when it is missing, and then announces the change.
    void AddOctreeToSet(int32_t octree);
    // Drops the top set; callers announce the change.
    void PopOctreeSet();
    // What hears a change of the displayed set; counted.
    void OnOctreeSetChanged() { ++m_uSetChanges; }
    int GetDisplayedSetCount() const { return m_displayedSets.Count(); }
    uint32_t GetSetChangeCount() const { return m_uSetChanges; }

    // The shadow-casting point lights (not owned); removing puts the last in the gap.
    void AddLight(CLight* light) { m_lights.Add(light); }
    void RemoveLight(CLight* light);
    bool HasLight(const CLight* light) const;
    int GetLightCount() const { return m_lights.Count(); }

    // The fx of the running scene; null outside Init and Release.
    CFxManager* GetFxManager() const { return m_pFxManager.get(); }

private:
    float m_fTime = 0.0f;
    SOctree m_kBaseOctree;
    bool m_bHasBaseOctree = false;
    Common::TArray<SOctree> m_aOctrees;
    Common::TArray<Common::TArray<int32_t>> m_displayedSets;
    uint32_t m_uSetChanges = 0;
    Common::TArray<CLight*> m_lights;
    std::unique_ptr<CFxManager> m_pFxManager;
};
} // namespace Gnar::Gfx
