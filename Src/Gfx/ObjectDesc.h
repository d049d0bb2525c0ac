// CObjectDesc: what a render object is made from: its model and first animation file, where
// it stands, its octree and the options of its tileset entry.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"

namespace Gnar::Gfx
{
struct CObjectDesc
{
    static constexpr int kNameSize = 64;
    static constexpr int kPathSize = 256;

    char m_szName[kNameSize] = "undefined";
    char m_szModelFile[kPathSize] = {};
    char m_szAnimationFile[kPathSize] = {};
    bool m_bAnimated = false;
    Common::FixedVector3 m_position;
    int32_t m_iOctree = 0;
    bool m_bActivable = false;
    bool m_bTeamColour = false;
    float m_fRadiusMultiplier = 1.0f;
    // Attachable models take effect parameters and both attachment flags, not the further option.
    bool m_bEffectParameters = false;
    bool m_bAttachPoints = false;
    bool m_bAttachEffects = false;
    bool m_bAttachOption = false;
};
} // namespace Gnar::Gfx
