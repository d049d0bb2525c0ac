// The fog stamp over 4 x 4 pixel blocks.
#include "Src/Navigation/FogStamp.h"

#include <algorithm>
#include <cmath>

#include "Common/Assert.h"

namespace Gnar
{
namespace
{
// Turns circles into fog bytes by halving the rectangle again and again: StampFogCircles drops a
// part as soon as the box test in Reaches finds no circle near it, and hands blocks of width 4 to
// StampBlock. That samples Coverage at the pixel centres and keeps the lowest value over the
// circles. Written bytes replace what was there without blending, so the caller has to fill the
// plane with fog before the first stamp.
bool Reaches(const SFogCircle& circle, float x0, float y0, float x1, float y1, const SFogStampParams& params)
{
    const float reach = params.m_fOuterOffset + params.m_fFactor * circle.m_fRadius;
    return !(circle.m_fX + reach < x0 || circle.m_fX - reach > x1 || circle.m_fY + reach < y0 ||
             circle.m_fY - reach > y1);
}

// 0 inside the clear disc, rising to 1 at the outer rim. A negative inner radius is taken
// as 0, so a small circle never clears more than a larger one; a ring of no width is a step.
float Coverage(const SFogCircle& circle, float x, float y, const SFogStampParams& params)
{
    const float inner = std::max(params.m_fInnerOffset + params.m_fFactor * circle.m_fRadius, 0.0f);
    const float outer = params.m_fOuterOffset + params.m_fFactor * circle.m_fRadius;
    const float dx = x - circle.m_fX;
    const float dy = y - circle.m_fY;
    const float d2 = dx * dx + dy * dy;
    const float inner2 = inner * inner;
    const float outer2 = outer * outer;
    if (!(outer2 > inner2))
        return d2 <= inner2 ? 0.0f : 1.0f;
    // Squared distances spare the root, so the fade is not linear in distance. With factor 1,
    // radius 1000 and offsets -500 and 500 the rims lie at 500 and 1500, and a pixel 1000 away
    // gets (1000000 - 250000) / 2000000 = 0.375.
    return std::clamp((d2 - inner2) / (outer2 - inner2), 0.0f, 1.0f);
}

void StampBlock(float x0, float y0, float x1, float y1, const SFogCircle* circles, int32_t count,
                uint8_t* output, int32_t height, int32_t stride, const SFogStampParams& params)
{
    constexpr int32_t kWidth = 4;
    const float dx = (x1 - x0) / float(kWidth);
    const float dy = (y1 - y0) / float(height);
    for (int32_t j = 0; j < height; ++j)
    {
        const float y = y0 + (float(j) + 0.5f) * dy;
        float values[kWidth];
        bool seen = false;
        for (int32_t k = 0; k < kWidth; ++k)
        {
            const float x = x0 + (float(k) + 0.5f) * dx;
            values[k] = 1.0f;
            for (int32_t c = 0; c < count; ++c)
                values[k] = std::min(values[k], Coverage(circles[c], x, y, params));
            seen = seen || values[k] < 1.0f;
        }
        // A value of 1 rounds to 256, and without the cap the byte would wrap to 0, which means
        // fully seen. A value of 0.5 gives 128.
        if (seen)
            for (int32_t k = 0; k < kWidth; ++k)
                output[k] = uint8_t(std::min(255L, std::lround(values[k] * 255.999f)));
        output += stride;
    }
}
} // namespace

void StampFogCircles(float x0, float y0, float x1, float y1, const SFogCircle* circles, int32_t count,
                     uint8_t* output, int32_t width, int32_t height, int32_t stride,
                     const SFogStampParams& params)
{
    if (count <= 0 || !circles)
        return;
    bool reached = false;
    for (int32_t c = 0; c < count && !reached; ++c)
        reached = Reaches(circles[c], x0, y0, x1, y1, params);
    if (!reached)
        return;
    // Halves the longer side, the height on a tie, until both are under 8: 16 x 8 becomes 8 x 8,
    // then 8 x 4, then 4 x 4. A width of 12 ends at 6 and is refused below.
    if (width >= 8 || height >= 8)
    {
        if (height >= width)
        {
            const float middle = (y0 + y1) / 2.0f;
            StampFogCircles(x0, y0, x1, middle, circles, count, output, width, height / 2, stride, params);
            StampFogCircles(x0, middle, x1, y1, circles, count, output + height * stride / 2, width,
                            height / 2, stride, params);
        }
        else
        {
            const float middle = (x0 + x1) / 2.0f;
            StampFogCircles(x0, y0, middle, y1, circles, count, output, width / 2, height, stride, params);
            StampFogCircles(middle, y0, x1, y1, circles, count, output + width / 2, width / 2, height, stride,
                            params);
        }
        return;
    }
    if (width != 4)
    {
        Common::ShowAssert("width must be 4 to use SSE2");
        return;
    }
    StampBlock(x0, y0, x1, y1, circles, count, output, height, stride, params);
}
} // namespace Gnar
