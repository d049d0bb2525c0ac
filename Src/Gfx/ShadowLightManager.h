// CShadowLightManager: hands the point-light shadow maps out. Here: the octree-to-scene map
// (64 zero entries after Reset, growing by 16), the shadows switch that also switches the
// point-shadow context, the instant-fade flag the world raises after each change of the
// displayed set, and the per-frame update of a scene.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace Gnar::Gfx
{
class CCamera;
class COmniSMContext;

class CShadowLightManager
{
public:
    static constexpr int kResetEntries = 64;
    static constexpr int kGrowth = 16;
    static constexpr int kMaxOctree = 255;

    explicit CShadowLightManager(int32_t budget, COmniSMContext* omniContext = nullptr)
        : m_iBudget(budget), m_pOmniContext(omniContext)
    {
    }

    void SetOmniContext(COmniSMContext* context) { m_pOmniContext = context; }
    // The map: 64 entries, all scene 0.
    void Reset();
    // "Wrong octree index" below 0, "256 octrees? Really?" above 255; else the map grows until
    // the index fits and the entry is set.
    void SetOctreeScene(int32_t octree, int32_t scene);
    // An index beyond the map is entered with scene 0; a value above 1 reports "Wrong scene
    // index" and is returned.
    int32_t GetSceneIndex(int32_t octree);
    int GetMapSize() const { return m_sceneOfOctree.Count(); }
    // One frame of the scene seen by the camera; the instant fade ends once nothing waits.
    void Update(float frameMs, const CCamera* camera, int32_t scene);
    // The switch, passed on to the point-shadow context.
    void EnableShadows(bool on);
    bool AreShadowsEnabled() const { return m_bEnabled != 0; }
    void SetInstantFade(bool instant) { m_bInstantFade = instant ? 1 : 0; }
    bool IsInstantFade() const { return m_bInstantFade != 0; }
    int32_t GetBudget() const { return m_iBudget; }
    int32_t GetLastScene() const { return m_iLastScene; }
    int GetUpdateCount() const { return m_iUpdates; }
    // Frees the map.
    void Release();

private:
    int32_t m_iBudget;
    COmniSMContext* m_pOmniContext;
    Common::TArray<int32_t> m_sceneOfOctree;
    uint8_t m_bEnabled = 1;
    uint8_t m_bInstantFade = 1;
    int32_t m_iLastScene = 0;
    int m_iUpdates = 0;
};
} // namespace Gnar::Gfx
