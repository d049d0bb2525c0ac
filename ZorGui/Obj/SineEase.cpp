// SineEase: its curve.
#include "ZorGui/Obj/SineEase.h"

#include <cmath>

namespace ZorGui
{
namespace
{
constexpr float kPi = 3.14159265f;
}

float SineEase::Curve(float x) const
{
    return 1.0f - std::sin((1.0f - x) * kPi * 0.5f);
}
} // namespace ZorGui
