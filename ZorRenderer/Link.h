// Link: a render object's place in the scene (fixed-point position, rotation, uniform scale)
// and its hidden flag, as the game sets them, the octree it is filed in, its nodes (each a
// draw geometry at an offset), the recycle id that tells a work whether the link was freed and
// reused meanwhile, the count of property modifiers on their way to it, its motion instance,
// and the link payload of engine files: the persistent flag and the user-data chain.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Serialization/Serializer.h"
#include "ZorRenderer/LinkNode.h"

namespace ZorRenderer
{
class Bucket;
class Camera;
class LOctreeRoot;
class LinkUpdateObject;
struct UserData;

// The motion actor of a link: its owner's key and its index, -1 for none.
struct InstanceHandle
{
    uint32_t owner = 0;
    int32_t index = -1;
};

class Link
{
public:
    VORLUND_CLASS_ID("ZorRenderer::Link")

    enum Flags : uint32_t
    {
        LINK_PERSISTENT = 1u << 8,
        LINK_RADIUS_DIRTY = 1u << 10,
        LINK_HIDDEN = 1u << 11,
        LINK_NOT_READY = 1u << 12,
        // Culling turns the link towards the camera: keeping the x, the y components, with the
        // camera's up instead of the world's.
        LINK_FACE_CAMERA_X = 1u << 14,
        LINK_FACE_CAMERA_Y = 1u << 15,
        LINK_FACE_CAMERA_UP = 1u << 16,
        LINK_FACE_CAMERA = LINK_FACE_CAMERA_X | LINK_FACE_CAMERA_Y | LINK_FACE_CAMERA_UP,
        LINK_USERDATA_PENDING = 1u << 17,
        LINK_MODIFIER_COUNT = 0xFFu,
    };
    // The recycle id of a free link.
    static constexpr uint32_t kFreeRecycleId = 0xFFFFFFFFu;
    using Node = LinkNode;

    Link() = default;
    // A copy has the placement and the hidden flag, but no nodes, no user data and no octree.
    Link(const Link& other);
    Link& operator=(const Link& other);
    // Leaves its octree when still filed and frees the user-data chain the link read.
    ~Link();

    float GetScale() const { return m_fScale; }
    void SetScale(float scale) { m_fScale = scale; }
    // The per-axis scale, (1, 1, 1) by default; nodes flagged scaled are bounded by its
    // largest component.
    const Common::Vector3& GetAxisScale() const { return m_axisScale; }
    void SetAxisScale(const Common::Vector3& scale) { m_axisScale = scale; }
    float GetLargestAxisScale() const { return LargestAxisScale(m_axisScale); }
    static float LargestAxisScale(const Common::Vector3& scale);
    void SetPosition(const Common::FixedVector3& position) { m_position = position; }
    void SetRotation(const Common::Quaternion& rotation) { m_rotation = rotation; }
    // True hides the link.
    void SetHidden(bool hidden) { m_bHidden = hidden; }
    void Hide() { m_bHidden = true; }
    void Show() { m_bHidden = false; }

    bool IsHidden() const { return m_bHidden; }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    const Common::Quaternion& GetRotation() const { return m_rotation; }
    // The octree the link is filed in, or null.
    LOctreeRoot* GetOctree() const { return m_pOctree; }

    uint32_t GetFlags() const { return m_flags; }
    // The persistent flag the payload stores (set on a new link).
    void SetPersistent(bool persistent)
    {
        m_flags = persistent ? (m_flags | LINK_PERSISTENT) : (m_flags & ~uint32_t(LINK_PERSISTENT));
    }
    // Sets the face-camera bits to those of the mask (LINK_FACE_CAMERA...).
    void SetFaceCamera(uint32_t mask)
    {
        m_flags = (m_flags & ~uint32_t(LINK_FACE_CAMERA)) | (mask & LINK_FACE_CAMERA);
    }
    void SetNotReady() { m_flags |= LINK_NOT_READY; }
    // The link has its data: ready, the radius dirty bit as given, the user data pending.
    void Enable(bool radiusDirty)
    {
        m_flags = (radiusDirty ? m_flags | LINK_RADIUS_DIRTY : m_flags & ~uint32_t(LINK_RADIUS_DIRTY)) |
                  LINK_USERDATA_PENDING;
        m_flags &= ~uint32_t(LINK_NOT_READY);
    }
    void SetReady() { m_flags &= ~uint32_t(LINK_NOT_READY); }
    // Still loading: works on it wait.
    bool IsLoading() const { return (m_flags & LINK_NOT_READY) != 0; }

