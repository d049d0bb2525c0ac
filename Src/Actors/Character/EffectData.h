// CEffectData: one skin effect a skill puts on a unit: its colour, weight and effect texture.
#pragma once

#include <cstdint>

#include "Common/Math/Vector4.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
struct CEffectData
{
    Common::Vector4 m_colour;
    float m_fWeight = 0.0f;
    int16_t m_iTexture = -1;

    bool operator==(const CEffectData& other) const = default;
    // Four floats of colour, the weight, the int16 texture.
    void Serialize(ZorRenderer::Serializer s);
};
} // namespace Gnar
