// RoomPathData: what a room's path file holds, in the serializer's form: the path segments
// (pairs of points in room space, sorted by their first point) and the path points.
#pragma once

#include "Common/Math/LocalVector3.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
struct RoomPathData
{
    Common::TMap<Common::LocalVector3, Common::LocalVector3> m_segments;
    Common::TArray<Common::LocalVector3> m_points;

    // The segments (as an array of 24-byte key and value pairs), then the points.
    void Serialize(ZorRenderer::Serializer s);
    void Clear();
    bool IsEmpty() const { return m_segments.Count() == 0 && m_points.Count() == 0; }
};
} // namespace Gnar
