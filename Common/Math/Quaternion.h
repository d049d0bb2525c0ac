// Quaternion: a rotation as four floats x, y, z, w (w last); the identity is (0, 0, 0, 1).
#pragma once

#include "Common/Math/Vector3.h"

namespace Common
{
struct Matrix4;

struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Exact comparison of the four components.
    bool operator==(const Quaternion& other) const = default;
    bool Equals(const Quaternion& other) const { return *this == other; }

    // Hamilton product this x q (applied to a vector, q rotates first).
    Quaternion Multiply(const Quaternion& q) const;
    // Vector part of this x (v, 0) x conjugate(this).
    Vector3 RotateVector(const Vector3& v) const;
    Quaternion Conjugate() const { return {-x, -y, -z, w}; }
    // Conjugate divided by the squared norm; the zero quaternion gives itself.
    Quaternion Inverse() const;
    // Divides the four components by the norm in place.
    void Normalize();

    // (axis x sin(angle / 2), cos(angle / 2)); the axis is used as given.
    static Quaternion FromAxisAngle(float radians, const Vector3& axis);
    // Angle 0 and axis (0, 0, 0) when the vector part is shorter than 0.001.
    void ToAxisAngle(float& radians, Vector3& axis) const;
    // Shortest rotation taking the direction of from to that of to, normalised.
    static Quaternion FromVectors(const Vector3& from, const Vector3& to);
    // From the upper 3 x 3 of a rotation matrix (column vectors).
    static Quaternion FromMatrix3(const Matrix4& m);
    // FromMatrix3 of the matrix whose columns are c, b and a.
    static Quaternion FromAxes(const Vector3& a, const Vector3& b, const Vector3& c);
    // The rotation matrix with zero translation and [3][3] = 1.
    Matrix4 ToMatrix4() const;

    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
};
} // namespace Common
