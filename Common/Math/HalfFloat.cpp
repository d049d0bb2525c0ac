// Half float conversions by bit manipulation.
#include "Common/Math/HalfFloat.h"

#include <bit>

namespace Common
{
uint16_t FloatToHalf(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    const int32_t exponent = int32_t((bits >> 23) & 0xFFu);
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent == 0xFF)
    {
        if (mantissa == 0)
            return uint16_t(sign | 0x7C00u);
        // A NaN whose payload lies only in the dropped bits keeps its lowest bit set.
        const uint16_t payload = uint16_t(mantissa >> 13);
        return uint16_t(sign | 0x7C00u | (payload != 0 ? payload : 1u));
    }
    const int32_t rebased = exponent - 127 + 15;
    if (rebased >= 31)
        return uint16_t(sign | 0x7C00u);
    if (rebased >= 1)
        return uint16_t(sign | uint32_t(rebased) << 10 | mantissa >> 13);
    // Subnormal: the significand with its leading one, shifted into units of 2^-24.
    const int32_t shift = 14 - rebased;
    if (shift > 24)
        return 0;
    const uint32_t fraction = (mantissa | 0x800000u) >> shift;
    if (fraction == 0)
        return 0;
    return uint16_t(sign | fraction);
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0x1F)
        return std::bit_cast<float>(sign | 0x7F800000u | mantissa << 13);
    if (exponent != 0)
        return std::bit_cast<float>(sign | (exponent + 112) << 23 | mantissa << 13);
    if (mantissa == 0)
        return std::bit_cast<float>(sign);
    // Subnormal: normalise the mantissa into a float exponent.
    uint32_t shifted = mantissa;
    uint32_t floatExponent = 113;
    while ((shifted & 0x400u) == 0)
    {
        shifted <<= 1;
        --floatExponent;
    }
    return std::bit_cast<float>(sign | floatExponent << 23 | (shifted & 0x3FFu) << 13);
}
} // namespace Common
