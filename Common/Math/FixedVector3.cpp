// FixedVector3 conversions and arithmetic.
#include "Common/Math/FixedVector3.h"

#include <limits>

namespace Common
{
namespace
{
// Sums are made unsigned, where overflow wraps by definition, and turned back here: INT64_MAX plus
// 1 gives INT64_MIN.
int64_t Wrap(uint64_t value)
{
    return static_cast<int64_t>(value);
}
} // namespace

int64_t FixedVector3::FromWorld(float value)
{
    // The 0.5 is added before a truncation toward zero, so 2.6 units give 3 while -2.6 units give
    // -2.
    const double scaled = static_cast<double>(value) * static_cast<double>(kUnitsPerWorldUnit) + 0.5;
    // The processor's truncation gives INT64_MIN outside the range; keep that without the
    // undefined conversion.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // Written as a negated range test so that NaN, which fails both comparisons, also takes this
    // branch.
    if (!(scaled > -kLimit && scaled < kLimit))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(scaled);
}

float FixedVector3::ToWorld(int64_t value)
{
    // Divides in double and rounds once to float, whose 24 bits of precision drop the low units of
    // large values.
    return static_cast<float>(static_cast<double>(value) / static_cast<double>(kUnitsPerWorldUnit));
}

FixedVector3 FixedVector3::FromVector3(const Vector3& v)
{
    return {FromWorld(v.x), FromWorld(v.y), FromWorld(v.z)};
}

Vector3 FixedVector3::ToVector3() const
{
    return {ToWorld(x), ToWorld(y), ToWorld(z)};
}

FixedVector3 FixedVector3::Add(const FixedVector3& p) const
{
    return {Wrap(uint64_t(x) + uint64_t(p.x)), Wrap(uint64_t(y) + uint64_t(p.y)),
            Wrap(uint64_t(z) + uint64_t(p.z))};
}

FixedVector3 FixedVector3::Subtract(const FixedVector3& p) const
{
    return {Wrap(uint64_t(x) - uint64_t(p.x)), Wrap(uint64_t(y) - uint64_t(p.y)),
            Wrap(uint64_t(z) - uint64_t(p.z))};
}

FixedVector3 FixedVector3::SubtractVector3(const Vector3& v) const
{
    return Subtract(FromVector3(v));
}

FixedVector3 AddOffsetToPosition(const FixedVector3& p, const Vector3& v)
{
    return p.Add(FixedVector3::FromVector3(v));
}

FixedVector3 CellCentreToPosition(int32_t x, int32_t y, const Quaternion& orientation, const Vector3& origin)
{
    const int64_t half = FixedVector3::kCellUnits / 2;
    // Half a cell moves from the corner to the centre: cell (2, 0) lies 2.5 cells along x and 0.5
    // along y.
    const FixedVector3 local(x * FixedVector3::kCellUnits + half, y * FixedVector3::kCellUnits + half, 0);
    // Rotates about the grid's own zero point before adding origin; the other way round, origin
    // would be turned too. This step runs on Vector3 values, so the result is no finer than they
    // are.
    const Vector3 world = orientation.RotateVector(local.ToVector3()).Plus(origin);
    return FixedVector3::FromVector3(world);
}
} // namespace Common
