// CWorld: scenes, displayed octree sets and the light list.
#include "Src/Gfx/World.h"

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Gfx/FxManager.h"

namespace Gnar::Gfx
{
CWorld::CWorld() = default;
CWorld::~CWorld() = default;

void CWorld::Init()
{
    m_kBaseOctree = SOctree{};
    m_bHasBaseOctree = true;
    m_displayedSets.Clear();
    m_displayedSets.Add().Add(0);
    m_pFxManager = std::make_unique<CFxManager>(kFxCapacity);
    m_pFxManager->SetNextFxId(1);
}

void CWorld::Release()
{
    m_bHasBaseOctree = false;
    m_aOctrees.Clear();
    m_lights.Clear();
    m_pFxManager.reset();
    m_displayedSets.Clear();
}

void CWorld::PostUpdate(float)
{
    if (m_pFxManager)
        m_pFxManager->RemoveFinishedFx();
}

int32_t CWorld::CreateOctree(float size, int32_t depth, const Common::FixedVector3& centre)
{
    m_aOctrees.Add(SOctree{size, depth, centre});
    LogMessage(LOG_POS, "[World] CreateOctree %d", m_aOctrees.Count());
    return m_aOctrees.Count();
}

void CWorld::RecentreBaseOctree(const Common::FixedVector3& centre)
{
    if (!m_bHasBaseOctree)
    {
        Common::ShowAssert("Array must be initialized to be used.");
        Common::ShowAssert("index outside of array size");
        Common::ShowAssert("Attempting to access a non valid element");
        return;
    }
    m_kBaseOctree.m_centre = centre;
}

const CWorld::SOctree* CWorld::GetOctree(int32_t index) const
{
    if (index == 0)
        return m_bHasBaseOctree ? &m_kBaseOctree : nullptr;
    return index >= 1 && index <= m_aOctrees.Count() ? &m_aOctrees[index - 1] : nullptr;
}

bool CWorld::IsOctreeDisplayed(int32_t octree) const
{
    if (m_displayedSets.IsEmpty())
        return false;
    return m_displayedSets[m_displayedSets.Count() - 1].Find(octree) >= 0;
}

void CWorld::PushOctreeSet(int32_t octree)
{
    m_displayedSets.Add().Add(octree);
    OnOctreeSetChanged();
}

void CWorld::AddOctreeToSet(int32_t octree)
{
    if (m_displayedSets.IsEmpty())
    {
        Common::ShowAssert("Trying to access an empty array");
        return;
    }
    Common::TArray<int32_t>& top = m_displayedSets[m_displayedSets.Count() - 1];
    if (top.Find(octree) >= 0)
        return;
    top.Add(octree);
    OnOctreeSetChanged();
}

void CWorld::PopOctreeSet()
{
    if (m_displayedSets.IsEmpty())
    {
        Common::ShowAssert("Trying to pop back an empty array");
        return;
    }
    m_displayedSets.RemoveAt(m_displayedSets.Count() - 1);
}

void CWorld::RemoveLight(CLight* light)
{
    const int index = m_lights.Find(light);
    if (index >= 0)
        m_lights.RemoveSwap(index);
}

bool CWorld::HasLight(const CLight* light) const
{
    for (const CLight* listed : m_lights)
        if (listed == light)
            return true;
    return false;
}
} // namespace Gnar::Gfx
