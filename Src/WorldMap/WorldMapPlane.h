// CWorldMapPlane: the plane z = 0, the world map's surface when its model cannot be read.
#pragma once

#include "Src/WorldMap/WorldMapSurface.h"

namespace Gnar
{
class CWorldMapPlane : public IWorldMapSurface
{
public:
    // A ray meets the plane when it heads towards it (or starts on it).
    bool RayTest(const Common::Vector3& origin, const Common::Vector3& direction,
                 float& distance) const override;
};
} // namespace Gnar
