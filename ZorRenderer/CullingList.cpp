// CullingList: culling octrees into snapshots and draw items.
#include "ZorRenderer/CullingList.h"

#include "Common/Assert.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/Culler.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Frustum.h"
#include "ZorRenderer/Property.h"

namespace ZorRenderer
{
// Turns octrees into draw items in three passes: Cull collects the visible cells, CullLink
// snapshots their accepted links, and AddNodeItems tests the nodes of each snapshot. Items point
// into the snapshots, so they hold only until the snapshots are cleared or changed by the next
// cull.
CullingList::CullingList()
{
    snapshots.reserve(kReservedSnapshots);
    visibleCells.reserve(kReservedCells);
}

void CullingList::CullLink(Link& link, const Common::Vector3& relative, const Camera& camera,
                           const Options& options, size_t& itemTotal)
{
    // Comes before the early returns, so hidden and loading links are visited too.
    link.VisitUserData(options.linkUpdateObject, 0);
    if (link.IsHidden() || link.IsLoading())
        return;
    if (options.filter && !options.filter(link, 0, relative.LengthSquared(), options.stepId))
        return;
    if (options.updateAnimations && link.GetInstanceHandle().index >= 0)
    {
        if (options.animManager)
            options.animManager->UpdateLinkPose(link, link.GetInstanceHandle());
        else
            ENGINE_ASSERT(false, "No AnimManager to update animation : set _bUpdateAnim to false.");
    }
    link.FaceCamera(camera);
    if (!options.snapshots)
        return;
    // Follows the pose update and the camera turn, so the snapshot is built from the link as they
    // leave it.
    snapshots.emplace_back(link);
    if (options.culler)
    {
        const uint32_t mask = options.culler(link);
        link.SetCullerValue(mask);
        snapshots.back().cullerValue = mask;
    }
    snapshots.back().extra = 0;
    // Counts every node, masked or not, as an upper bound for reserving the items.
    itemTotal += link.GetNodeCount();
}

void CullingList::AddNodeItems(const LinkState& snapshot, const FrustumPlanes& planes)
{
    uint32_t bit = 1;
    for (const Node& node : snapshot.nodes)
    {
        const bool masked = (snapshot.cullerValue & bit) != 0;
        // Rotates instead of shifting out: after bit 31 comes bit 0 again, so the 33rd node shares
        // the first node's mask bit.
        bit = bit << 1 | bit >> 31;
        const DrawGeometry* drawGeometry = node.drawGeometry;
        if (masked || !drawGeometry || !drawGeometry->m_property.GetShader())
            continue;
        // With a link scale of 2 and a largest axis scale of 3, a scaled node's radius of 1.5
        // grows to 9; an unscaled node's grows to 3.
        const float scale =
            node.IsScaled() ? snapshot.scale * Link::LargestAxisScale(snapshot.axisScale) : snapshot.scale;
        const float radius =
            (drawGeometry->GetGeometry() ? drawGeometry->GetRadius() : drawGeometry->m_radiusOverride) *
            scale;
        if (cullNodes == 0 ||
            Frustum::IntersectsSphere(planes, planes.reference, snapshot.position, snapshot.rotation,
                                      node.offset.Scale(snapshot.scale), radius))
            items.push_back({&snapshot, snapshot.extra, &node});
    }
}

void CullingList::Cull(const std::vector<LOctreeRoot*>& octrees, const Camera* camera, const Options& options)
{
    if (!camera)
    {
        ENGINE_ASSERT(false, "no camera for culling");
        return;
    }
    if (octrees.empty())
        return;
    FrustumPlanes planes;
    Frustum::ComputePlanes(camera->GetFrustum(), camera->GetView(), camera->GetPosition(), planes);
    visibleCells.clear();
    snapshots.clear();
    items.clear();
    for (LOctreeRoot* octree : octrees)
    {
        // Queued commands go in first, so the cell pointers collected next belong to the updated
        // tree.
        octree->ApplyQueuedCommands();
        // The full name is needed because the member alias Culler hides the class here.
        ZorRenderer::Culler::Collect(*octree, planes, visibleCells, cullNodes != 0);
    }
    size_t itemTotal = 0;
    for (const LOctreeRoot::Cell* cell : visibleCells)
        for (Link* link : cell->links)
            CullLink(*link, Frustum::Relative(link->GetPosition(), planes.reference), *camera, options,
                     itemTotal);
    items.reserve(itemTotal);
    // Runs only once all snapshots are in: items keep addresses of snapshots and their nodes,
    // which a growing vector would move.
    for (const LinkState& snapshot : snapshots)
        AddNodeItems(snapshot, planes);
}
} // namespace ZorRenderer
