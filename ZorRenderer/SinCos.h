// SinCos: sine and cosine of an angle from -pi to pi for the emission of particle systems,
// on FastSinCos after folding the angle into its first quarter turn.
#pragma once

namespace ZorRenderer
{
// A negative angle is negated (the sine changes sign); above pi/2 it loses pi/2 once, the
// sine becomes the quarter's cosine and the cosine minus its sine.
void SinCos(float angle, float& sine, float& cosine);
} // namespace ZorRenderer
