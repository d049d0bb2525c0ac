// Matrix4 products, transpose, inverse, view builders and vector transforms.
#include "Common/Math/Matrix4.h"

namespace Common
{
// Builds, inverts and multiplies 4 x 4 matrices and applies them to vectors. Products follow the
// column-vector rule: in A x B, B acts first. The operations fill a separate result and leave
// their operands alone, so a matrix may be multiplied by itself. Both view builders make three
// perpendicular unit axes through Normalised and hand them to FromRows. TransformCoord goes
// through Transform and then divides by the fourth component.
Matrix4 Matrix4::Identity()
{
    Matrix4 result;
    for (int i = 0; i < 4; ++i)
        result(i, i) = 1.0f;
    return result;
}

namespace
{
// Works on its own copy, because Normalize changes the vector in place and the callers pass
// temporaries or const references.
Vector3 Normalised(Vector3 v)
{
    v.Normalize();
    return v;
}

// Rows x, y, z with the fourth components given, and (0, 0, 0, 1).
Matrix4 FromRows(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& last)
{
    Matrix4 result;
    const Vector3 rows[3] = {x, y, z};
    for (int row = 0; row < 3; ++row)
    {
        result(row, 0) = rows[row].x;
        result(row, 1) = rows[row].y;
        result(row, 2) = rows[row].z;
        // The fourth components form the last column, which is the translation for column vectors.
        result(row, 3) = last[row];
    }
    // The result starts as all zeros, so this one element completes the bottom row.
    result(3, 3) = 1.0f;
    return result;
}
} // namespace

Matrix4 Matrix4::ViewFromDirection(const Vector3& direction, const Vector3& up, bool variant)
{
    const Vector3 z = Normalised(variant ? direction.Scale(-1.0f) : direction);
    // up must not be parallel to z, or the cross product is zero and leaves no axis to normalise.
    // With direction (0, 0, 1), up (0, 1, 0) and variant false, X is (1, 0, 0), Y is (0, 1, 0) and
    // the result is the identity.
    const Vector3 x = Normalised(up.Cross(z));
    const Vector3 y = Normalised(z.Cross(x));
    return FromRows(x, y, z, {});
}

Matrix4 Matrix4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    const Vector3 z = Normalised(eye.Minus(target));
    const Vector3 x = Normalised(up.Cross(z));
    const Vector3 y = Normalised(z.Cross(x));
    // The last column is the rotated eye negated, so the eye itself lands on the origin. For eye
    // (0, 0, 5), target (0, 0, 0) and up (0, 1, 0) it is (0, 0, -5), and the target ends up 5
    // units along negative Z.
    return FromRows(x, y, z, {-x.Dot(eye), -y.Dot(eye), -z.Dot(eye)});
}

Matrix4 Matrix4::Inverse() const
{
    const float* a = m;
    Matrix4 result;
    float* inv = result.m;
    // These sixteen sums are the cofactors, already transposed: the group 0, 4, 8, 12 is the first
    // column of the result and belongs to the first row of the source.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expansion along the first row reuses the first column of cofactors, so it has to run before
    // they are scaled.
    const float determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The limit is absolute and does not follow the matrix's scale: a uniform scale of 0.005 has
    // determinant 1.25e-7 and also yields the identity.
    if (determinant >= -1e-6f && determinant <= 1e-6f)
        return Identity();
    const float scale = 1.0f / determinant;
    for (float& value : result.m)
        value *= scale;
    return result;
}

Matrix4 Matrix4::Multiply(const Matrix4& b) const
{
    Matrix4 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            // The terms are added in the order k = 0 to 3; float addition is not associative, so
            // another order could change the last bits.
            for (int k = 0; k < 4; ++k)
                sum += (*this)(row, k) * b(k, column);
            result(row, column) = sum;
        }
    return result;
}

Matrix4 Matrix4::Transpose() const
{
    Matrix4 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result(row, column) = (*this)(column, row);
    return result;
}

Vector4 Matrix4::Transform(const Vector4& v) const
{
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4] = {};
    for (int row = 0; row < 4; ++row)
        out[row] = (*this)(row, 0) * in[0] + (*this)(row, 1) * in[1] + (*this)(row, 2) * in[2] +
                   (*this)(row, 3) * in[3];
    return {out[0], out[1], out[2], out[3]};
}

Vector3 Matrix4::TransformCoord(const Vector3& v) const
{
    // A fourth component of 1 lets the translation column take effect.
    const Vector4 t = Transform(Vector4(v.x, v.y, v.z, 1.0f));
    // With a bottom row of (0, 0, 0, 1) the divisor is 1 and nothing changes; a projection gets
    // its perspective divide here and needs a non-zero t.w.
    return {t.x / t.w, t.y / t.w, t.z / t.w};
}
} // namespace Common
