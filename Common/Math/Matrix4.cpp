// Matrix4 products, transpose and vector transforms.
#include "Common/Math/Matrix4.h"

namespace Common
{
Matrix4 Matrix4::Identity()
{
    Matrix4 result;
    for (int i = 0; i < 4; ++i)
        result(i, i) = 1.0f;
    return result;
}

Matrix4 Matrix4::Multiply(const Matrix4& b) const
{
    Matrix4 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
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
    const Vector4 t = Transform(Vector4(v.x, v.y, v.z, 1.0f));
    return {t.x / t.w, t.y / t.w, t.z / t.w};
}
} // namespace Common
