// SinCos: the fold and the polynomials.
#include "ZorRenderer/SinCos.h"

#include "Common/Math/FastSinCos.h"

namespace ZorRenderer
{
void SinCos(float angle, float& sine, float& cosine)
{
    constexpr float kHalfPi = 1.5707964f;
    float sign = 1.0f;
    if (angle < 0.0f)
    {
        angle = -angle;
        sign = -1.0f;
    }
    const bool folded = angle > kHalfPi;
    if (folded)
        angle -= kHalfPi;
    float p = 0.0f;
    float q = 0.0f;
    Common::FastSinCos(angle, p, q);
    if (!folded)
    {
        // The sign goes to the sine alone, because cosine is the same for an angle and its
        // negative.
        sine = p * sign;
        cosine = q;
        return;
    }
    sine = q * sign;
    cosine = p * -1.0f;
}
} // namespace ZorRenderer
