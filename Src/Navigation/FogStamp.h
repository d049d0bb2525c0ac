// The fog stamp: turns a player's vision circles into a plane of fog bytes (255 fog, 0 fully
// seen) over a world rectangle. Each circle clears a disc of radius factor x radius + inner
// and fades to fog out to factor x radius + outer.
#pragma once

#include <cstdint>

namespace Gnar
{
// A vision circle in world units.
struct SFogCircle
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fRadius = 0.0f;
};

struct SFogStampParams
{
    float m_fFactor = 1.0f;
    float m_fInnerOffset = -500.0f;
    float m_fOuterOffset = 500.0f;
};

// The parameters of the explored plane.
constexpr SFogStampParams kExploredStamp{1.3f, -500.0f, 500.0f};

// Stamps count circles into the width x height bytes at output (rows stride bytes apart)
// covering (x0, y0)-(x1, y1). The rectangle is halved down to blocks of 4 x 4 pixels; blocks
// no circle reaches, and rows of four that stay fully fogged, keep their bytes; the others get
// the least fog any circle gives them.
void StampFogCircles(float x0, float y0, float x1, float y1, const SFogCircle* circles, int32_t count,
                     uint8_t* output, int32_t width, int32_t height, int32_t stride,
                     const SFogStampParams& params);
} // namespace Gnar
