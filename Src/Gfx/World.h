// CWorld: the graphics world. So far it keeps the game time it is handed each frame for the
// shaders' time global, and the octrees the game creates with the set of those displayed;
// buckets and effects come with the game graphics.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Utils/Array.h"

namespace Gnar::Gfx
{
class CWorld
{
public:
    // An octree as it was asked for: its cube's side, its depth and its centre.
    struct SOctree
    {
        float m_fSize = 0.0f;
        int32_t m_iDepth = 0;
        Common::FixedVector3 m_centre;
    };

    void Init() {}
    // Sets the shader global of time (seconds).
    void SetTime(float seconds) { m_fTime = seconds; }
    float GetTime() const { return m_fTime; }
    void Update(float) {}
    void PostUpdate(float) {}
    // Forgets every octree the game created and the displayed set.
    void Release()
    {
        m_aOctrees.Clear();
        m_aDisplayed.Clear();
    }

    // A new octree; its index (the shared octree is 0, created ones count from 1).
    int32_t CreateOctree(float size, int32_t depth, const Common::FixedVector3& centre)
    {
        m_aOctrees.Add(SOctree{size, depth, centre});
        return m_aOctrees.Count();
    }
    // The octree of an index CreateOctree gave; null for any other.
    const SOctree* GetOctree(int32_t index) const
    {
        return index >= 1 && index <= m_aOctrees.Count() ? &m_aOctrees[index - 1] : nullptr;
    }
    bool IsOctreeDisplayed(int32_t index) const { return m_aDisplayed.Find(index) >= 0; }
    // Adds the octree to the displayed set (once).
    void AddOctreeToSet(int32_t index)
    {
        if (!IsOctreeDisplayed(index))
            m_aDisplayed.Add(index);
    }

private:
    float m_fTime = 0.0f;
    Common::TArray<SOctree> m_aOctrees;
    Common::TArray<int32_t> m_aDisplayed;
};
} // namespace Gnar::Gfx
