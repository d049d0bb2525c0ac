// ElasticEase: its curve.
#include "ZorGui/Obj/ElasticEase.h"

#include <cmath>

namespace ZorGui
{
namespace
{
// Computes a damped sine around 1; the 0.075 shift makes Curve(0) = -1 + 1 = 0.
constexpr float kPi = 3.14159265f;
}

float ElasticEase::Curve(float x) const
{
    return std::pow(2.0f, -10.0f * x) * std::sin(2.0f * kPi * (x - 0.075f) / 0.3f) + 1.0f;
}
} // namespace ZorGui
