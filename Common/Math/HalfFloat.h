// Half floats (IEEE 754 binary16) as the particle and ground data store them: written by
// truncating the mantissa, read back exactly.
#pragma once

#include <cstdint>

namespace Common
{
// The float's mantissa cut to 10 bits. Values past the half range give infinity with their
// sign; a NaN stays a NaN (its mantissa kept non-zero); values below the smallest normal become
// subnormals down to 2^-24, and anything smaller becomes +0 whatever its sign.
uint16_t FloatToHalf(float value);
// The exact float of a half, subnormals, infinities and NaN included.
float HalfToFloat(uint16_t half);
} // namespace Common
