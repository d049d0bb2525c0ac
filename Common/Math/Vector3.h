// Vector3: three floats x, y, z with the component arithmetic of the game.
#pragma once

namespace Common
{
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Exact comparison of every component.
    bool operator==(const Vector3& other) const = default;

    float Length() const;
    float LengthSquared() const { return x * x + y * y + z * z; }
    // Divides by the length in place and returns the former length (a zero vector gives NaN).
    float Normalize();
    // Scales by the inverse length from the bit trick with one Newton step; returns that
    // inverse length.
    float NormalizeFast();

    void Add(const Vector3& v);
    Vector3 Plus(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3 Minus(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3 Scale(float s) const { return {x * s, y * s, z * s}; }
    Vector3 MultiplyComponents(const Vector3& v) const { return {x * v.x, y * v.y, z * v.z}; }
    Vector3 Cross(const Vector3& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }

    // Lexicographic order: x first, then y, then z.
    bool Less(const Vector3& v) const;
    bool Greater(const Vector3& v) const;

    Vector3 operator+(const Vector3& v) const { return Plus(v); }
    Vector3 operator-(const Vector3& v) const { return Minus(v); }
    Vector3 operator*(float s) const { return Scale(s); }

    // Component by index 0..2 (x, y, z).
    float operator[](int axis) const { return axis == 0 ? x : (axis == 1 ? y : z); }
    float& operator[](int axis) { return axis == 0 ? x : (axis == 1 ? y : z); }
};
} // namespace Common
