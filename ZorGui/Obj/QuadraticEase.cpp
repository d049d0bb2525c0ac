// QuadraticEase: its curve.
#include "ZorGui/Obj/QuadraticEase.h"

namespace ZorGui
{
float QuadraticEase::Curve(float x) const
{
    return x * x;
}
} // namespace ZorGui
