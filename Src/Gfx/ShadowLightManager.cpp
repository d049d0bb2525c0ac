// CShadowLightManager: the octree-to-scene map and the shadows switch.
#include "Src/Gfx/ShadowLightManager.h"

#include "Common/Assert.h"
#include "Src/Gfx/OmniSMContext.h"

namespace Gnar::Gfx
{
void CShadowLightManager::Reset()
{
    // Clearing first keeps the map at 64 entries when Reset is called again, instead of adding
    // another 64.
    m_sceneOfOctree.Clear();
    for (int i = 0; i < kResetEntries; ++i)
        m_sceneOfOctree.Add(0);
}

void CShadowLightManager::SetOctreeScene(int32_t octree, int32_t scene)
{
    if (octree < 0)
    {
        Common::ShowAssert("Wrong octree index");
        return;
    }
    if (octree > kMaxOctree)
    {
        Common::ShowAssert("256 octrees? Really?");
        return;
    }
    // The count must exceed the index. After Reset, index 64 grows the map from 64 to 80 entries,
    // and index 255 grows it to 256. An empty map grows the same way.
    while (m_sceneOfOctree.Count() <= octree)
        for (int i = 0; i < kGrowth; ++i)
            m_sceneOfOctree.Add(0);
    m_sceneOfOctree[octree] = scene;
}

int32_t CShadowLightManager::GetSceneIndex(int32_t octree)
{
    if (octree < 0)
    {
        Common::ShowAssert("Wrong octree index");
        return 0;
    }
    if (octree >= m_sceneOfOctree.Count())
    {
        // A lookup can therefore grow the map. For an index above kMaxOctree, SetOctreeScene
        // reports it and adds nothing, and the answer is still scene 0.
        SetOctreeScene(octree, 0);
        return 0;
    }
    const int32_t scene = m_sceneOfOctree[octree];
    if (scene > 1)
        Common::ShowAssert("Wrong scene index");
    return scene;
}

void CShadowLightManager::Update(float, const CCamera*, int32_t scene)
{
    ++m_iUpdates;
    m_iLastScene = scene;
    // No light waits for a map: every hand-over is done, fades run at their pace again.
    m_bInstantFade = 0;
}

void CShadowLightManager::EnableShadows(bool on)
{
    m_bEnabled = on ? 1 : 0;
    // Without a context only the manager's own flag changes.
    if (m_pOmniContext)
        m_pOmniContext->SetEnabled(on);
}

void CShadowLightManager::Release()
{
    m_sceneOfOctree.Clear();
}
} // namespace Gnar::Gfx
