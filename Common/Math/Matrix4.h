// Matrix4: sixteen floats, row-major (element [row][column] at row x 4 + column). Points are
// column vectors, so a transform is M x (x, y, z, 1) and the translation is the fourth column.
#pragma once

#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"

namespace Common
{
struct Matrix4
{
    float m[16] = {};

    static Matrix4 Identity();

    float operator()(int row, int column) const { return m[row * 4 + column]; }
    float& operator()(int row, int column) { return m[row * 4 + column]; }
    bool operator==(const Matrix4& other) const = default;

    // this x b
    Matrix4 Multiply(const Matrix4& b) const;
    Matrix4 Transpose() const;
    // this x v
    Vector4 Transform(const Vector4& v) const;
    // (this x (v, 1)) divided by its fourth component.
    Vector3 TransformCoord(const Vector3& v) const;
};
} // namespace Common
