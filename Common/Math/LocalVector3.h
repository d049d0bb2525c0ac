// LocalVector3: three floats x, y, z of a point in a room's own frame (room path data). Saved
// as the three floats; ordered x first, then y, then z, so it can key a sorted map.
#pragma once

namespace Common
{
struct LocalVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const LocalVector3& other) const = default;
    bool operator<(const LocalVector3& other) const
    {
        if (x != other.x)
            return x < other.x;
        if (y != other.y)
            return y < other.y;
        return z < other.z;
    }

    template <typename S> void Serialize(S serializer)
    {
        serializer.SerializeFloat(&x);
        serializer.SerializeFloat(&y);
        serializer.SerializeFloat(&z);
    }
};
} // namespace Common
