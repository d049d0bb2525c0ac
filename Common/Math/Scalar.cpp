// Number helpers of the game's math; the float ones are rounded once from the double result.
#include "Common/Math/Scalar.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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

float FastInverseSqrt(float value)
{
    const uint32_t bits = 0x5F3759DFu - (std::bit_cast<uint32_t>(value) >> 1);
    const float r = std::bit_cast<float>(bits);
    return r * (1.5f - 0.5f * value * r * r);
}

bool IsNearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= 0.0001f;
}
int32_t SaturateInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace Common
