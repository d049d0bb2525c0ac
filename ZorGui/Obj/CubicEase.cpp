// CubicEase: its curve.
#include "ZorGui/Obj/CubicEase.h"

namespace ZorGui
{
float CubicEase::Curve(float x) const
{
    return x * x * x;
}
} // namespace ZorGui
