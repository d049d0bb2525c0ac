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
    // A view rotation from a direction: the back axis Z is -direction (variant) or direction,
    // normalised; X = normalised up x Z, Y = normalised Z x X; rows X, Y, Z and (0, 0, 0, 1).
    static Matrix4 ViewFromDirection(const Vector3& direction, const Vector3& up, bool variant);
    // A view from an eye: Z = normalised eye - target, X and Y as above; rows X, Y, Z carry
    // -X.eye, -Y.eye, -Z.eye in their last column.
    static Matrix4 LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);

    float operator()(int row, int column) const { return m[row * 4 + column]; }
    float& operator()(int row, int column) { return m[row * 4 + column]; }
    bool operator==(const Matrix4& other) const = default;

    // this x b
    Matrix4 Multiply(const Matrix4& b) const;
    Matrix4 Transpose() const;
    // The inverse by cofactors; the identity when |determinant| <= 1e-6.
    Matrix4 Inverse() const;
    // Row i's first three components.
    Vector3 Row3(int row) const { return {m[row * 4], m[row * 4 + 1], m[row * 4 + 2]}; }
    // this x v
    Vector4 Transform(const Vector4& v) const;
    // (this x (v, 1)) divided by its fourth component.
    Vector3 TransformCoord(const Vector3& v) const;
};
} // namespace Common
