// Number helpers of the game's math; the float ones are rounded once from the double result.
// Nothing here calls the C library's transcendental functions: their bits differ between builds.
#include "Common/Math/Scalar.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Common
{
float Sqrt(float value)
{
    return static_cast<float>(std::sqrt(static_cast<double>(value)));
}

namespace
{
// The simulation's trigonometry: series in double built from additions, multiplications,
// divisions and square roots alone, each exactly rounded, so every build and every machine
// computes the same bits; the float result is rounded once.
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
// pi / 2 split into a float's worth of bits and the rest: n times the first part is exact.
constexpr double kHalfPiHigh = 1.57079637050628662109375;
constexpr double kHalfPiLow = -4.3711390001862426e-08;
constexpr int kSineTerms = 8;
constexpr int kCosineTerms = 9;
constexpr int kArcSineTerms = 40;
constexpr int kArcTangentTerms = 14;

// sin(r) for |r| <= pi / 4: r (1 - r^2 / (2 3) (1 - r^2 / (4 5) (1 - ...))), innermost first.
double SineSeries(double r)
{
    const double r2 = r * r;
    double sum = 0.0;
    for (int k = kSineTerms - 1; k >= 1; --k)
        sum = r2 / ((2.0 * k) * (2.0 * k + 1.0)) * (1.0 - sum);
    return r * (1.0 - sum);
}

// cos(r) for |r| <= pi / 4: 1 - r^2 / (1 2) (1 - r^2 / (3 4) (1 - ...)).
double CosineSeries(double r)
{
    const double r2 = r * r;
    double sum = 0.0;
    for (int k = kCosineTerms - 1; k >= 1; --k)
        sum = r2 / ((2.0 * k - 1.0) * (2.0 * k)) * (1.0 - sum);
    return 1.0 - sum;
}

// The angle brought to [-pi / 4, pi / 4] and the quarter turn it was taken from (0 to 3).
double Reduce(double x, int& quarter)
{
    const double n = std::nearbyint(x / kHalfPi);
    quarter = static_cast<int>(static_cast<int64_t>(std::fmod(n, 4.0) + 4.0) % 4);
    return (x - n * kHalfPiHigh) - n * kHalfPiLow;
}

// asin(x) for |x| <= 0.5: x + x^3 / 6 + 3 x^5 / 40 + ...
double ArcSineSeries(double x)
{
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n < kArcSineTerms; ++n)
    {
        term = term * x2 * (2.0 * n - 1.0) * (2.0 * n - 1.0) / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

// atan(t) for |t| <= 1: the angle halved twice, then t - t^3 / 3 + ...
double ArcTangentSmall(double t)
{
    for (int halving = 0; halving < 2; ++halving)
        t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double t2 = t * t;
    double sum = 0.0;
    for (int k = kArcTangentTerms - 1; k >= 0; --k)
        sum = 1.0 / (2.0 * k + 1.0) - t2 * sum;
    return 4.0 * t * sum;
}

double ArcTangent(double t)
{
    if (t > 1.0)
        return kHalfPi - ArcTangentSmall(1.0 / t);
    if (t < -1.0)
        return -kHalfPi - ArcTangentSmall(1.0 / t);
    return ArcTangentSmall(t);
}
} // namespace

float Sin(float radians)
{
    if (!std::isfinite(radians))
        return std::numeric_limits<float>::quiet_NaN();
    if (radians == 0.0f)
        return radians; // keeps the sign of a zero
    int quarter = 0;
    const double r = Reduce(radians, quarter);
    const double values[] = {SineSeries(r), CosineSeries(r), -SineSeries(r), -CosineSeries(r)};
    return static_cast<float>(values[quarter]);
}

float Cos(float radians)
{
    if (!std::isfinite(radians))
        return std::numeric_limits<float>::quiet_NaN();
    int quarter = 0;
    const double r = Reduce(radians, quarter);
    const double values[] = {CosineSeries(r), -SineSeries(r), -CosineSeries(r), SineSeries(r)};
    return static_cast<float>(values[quarter]);
}

float Acos(float value)
{
    const double x = value;
    if (!(x >= -1.0 && x <= 1.0))
        return std::numeric_limits<float>::quiet_NaN();
    if (x > 0.5)
        return static_cast<float>(2.0 * ArcSineSeries(std::sqrt((1.0 - x) * 0.5)));
    if (x < -0.5)
        return static_cast<float>(kPi - 2.0 * ArcSineSeries(std::sqrt((1.0 + x) * 0.5)));
    return static_cast<float>(kHalfPi - ArcSineSeries(x));
}

float Atan2(float y, float x)
{
    if (std::isnan(x) || std::isnan(y))
        return std::numeric_limits<float>::quiet_NaN();
    const double dy = y;
    const double dx = x;
    if (dx == 0.0)
        return dy == 0.0 ? (std::signbit(dx) ? static_cast<float>(std::copysign(kPi, dy)) : y)
                         : static_cast<float>(std::copysign(kHalfPi, dy));
    const double angle = ArcTangent(dy / dx);
    if (dx > 0.0)
        return static_cast<float>(angle);
    return static_cast<float>(std::signbit(dy) ? angle - kPi : angle + kPi);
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
