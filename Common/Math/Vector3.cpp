// Vector3 lengths, normalisation and ordering.
#include "Common/Math/Vector3.h"

#include <bit>
#include <cstdint>

#include "Common/Math/Scalar.h"

namespace Common
{
float Vector3::Length() const
{
    return Sqrt(LengthSquared());
}

float Vector3::Normalize()
{
    // Taken before the components change, so all three are divided by the same former length.
    const float length = Length();
    x /= length;
    y /= length;
    z /= length;
    return length;
}

float Vector3::NormalizeFast()
{
    // Unlike Normalize, this hands back the factor: (0, 3, 4) gives about 0.2, not 5.
    const float r = FastInverseSqrt(LengthSquared());
    x *= r;
    y *= r;
    z *= r;
    return r;
}

void Vector3::Add(const Vector3& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
}

// A component decides only when it differs: (1, 2, 9) is less than (1, 3, 0) by y. Equal vectors
// give false.
bool Vector3::Less(const Vector3& v) const
{
    if (x < v.x)
        return true;
    if (x > v.x)
        return false;
    if (y < v.y)
        return true;
    if (y > v.y)
        return false;
    return z < v.z;
}

bool Vector3::Greater(const Vector3& v) const
{
    return v.Less(*this);
}
} // namespace Common
