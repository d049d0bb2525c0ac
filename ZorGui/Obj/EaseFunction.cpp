// EaseFunction: In, Out and InOut over a curve.
#include "ZorGui/Obj/EaseFunction.h"

#include "ZorGui/Obj/BackEase.h"

namespace ZorGui
{
// Derives three eases from a subclass's one Curve, with RisesQuickly choosing whether In or Out is
// mirrored.
float EaseFunction::In(float x) const
{
    return RisesQuickly() ? 1.0f - Curve(1.0f - x) : Curve(x);
}

float EaseFunction::Out(float x) const
{
    return RisesQuickly() ? Curve(x) : 1.0f - Curve(1.0f - x);
}

float EaseFunction::InOut(float x) const
{
    if (x < 0.5f)
        return In(2.0f * x) * 0.5f;
    // With a cubic curve, x = 0.75 gives Out(0.5) = 0.875, hence 0.9375.
    return Out(2.0f * (x - 0.5f)) * 0.5f + 0.5f;
}

const EaseFunction& EaseFunction::Default()
{
    static const BackEase s_back;
    return s_back;
}
} // namespace ZorGui
