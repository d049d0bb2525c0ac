// FixedVector3: a world position of three signed 64-bit fixed-point values. A grid cell of
// 100 world units is 2^26 units. The conversions from and to floats are the only place where
// floats meet positions; their rounding is part of the lockstep contract, so every peer must
// get the same bits from them.
#pragma once

#include <cstdint>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"

namespace Common
{
struct FixedVector3
{
    // Fixed-point units per world unit: the float nearest to 2^26 / 100.
    static constexpr float kUnitsPerWorldUnit = 671088.625f;
    static constexpr int64_t kCellUnits = int64_t(1) << 26;

    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;

    constexpr FixedVector3() = default;
    constexpr FixedVector3(int64_t x_, int64_t y_, int64_t z_) : x(x_), y(y_), z(z_) {}

    bool operator==(const FixedVector3& other) const = default;

    // Each component: v x 671088.625 + 0.5 in double, truncated toward zero (-1.3 gives
    // -872414). NaN and values beyond the 64-bit range give INT64_MIN.
    static FixedVector3 FromVector3(const Vector3& v);
    static int64_t FromWorld(float value);
    // Each component divided by 671088.625 in double, rounded to float.
    Vector3 ToVector3() const;
    static float ToWorld(int64_t value);

    // Component-wise 64-bit sum and difference (wrapping, never undefined).
    FixedVector3 Add(const FixedVector3& p) const;
    FixedVector3 Subtract(const FixedVector3& p) const;
    // This position minus the float vector converted as by FromVector3.
    FixedVector3 SubtractVector3(const Vector3& v) const;
    void Copy(const FixedVector3& p) { *this = p; }
};

// p + FixedVector3::FromVector3 (v), component by component.
FixedVector3 AddOffsetToPosition(const FixedVector3& p, const Vector3& v);

// The world position of the centre of cell (x, y) of a grid placed at origin with the given
// orientation: the local centre (x x 2^26 + 2^25, y x 2^26 + 2^25, 0) as floats, rotated,
// moved by the origin (the sum rounded to float) and converted back to fixed point.
FixedVector3 CellCentreToPosition(int32_t x, int32_t y, const Quaternion& orientation, const Vector3& origin);
} // namespace Common
