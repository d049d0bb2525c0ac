// CDungeonLighting: what the frame reads of a dungeon for its sun: whether it has one, the
// ground's origin and size in world units (the bloom bound), the five bloom settings and the
// sun direction.
#pragma once

#include <cstdint>

namespace Gnar::Gfx
{
struct CDungeonLighting
{
    uint8_t m_bHasSun = 0;
    float m_afGroundOrigin[2] = {};
    uint32_t m_auGroundSize[2] = {};
    // Luminance, middle grey, white cut-off, blur radius, blur fall-off.
    float m_afBloom[5] = {};
    float m_afSunDirection[3] = {-1.0f, -1.0f, -1.0f};
};
} // namespace Gnar::Gfx
