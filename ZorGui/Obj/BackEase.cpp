// BackEase: its curve.
#include "ZorGui/Obj/BackEase.h"

#include <cmath>

namespace ZorGui
{
namespace
{
constexpr float kPi = 3.14159265f;
}

float BackEase::Curve(float x) const
{
    return (1.0f - 0.5f * std::sin(kPi * x)) * x * x;
}
} // namespace ZorGui
