// CFxDesc: where an effect is placed: its octree (an effect on a carrier takes the carrier's),
// its offset, how it turns with its bone, its own fade-out time and its attachment options.
#pragma once

#include <cstdint>

#include "Common/Math/Vector3.h"

namespace Gnar::Gfx
{
struct CFxDesc
{
    static constexpr int kBoneNameSize = 32;

    int32_t m_iOctree = -1;
    // Relative to the carrier, or absolute without one (world units).
    Common::Vector3 m_offset;
    int32_t m_iOrientationMode = 1;
    // 0: the caller's fade-out time is used.
    float m_fFadeTime = 0.0f;
    bool m_bLocalPosition = false;
    bool m_bUpdateUnattached = false;
    bool m_bAttach = false;
    bool m_bGlobalScale = true;
    bool m_bPersistent = false;
    char m_szBoneName[kBoneNameSize] = "NO_BONE";
};
} // namespace Gnar::Gfx
