// The plane under the world map.
#include "Src/WorldMap/WorldMapPlane.h"

namespace Gnar
{
// Solves for the distance at which the ray's height reaches zero: from z 5000 with direction z -1
// it gives 5000.
bool CWorldMapPlane::RayTest(const Common::Vector3& origin, const Common::Vector3& direction,
                             float& distance) const
{
    if (origin.z == 0.0f)
    {
        distance = 0.0f;
        return true;
    }
    if (direction.z == 0.0f)
        return false;
    const float along = -origin.z / direction.z;
    // Written negated so that NaN is refused along with planes behind the origin.
    if (!(along >= 0.0f))
        return false;
    distance = along;
    return true;
}
} // namespace Gnar
