// Float helpers of the game's math: square root, sine and cosine computed through double.
#pragma once

namespace Common
{
float Sqrt(float value);
float Sin(float radians);
float Cos(float radians);
// True when a and b differ by at most 0.0001.
bool IsNearlyEqual(float a, float b);
} // namespace Common
