// BounceEase: its curve.
#include "ZorGui/Obj/BounceEase.h"

namespace ZorGui
{
// Picks one of four parabolas by x; neighbours meet at 1. For x = 0.5, u is about -0.0455 and the
// result about 0.766.
float BounceEase::Curve(float x) const
{
    if (x < 0.36363637f)
        return 7.5625f * x * x;
    if (x < 0.72727275f)
    {
        const float u = x - 0.54545456f;
        return 7.5625f * u * u + 0.75f;
    }
    if (x < 0.90909094f)
    {
        const float u = x - 0.8181818f;
        return 7.5625f * u * u + 0.9375f;
    }
    const float u = x - 0.95454544f;
    return 7.5625f * u * u + 0.984375f;
}
} // namespace ZorGui
