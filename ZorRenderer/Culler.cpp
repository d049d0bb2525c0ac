// Culler: every cell, or the hierarchical cull with remembered planes.
#include "ZorRenderer/Culler.h"

#include "Common/Assert.h"
#include "ZorRenderer/Camera.h"

namespace ZorRenderer
{
void Culler::Collect(LOctreeRoot& octree, const Camera& camera, std::vector<const LOctreeRoot::Cell*>& cells,
                     bool cull)
{
    FrustumPlanes planes;
    Frustum::ComputePlanes(camera.GetFrustum(), camera.GetView(), camera.GetPosition(), planes);
    Collect(octree, planes, cells, cull);
}

void Culler::Collect(LOctreeRoot& octree, const FrustumPlanes& planes,
                     std::vector<const LOctreeRoot::Cell*>& cells, bool cull)
{
    if (octree.m_cells.empty())
        return;
    if (!cull)
        AppendAll(octree, 0, cells);
    else
        CullCell(octree, planes, 0, Frustum::kAllPlanes, cells);
}

void Culler::AppendAll(LOctreeRoot& octree, int32_t index, std::vector<const LOctreeRoot::Cell*>& cells)
{
    const LOctreeRoot::Cell& cell = octree.m_cells[size_t(index)];
    cells.push_back(&cell);
    if (cell.IsLeaf())
        return;
    for (int32_t child = 0; child < 8; ++child)
        AppendAll(octree, index + cell.firstChild + child, cells);
}

void Culler::CullCell(LOctreeRoot& octree, const FrustumPlanes& planes, int32_t index, uint32_t mask,
                      std::vector<const LOctreeRoot::Cell*>& cells)
{
    LOctreeRoot::Cell& cell = octree.m_cells[size_t(index)];
    const int32_t level = cell.GetLevel();
    // Below the root the box is twice the cell, for links that overhang it.
    const int64_t half = level == 0 ? octree.m_size : octree.GetDiameter() >> level;
    const Common::FixedVector3 world{octree.m_origin.x + cell.centre.x, octree.m_origin.y + cell.centre.y,
                                     octree.m_origin.z + cell.centre.z};
    const Common::Vector3 centre = Frustum::Relative(world, planes.reference);
    uint32_t remembered = (cell.flags & LOctreeRoot::Cell::kPlaneMask) >> LOctreeRoot::Cell::kPlaneShift;
    uint32_t outgoing = 0;
    const int32_t result =
        Frustum::TestBox(planes, centre, Common::FixedVector3::ToWorld(half), mask, outgoing, remembered);
    if (result == Frustum::BOX_OUTSIDE)
    {
        if (remembered > 5)
        {
            Common::EngineAssert(LOG_POS, "invalid plane id");
            return;
        }
        cell.flags = uint16_t((cell.flags & ~LOctreeRoot::Cell::kPlaneMask) |
                              (remembered << LOctreeRoot::Cell::kPlaneShift));
        return;
    }
    if (result == Frustum::BOX_INSIDE)
    {
        AppendAll(octree, index, cells);
        return;
    }
    cells.push_back(&cell);
    if (cell.IsLeaf())
        return;
    for (int32_t child = 0; child < 8; ++child)
        CullCell(octree, planes, index + cell.firstChild + child, outgoing, cells);
}
} // namespace ZorRenderer
