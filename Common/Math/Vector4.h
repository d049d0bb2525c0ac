// Vector4: four floats x, y, z, w, the operand of a 4 x 4 matrix transform.
#pragma once

namespace Common
{
struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    bool operator==(const Vector4& other) const = default;
};
} // namespace Common
