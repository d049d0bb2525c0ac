// Culler: every cell, or the hierarchical cull with remembered planes.
#include "ZorRenderer/Culler.h"

#include "Common/Assert.h"
#include "ZorRenderer/Camera.h"

namespace ZorRenderer
{
// Walks an octree's flat cell array from the root at index 0 and appends pointers to the cells
// that pass. CullCell and CullChildrenWide only differ in how they test; both hand each result to
// Conclude, which stores the rejecting plane, takes the whole subtree, or goes down through
// CullChildren. The plane mask narrows on the way down, and the planes remembered in the cell
// flags carry over from one cull to the next.
void Culler::Collect(LOctreeRoot& octree, const Camera& camera, Cells& cells, bool cull, EPath path)
{
    FrustumPlanes planes;
    Frustum::ComputePlanes(camera.GetFrustum(), camera.GetView(), camera.GetPosition(), planes);
    Collect(octree, planes, cells, cull, path);
}

void Culler::Collect(LOctreeRoot& octree, const FrustumPlanes& planes, Cells& cells, bool cull, EPath path)
{
    if (octree.m_cells.empty())
        return;
    if (!cull)
        AppendAll(octree, 0, cells);
    else
        CullCell(octree, planes, 0, Frustum::kAllPlanes, cells, path);
}

void Culler::AppendAll(LOctreeRoot& octree, int32_t index, Cells& cells)
{
    const LOctreeRoot::Cell& cell = octree.m_cells[size_t(index)];
    cells.push_back(&cell);
    if (cell.IsLeaf())
        return;
    // firstChild is an offset from the cell's own index, and the eight children lie side by side:
    // cell 10 with firstChild 7 has children 17 to 24.
    for (int32_t child = 0; child < 8; ++child)
        AppendAll(octree, index + cell.firstChild + child, cells);
}

// Halves with each level: a diameter of 1024 gives 512 at level 1 and 128 at level 3.
int64_t Culler::HalfExtent(const LOctreeRoot& octree, int32_t level)
{
    // Below the root the box is twice the cell, for links that overhang it.
    return level == 0 ? octree.m_size : octree.GetDiameter() >> level;
}

Common::Vector3 Culler::Centre(const LOctreeRoot& octree, const LOctreeRoot::Cell& cell,
                               const FrustumPlanes& planes)
{
    // Cell centres are stored relative to the octree's origin. The sum is made in fixed point,
    // before it becomes a vector about the planes' reference.
    const Common::FixedVector3 world{octree.m_origin.x + cell.centre.x, octree.m_origin.y + cell.centre.y,
                                     octree.m_origin.z + cell.centre.z};
    return Frustum::Relative(world, planes.reference);
}

void Culler::CullCell(LOctreeRoot& octree, const FrustumPlanes& planes, int32_t index, uint32_t mask,
                      Cells& cells, EPath path)
{
    const LOctreeRoot::Cell& cell = octree.m_cells[size_t(index)];
    // Goes into the test as the plane stored last time; its value after the test is what Conclude
    // stores if the box is outside.
    uint32_t remembered = (cell.flags & LOctreeRoot::Cell::kPlaneMask) >> LOctreeRoot::Cell::kPlaneShift;
    uint32_t outgoing = 0;
    const int32_t result = Frustum::TestBox(
        planes, Centre(octree, cell, planes),
        Common::FixedVector3::ToWorld(HalfExtent(octree, cell.GetLevel())), mask, outgoing, remembered);
    Conclude(octree, planes, index, result, outgoing, remembered, cells, path);
}

void Culler::Conclude(LOctreeRoot& octree, const FrustumPlanes& planes, int32_t index, int32_t result,
                      uint32_t outgoing, uint32_t remembered, Cells& cells, EPath path)
{
    LOctreeRoot::Cell& cell = octree.m_cells[size_t(index)];
    if (result == Frustum::BOX_OUTSIDE)
    {
        // Only planes 0 to 5 exist, so a larger id is reported and never packed into the flags.
        // The cell stays out of the list either way.
        if (remembered > 5)
        {
            Common::EngineAssert(LOG_POS, "invalid plane id");
            return;
        }
        // Replaces the plane bits alone; the cell's other flags share this word and must survive.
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
    // outgoing becomes the children's mask: if only bit 2 is set, the whole subtree below is
    // tested against plane 2 at most.
    if (!cell.IsLeaf())
        CullChildren(octree, planes, index, outgoing, cells, path);
}

void Culler::CullChildren(LOctreeRoot& octree, const FrustumPlanes& planes, int32_t index, uint32_t mask,
                          Cells& cells, EPath path)
{
    if (path == PATH_WIDE)
    {
        CullChildrenWide(octree, planes, index, mask, cells);
        return;
    }
    const int32_t first = index + octree.m_cells[size_t(index)].firstChild;
    for (int32_t child = 0; child < 8; ++child)
        CullCell(octree, planes, first + child, mask, cells, path);
}

void Culler::CullChildrenWide(LOctreeRoot& octree, const FrustumPlanes& planes, int32_t index, uint32_t mask,
                              Cells& cells)
{
    const int32_t first = index + octree.m_cells[size_t(index)].firstChild;
    // Siblings share a level, so the first child's half-extent serves all eight.
    const float half =
        Common::FixedVector3::ToWorld(HalfExtent(octree, octree.m_cells[size_t(first)].GetLevel()));
    for (int32_t group = 0; group < 8; group += 4)
    {
        float x[4], y[4], z[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const Common::Vector3 centre =
                Centre(octree, octree.m_cells[size_t(first + group + lane)], planes);
            x[lane] = centre.x;
            y[lane] = centre.y;
            z[lane] = centre.z;
        }
        // Planes outside the mask are skipped and keep 0 here; Decide gets the same mask along
        // with the row.
        int32_t results[4][FrustumPlanes::kPlaneCount] = {};
        for (int plane = 0; plane < FrustumPlanes::kPlaneCount; ++plane)
        {
            if (!(mask & (1u << plane)))
                continue;
            int32_t lanes[4];
            Frustum::TestBoxes4(planes, plane, x, y, z, half, lanes);
            for (int lane = 0; lane < 4; ++lane)
                results[lane][plane] = lanes[lane];
        }
        // Each child concluded in order, so the list keeps the scalar order.
        for (int lane = 0; lane < 4; ++lane)
        {
            const int32_t child = first + group + lane;
            const LOctreeRoot::Cell& cell = octree.m_cells[size_t(child)];
            uint32_t remembered =
                (cell.flags & LOctreeRoot::Cell::kPlaneMask) >> LOctreeRoot::Cell::kPlaneShift;
            uint32_t outgoing = 0;
            const int32_t result = Frustum::Decide(results[lane], mask, outgoing, remembered);
            // This may descend into the child's whole subtree before the next lane is concluded.
            // The other lanes' results are already computed, and the descent only appends cells
            // and writes descendants' flags, so they stay valid.
            Conclude(octree, planes, child, result, outgoing, remembered, cells, PATH_WIDE);
        }
    }
}
} // namespace ZorRenderer
