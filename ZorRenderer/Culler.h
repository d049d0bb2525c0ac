// Culler: the octree cells a camera may see. Without culling every cell comes, each followed by
// its children; with it the cells are culled from the root down against the camera's planes:
// a cell outside remembers the plane that rejected it (tested first next time), one inside
// comes with all its descendants untested, one straddling comes and its children are tested
// against only the planes it straddles.
#pragma once

#include <vector>

#include "ZorRenderer/Frustum.h"
#include "ZorRenderer/OctreeRoot.h"

namespace ZorRenderer
{
class Camera;

class Culler
{
public:
    // The caller holds the octree's lock: appends the cells, parents first. Culling writes
    // the cells' remembered planes.
    static void Collect(LOctreeRoot& octree, const Camera& camera,
                        std::vector<const LOctreeRoot::Cell*>& cells, bool cull);
    // The same against planes computed already (camera-relative, about reference).
    static void Collect(LOctreeRoot& octree, const FrustumPlanes& planes,
                        std::vector<const LOctreeRoot::Cell*>& cells, bool cull);

private:
    static void AppendAll(LOctreeRoot& octree, int32_t index, std::vector<const LOctreeRoot::Cell*>& cells);
    static void CullCell(LOctreeRoot& octree, const FrustumPlanes& planes, int32_t index, uint32_t mask,
                         std::vector<const LOctreeRoot::Cell*>& cells);
};
} // namespace ZorRenderer
