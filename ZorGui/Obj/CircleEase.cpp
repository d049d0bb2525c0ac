// CircleEase: its curve.
#include "ZorGui/Obj/CircleEase.h"

#include <cmath>

namespace ZorGui
{
float CircleEase::Curve(float x) const
{
    return 1.0f - std::sqrt(1.0f - x * x);
}
} // namespace ZorGui
