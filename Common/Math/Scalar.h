// Number helpers of the game's math: square root, sine, cosine, arc cosine and arc tangent
// computed through double from exactly rounded operations (the same bits on every build and
// machine, within one unit in the last place of the C library's), and sums kept within 32 bits.
// The simulation takes its trigonometry from here.
#pragma once

#include <cstdint>

namespace Common
{
float Sqrt(float value);
float Sin(float radians);
float Cos(float radians);
// NaN outside [-1, 1].
float Acos(float value);
float Atan2(float y, float x);
// 1 / sqrt(value) from the bit trick (0x5f3759df) with one Newton step.
float FastInverseSqrt(float value);
// True when a and b differ by at most 0.0001.
bool IsNearlyEqual(float a, float b);
// The value held to the int32 range: a sum taken in 64 bits stops at the ends.
int32_t SaturateInt32(int64_t value);
} // namespace Common
