// Float helpers of the game's math, each rounded once from the double result.
#include "Common/Math/Scalar.h"

#include <cmath>

namespace Common
{
float Sqrt(float value)
{
    return static_cast<float>(std::sqrt(static_cast<double>(value)));
}

float Sin(float radians)
{
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

float Cos(float radians)
{
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

bool IsNearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= 0.0001f;
}
} // namespace Common
