// Quaternion products, conversions to and from axes, angles and matrices.
#include "Common/Math/Quaternion.h"

#include <cmath>

#include "Common/Math/Matrix4.h"
#include "Common/Math/Scalar.h"

namespace Common
{
// Composes rotations and converts them to and from axis and angle, vector pairs and matrices.
// Multiply is the base of RotateVector, and FromAxes goes through FromMatrix3, which reads the
// same column-vector layout that ToMatrix4 writes. RotateVector, ToAxisAngle and ToMatrix4 expect
// a unit quaternion; of the conversions, FromVectors alone normalises its result.
Quaternion Quaternion::Multiply(const Quaternion& q) const
{
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
}

Vector3 Quaternion::RotateVector(const Vector3& v) const
{
    // The conjugate stands in for the inverse, which holds at norm 1; a quaternion of norm 2 would
    // also lengthen the vector fourfold.
    const Quaternion rotated = Multiply(Quaternion(v.x, v.y, v.z, 0.0f)).Multiply(Conjugate());
    return {rotated.x, rotated.y, rotated.z};
}

Quaternion Quaternion::Inverse() const
{
    const float normSquared = x * x + y * y + z * z + w * w;
    if (normSquared == 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return {-x / normSquared, -y / normSquared, -z / normSquared, w / normSquared};
}

void Quaternion::Normalize()
{
    // At least one component must be non-zero, as a zero norm would turn all four into NaN.
    const float norm = Sqrt(x * x + y * y + z * z + w * w);
    x /= norm;
    y /= norm;
    z /= norm;
    w /= norm;
}

Quaternion Quaternion::FromAxisAngle(float radians, const Vector3& axis)
{
    // Half the angle, because RotateVector applies the quaternion on both sides. A quarter turn
    // about (0, 0, 1) gives about (0, 0, 0.7071, 0.7071).
    const float half = radians * 0.5f;
    const float s = Sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, Cos(half)};
}

void Quaternion::ToAxisAngle(float& radians, Vector3& axis) const
{
    const float length = Sqrt(x * x + y * y + z * z);
    if (length < 0.001f)
    {
        radians = 0.0f;
        axis = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    // A negative w gives an angle above pi: w = -0.5 means 4 pi / 3.
    radians = 2.0f * Acos(w);
    axis = Vector3(x / length, y / length, z / length);
}

Quaternion Quaternion::FromVectors(const Vector3& from, const Vector3& to)
{
    Quaternion q;
    // This is |from| |to| (1 + cos), and the cross product below has length |from| |to| sin, so
    // normalising yields the half angle without trigonometry. (1, 0, 0) to (0, 1, 0) gives w = 1
    // and axis (0, 0, 1), a quarter turn.
    q.w = Sqrt(from.LengthSquared() * to.LengthSquared()) + from.Dot(to);
    if (q.w < 0.0001f)
    {
        // Opposite vectors: half a turn about an axis perpendicular to from. (-z, 0, x) is
        // perpendicular only while from.y is 0; otherwise (0, -z, y) is.
        const Vector3 axis = from.y == 0.0f ? Vector3(-from.z, 0.0f, from.x) : Vector3(0.0f, -from.z, from.y);
        q = Quaternion(axis.x, axis.y, axis.z, 0.0f);
    }
    else
    {
        const Vector3 axis = from.Cross(to);
        q.x = axis.x;
        q.y = axis.y;
        q.z = axis.z;
    }
    q.Normalize();
    return q;
}

Quaternion Quaternion::FromMatrix3(const Matrix4& m)
{
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    Quaternion q;
    // For a rotation the trace is 4 w^2 - 1, so here s is above 1 and the division is well
    // conditioned.
    if (trace > 0.0f)
    {
        const float s = Sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        const float t = 0.5f / s;
        q.x = (m(2, 1) - m(1, 2)) * t;
        q.y = (m(0, 2) - m(2, 0)) * t;
        q.z = (m(1, 0) - m(0, 1)) * t;
        return q;
    }
    static constexpr int kNext[3] = {1, 2, 0};
    int i = 0;
    // Picks the largest diagonal element, hence the largest of x, y and z, which keeps s at 1 or
    // more for a rotation. The diagonal (1, -1, -1) gives i = 0, s = 2 and the quaternion (1, 0,
    // 0, 0).
    if (m(1, 1) > m(0, 0))
        i = 1;
    if (m(2, 2) > m(i, i))
        i = 2;
    const int j = kNext[i];
    const int k = kNext[j];
    const float s = Sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0f);
    q[i] = s * 0.5f;
    const float t = 0.5f / s;
    q.w = (m(k, j) - m(j, k)) * t;
    q[j] = (m(j, i) + m(i, j)) * t;
    q[k] = (m(k, i) + m(i, k)) * t;
    return q;
}

Quaternion Quaternion::FromAxes(const Vector3& a, const Vector3& b, const Vector3& c)
{
    Matrix4 m = Matrix4::Identity();
    for (int row = 0; row < 3; ++row)
    {
        // The axes must be perpendicular unit vectors with c x b = a, or the matrix is no
        // rotation.
        m(row, 0) = c[row];
        m(row, 1) = b[row];
        m(row, 2) = a[row];
    }
    return FromMatrix3(m);
}

Matrix4 Quaternion::ToMatrix4() const
{
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z;
    const float wx = w * x, wy = w * y, wz = w * z;
    Matrix4 m = Matrix4::Identity();
    m(0, 0) = 1.0f - 2.0f * (yy + zz);
    m(0, 1) = 2.0f * (xy - wz);
    m(0, 2) = 2.0f * (xz + wy);
    m(1, 0) = 2.0f * (xy + wz);
    m(1, 1) = 1.0f - 2.0f * (xx + zz);
    m(1, 2) = 2.0f * (yz - wx);
    m(2, 0) = 2.0f * (xz - wy);
    m(2, 1) = 2.0f * (yz + wx);
    m(2, 2) = 1.0f - 2.0f * (xx + yy);
    return m;
}
} // namespace Common