    // Freed and reused links change their recycle id; a free link has kFreeRecycleId.
    uint32_t GetRecycleId() const { return m_recycleId; }
    void SetRecycleId(uint32_t id) { m_recycleId = id; }

    std::vector<LinkNode>& GetNodes() { return m_nodes; }
    const std::vector<LinkNode>& GetNodes() const { return m_nodes; }
    uint32_t GetNodeCount() const { return uint32_t(m_nodes.size()); }
    void AddNode(const LinkNode& node) { m_nodes.push_back(node); }
    // Appends copies of the child's nodes (their draw geometries shared with the child's).
    void AppendNodes(const Link& child, Bucket* bucket);

    // The count of property modifiers on their way to the link (the flags' low byte), changed
    // under the octree's lock when the link is filed; it stays within 0 to 255.
    uint32_t GetModifierCount() const { return m_flags & LINK_MODIFIER_COUNT; }
    void IncrementModifierCount();
    void DecrementModifierCount();

    const InstanceHandle& GetInstanceHandle() const { return m_instance; }
    void SetInstanceHandle(const InstanceHandle& handle) { m_instance = handle; }
    // Culling, per visible link: while the user data are pending, the object visits each record
    // of the type (null: nothing), and the pending bit becomes the type's low bit.
    void SetLinkUpdateObject(LinkUpdateObject* object, uint8_t type);
    // Culling, per accepted link: a link with face-camera bits turns towards the camera. Its
    // rotation's columns become -S, -F' and U, where F is the camera's back axis and U the world
    // up (0, 0, 1), or the camera's up; without the x (y) bit both lose their x (y) component;
    // S = |F| x U and F' = U x S, normalised.
    void UpdateForCamera(const Camera& camera);
    // The node mask a culler chose (a set bit keeps the node out of the draw).
    uint32_t GetCullerValue() const { return m_cullerValue; }
    void SetCullerValue(uint32_t value) { m_cullerValue = value; }
    // The bounding radius: the farthest node's offset length plus its radius, times the scale
    // and the largest axis scale.
    float GetRadius() const { return m_fRadius; }
    void RefreshBounds();
    // Has the octree recompute the radius and re-file the link when it applies its queue; a
    // link in no octree recomputes it at once.
    void QueueBoundsRefresh();
    // The key works on the link are cancelled by: its octree's, 0 in none.
    uint64_t GetOwnerKey() const { return reinterpret_cast<uintptr_t>(m_pOctree); }
    UserData* GetUserData() const { return m_pUserData; }
    // Appends a record (the link owns it from then on); self-linked and repeated records are
    // reported and not linked.
    void AddUserData(UserData* record);

    // The payload: node count (no nodes in this build: a stored count other than 0 is
    // refused), a zero byte, the persistent byte, the user-data chain. Reading appends the
    // chain and marks the link ready, radius dirty and user data pending.
    void Serialize(Serializer serializer);

private:
    friend class LOctreeRoot;

    Common::FixedVector3 m_position;
    Common::Quaternion m_rotation;
    float m_fScale = 1.0f;
    Common::Vector3 m_axisScale{1.0f, 1.0f, 1.0f};
    bool m_bHidden = false;
    LOctreeRoot* m_pOctree = nullptr; // not owning; kept by the octree
    uint32_t m_flags = LINK_PERSISTENT | LINK_RADIUS_DIRTY;
    UserData* m_pUserData = nullptr;
    uint32_t m_recycleId = 0;
    std::vector<LinkNode> m_nodes;
    InstanceHandle m_instance;
    uint32_t m_cullerValue = 0;
    float m_fRadius = 0.0f;
};
} // namespace ZorRenderer
