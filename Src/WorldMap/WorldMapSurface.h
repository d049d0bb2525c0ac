// IWorldMapSurface: what the world map's layout casts its rays at. It is built from data that
// every peer reads alike, never from what the render thread has loaded, so every peer lays out
// the same points.
#pragma once

#include "Common/Math/Vector3.h"

namespace Gnar
{
class IWorldMapSurface
{
public:
    virtual ~IWorldMapSurface() = default;
    // Whether the ray from origin along direction (of length 1) meets the surface; distance
    // receives how far along the ray it does.
    virtual bool RayTest(const Common::Vector3& origin, const Common::Vector3& direction,
                         float& distance) const = 0;
};
} // namespace Gnar
