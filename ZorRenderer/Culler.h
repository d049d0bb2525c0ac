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
    // How children are tested: one at a time, or four at once against each plane (the same
    // cells and remembered planes).
    enum EPath
    {
        PATH_SCALAR,
        PATH_WIDE,
    };
    using Cells = std::vector<const LOctreeRoot::Cell*>;

    // The caller holds the octree's lock: appends the cells, parents first. Culling writes
    // the cells' remembered planes.
    static void Collect(LOctreeRoot& octree, const Camera& camera, Cells& cells, bool cull,
                        EPath path = PATH_WIDE);
    // The same against planes computed already (camera-relative, about reference).
    static void Collect(LOctreeRoot& octree, const FrustumPlanes& planes, Cells& cells, bool cull,
                        EPath path = PATH_WIDE);

private:
    static void AppendAll(LOctreeRoot& octree, int32_t index, Cells& cells);
    static void CullCell(LOctreeRoot& octree, const FrustumPlanes& planes, int32_t index, uint32_t mask,
                         Cells& cells, EPath path);
    // What follows a cell's test: the rejecting plane kept, all of it, or it and its children.
    static void Conclude(LOctreeRoot& octree, const FrustumPlanes& planes, int32_t index, int32_t result,
                         uint32_t outgoing, uint32_t remembered, Cells& cells, EPath path);
    static void CullChildren(LOctreeRoot& octree, const FrustumPlanes& planes, int32_t index, uint32_t mask,
                             Cells& cells, EPath path);
    // The children four at a time, each plane of the mask once for the four.
    static void CullChildrenWide(LOctreeRoot& octree, const FrustumPlanes& planes, int32_t index,
                                 uint32_t mask, Cells& cells);
    // The half-extent of a cell's box in fixed point.
    static int64_t HalfExtent(const LOctreeRoot& octree, int32_t level);
    static Common::Vector3 Centre(const LOctreeRoot& octree, const LOctreeRoot::Cell& cell,
                                  const FrustumPlanes& planes);
};
} // namespace ZorRenderer
