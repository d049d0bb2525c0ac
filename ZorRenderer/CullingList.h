// CullingList: what culling a set of octrees against a camera gives one render step: snapshots
// of the visible links, the cells that passed the frustum test, and the draw items (a snapshot,
// a word of the taker's, a node) of the nodes that passed their own sphere test. The culling
// helper keeps 32 of them; the marks of a list say which frame's draw holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/OctreeRoot.h"

namespace ZorRenderer
{
class CAnimManager;
class Camera;
class LinkUpdateObject;

struct CullingItem
{
    const LinkState* link = nullptr;
    uint32_t extra = 0;
    const Node* node = nullptr;
};

class CullingList
{
public:
    static constexpr size_t kReservedSnapshots = 512;
    static constexpr size_t kReservedCells = 256;

    // Whether a visible link is culled further: the link, 0, its squared distance to the
    // camera and the step's id.
    using LinkFilter = std::function<bool(const Link&, uint32_t, float, uint32_t)>;
    // The node mask of an accepted link: a set bit keeps that node out.
    using Culler = std::function<uint32_t(const Link&)>;

    struct Options
    {
        bool updateAnimations = false;
        Culler culler;
        LinkFilter filter;
        uint32_t stepId = 0;
        CAnimManager* animManager = nullptr;
        // Handed to every link of the visible cells for its type-0 user data.
        LinkUpdateObject* linkUpdateObject = nullptr;
        // False: accepted links are only posed and turned, nothing is snapshotted or drawn.
        bool snapshots = true;
    };

    CullingList();
    CullingList(const CullingList&) = delete;
    CullingList& operator=(const CullingList&) = delete;

    // Culls the octrees (locked by the caller) against the camera: each applies its queued
    // commands, its cells in the frustum are collected (every cell when cull-nodes is 0),
    // every link of them gets the link-update object, and every shown, loaded one that the
    // filter accepts is posed, turned for the camera, snapshotted and masked; then each
    // unmasked node with a shader whose sphere reaches into the frustum (every such node when
    // cull-nodes is 0) becomes a draw item. The sphere's centre is the node's offset scaled by
    // the link's scale and turned by its rotation; a node flagged scaled is bounded by the
    // link's scale times its largest axis scale, others by the link's scale. "no camera for
    // culling" without a camera.
    void Cull(const std::vector<LOctreeRoot*>& octrees, const Camera* camera, const Options& options);

    std::vector<LinkState> snapshots;
    std::vector<const LOctreeRoot::Cell*> visibleCells;
    std::vector<CullingItem> items;
    uint8_t cullNodes = 1;

private:
    friend class CullingHelper;
    static constexpr uint32_t kNotQueued = 0xFFFFFFFFu;

    void CullLink(Link& link, const Common::Vector3& relative, const Camera& camera, const Options& options,
                  size_t& itemTotal);
    void AddNodeItems(const LinkState& snapshot, const struct FrustumPlanes& planes);

    // The helper's marks, under its lock.
    bool m_free = true;
    uint32_t m_queuedFrame = kNotQueued;
    bool m_returns = false;
};
} // namespace ZorRenderer
