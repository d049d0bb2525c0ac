// FastSinCos: the two polynomials.
#include "Common/Math/FastSinCos.h"

namespace Common
{
void FastSinCos(float angle, float& sine, float& cosine)
{
    const float t = angle * angle;
    sine = angle * (1.0f + t * (0.00761f * t - 0.16605f));
    cosine = 1.0f + t * (0.03705f * t - 0.4967f);
}
} // namespace Common
