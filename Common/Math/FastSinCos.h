// FastSinCos: sine and cosine by short polynomials in single precision, for angles from 0 to
// pi/2 (no range check). Every intermediate result is rounded to a float, so every machine
// computes the same bits.
#pragma once

namespace Common
{
// t = angle²; sine = angle (1 + t (0.00761 t - 0.16605)); cosine = 1 + t (0.03705 t - 0.4967).
void FastSinCos(float angle, float& sine, float& cosine);
} // namespace Common
