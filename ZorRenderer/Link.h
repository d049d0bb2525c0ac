// Link: one placed object of the scene: its head (fixed-point position, rotation, uniform and
// per-axis scales, nodes, cull tag, motion instance), the octree that files it and the cell it
// sits in, its flags (modifier count, dirty bits, hidden, not ready, facing the camera, user
// data pending, prototype, liveness), the engine file name it was loaded from, its user-data
// chain and its serial. The game changes a filed link only through queued commands; a link no
// library made (a prototype, a tool's link, a stand-in's value member) has no octree and its
// setters write at once.
#pragma once

#include <cstdint>

#include "Common/Crc32.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Serialization/Serializer.h"
#include "Common/Utils/Array.h"
#include "ZorRenderer/Node.h"
#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class Bucket;
class Camera;
class LOctreeRoot;
class LinkUpdateObject;
struct LinkStorage;
struct UserData;

// The motion actor of a link: its key (the link id until the animation manager gives its
// own) and its index, -1 for none.
struct InstanceHandle
{
    uint32_t owner = 0xFFFFFFFFu;
    int32_t index = -1;
};

class alignas(16) Link
{
public:
    VORLUND_CLASS_ID("ZorRenderer::Link")

    enum Flags : uint32_t
    {
        LINK_MODIFIER_COUNT = 0xFFu,
        LINK_PERSISTENT = 1u << 8,
        LINK_POSITION_DIRTY = 1u << 9,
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
        LINK_PROTOTYPE = 1u << 18,
        LINK_LIVENESS_TESTED = 1u << 19,
        LINK_LIVE_PARTICLES = 1u << 20,
        LINK_NO_LIVENESS_TEST = 1u << 21,
    };
    // What a new link carries: persistent, radius dirty.
    static constexpr uint32_t kInitialFlags = LINK_PERSISTENT | LINK_RADIUS_DIRTY;
    // The serial of a link in its library's free list.
    static constexpr uint32_t kFreeRecycleId = 0xFFFFFFFFu;

    Link() = default;
    // A copy has the placement and the hidden flag, but no nodes, no user data and no octree.
    Link(const Link& other);
    Link& operator=(const Link& other);
    // Leaves the cell it is filed in and frees what a read without a bucket gave it.
    ~Link();

    // Initialisation when the library takes the link from its pool, and reset on reuse from
    // the free list (the node buffer and the name stay).
    bool IsPooled() const { return m_bPooled; }
    void InitInPool(LOctreeRoot* octree);
    void Reset(uint32_t serial);

    // Queued setters: each queues one command on the octree carrying the link's current values
    // for what it does not change; without an octree they write at once.
    void SetPosition(const Common::FixedVector3& position);
    void SetRotation(const Common::Quaternion& rotation);
    void SetScale(float scale);
    void SetTransform(const Common::FixedVector3& position, const Common::Quaternion& rotation, float scale);
    void SetAxisScale(const Common::Vector3& scale);
    // The copy of source's nodes and user data (the query, when given, completes once done).
    void QueueCopy(Link* source, Bucket* bucket, int32_t cloneMode, const spQuery& query);
    void QueueLivenessTest();
    // Has the octree recompute the radius and re-file the link when it applies its queue.
    void QueueBoundsRefresh();

    // Apply-time writers (the octree's apply step and a motion actor driving the link).
    void SetPositionNow(const Common::FixedVector3& position);
    void SetRotationNow(const Common::Quaternion& rotation) { m_rotation = rotation; }
    void SetScaleNow(float scale);
    void SetAxisScaleNow(const Common::Vector3& scale);
    // The link has its data: ready, the radius dirty bit as given, the user data pending.
    void Enable(bool radiusDirty);
    // Has the octree re-file the link.
    void Refile();

    const Common::FixedVector3& GetPosition() const { return m_position; }
    const Common::Quaternion& GetRotation() const { return m_rotation; }
    float GetScale() const { return m_fScale; }
    const Common::Vector3& GetAxisScale() const { return m_axisScale; }
    float GetLargestAxisScale() const { return LargestAxisScale(m_axisScale); }
    static float LargestAxisScale(const Common::Vector3& scale);

    Common::TArray<Node>& GetNodes() { return m_nodes; }
    const Common::TArray<Node>& GetNodes() const { return m_nodes; }
    uint32_t GetNodeCount() const { return uint32_t(m_nodes.Count()); }
    // The name of node i, null when i is out of range.
    const char* GetNodeName(int32_t i) const;
    // Node i ("TArray Index out of range" when i is out of range).
    Node& GetNodeEntry(int32_t i) { return m_nodes[i]; }
    // Appends a copy of the node under the octree lock; radius dirty.
    void AddNode(const Node& node);
    // Appends copies of the child's nodes (their draw geometries shared with the child's).
    void AppendNodes(const Link& child, Bucket* bucket);
    // Under the octree lock: appends a clone of each of source's nodes and copies its
    // persistent flag.
    void CloneNodesFrom(const Link& source, Bucket* bucket, int32_t cloneMode);
    // The bounding radius in fixed point: the farthest node's position plus offset plus its
    // geometry radius, times the scale and the largest axis scale.
    int64_t ComputeRadius();

    const InstanceHandle& GetInstanceHandle() const { return m_instance; }
    // Under the octree lock when the link has one.
    void SetInstanceHandle(const InstanceHandle& handle);
    void SetInstanceHandle(uint32_t key, int32_t index) { SetInstanceHandle(InstanceHandle{key, index}); }
    void SetInstanceKey(uint32_t key);
    // The cull tag a culler chose (a set bit keeps the node out of the draw).
    uint32_t GetCullerValue() const { return m_cullerValue; }
    void SetCullerValue(uint32_t value) { m_cullerValue = value; }

    // The octree the link belongs to, or null.
    LOctreeRoot* GetOctree() const { return m_pOctree; }
    int32_t GetCellIndex() const { return m_cellIndex; }
    // Callers hold the octree lock.
    void SetCellIndex(int32_t index) { m_cellIndex = index; }

    uint32_t GetFlags() const { return m_flags; }
    void SetHidden(bool hidden) { SetFlag(LINK_HIDDEN, hidden); }
    void Hide() { SetFlag(LINK_HIDDEN, true); }
    void Show() { SetFlag(LINK_HIDDEN, false); }
    bool IsHidden() const { return (m_flags & LINK_HIDDEN) != 0; }
    void SetNotReady() { m_flags |= LINK_NOT_READY; }
    // Still loading: works on it wait, the octree neither files nor culls it.
    bool IsLoading() const { return (m_flags & LINK_NOT_READY) != 0; }
    bool IsPrototype() const { return (m_flags & LINK_PROTOTYPE) != 0; }
    void SetPrototype() { m_flags |= LINK_PROTOTYPE; }
    // The persistent flag the payload stores (set on a new link).
    void SetPersistent(bool persistent) { SetFlag(LINK_PERSISTENT, persistent); }
    // Permanent effects are never tested for live particles.
    void SetNoLivenessTest(bool off) { SetFlag(LINK_NO_LIVENESS_TEST, off); }
    // Sets the face-camera bits to those of the mask (LINK_FACE_CAMERA...).
    void SetFaceCamera(uint32_t mask)
    {
        m_flags = (m_flags & ~uint32_t(LINK_FACE_CAMERA)) | (mask & LINK_FACE_CAMERA);
    }

    // The engine file name, shared with the library entry; never owned.
    const char* GetName() const { return m_pName; }
    void SetName(const char* name) { m_pName = name; }

    // The serial: changed each time the library hands the link out, kFreeRecycleId while the
    // link is free.
    uint32_t GetRecycleId() const { return m_serial; }
    void SetRecycleId(uint32_t id) { m_serial = id; }

    // The count of link-to-link works on their way to the link (the flags' low byte), under
    // the octree lock; it stays at 255 or 0 after reporting an overflow.
    uint32_t GetModifierCount() const { return m_flags & LINK_MODIFIER_COUNT; }
    void IncrementModifierCount();
    void DecrementModifierCount();

    UserData* GetUserData() const { return m_pUserData; }
    // Appends a record behind the chain's last; a record already at the head or one that
    // would close a loop is reported and not linked.
    void AddUserData(UserData* record);
    // While the user data are pending, the handler visits the link once per record of the
    // type (null handler: nothing); the pending bit then becomes the type's lowest bit.
    void VisitUserData(LinkUpdateObject* handler, uint8_t type);

    // False when not ready; true when a node's property holds a particle layout alive for
    // the link's instance key.
    bool HasLiveParticles() const;
    // Culling, per visible link with face-camera bits: the rotation's columns become -S, -F'
    // and U, where F is the camera's back axis and U the world up (0, 0, 1), or the camera's
    // up; without the x (y) bit both lose their x (y) component; S = |F| x U and F' = U x S,
    // normalised. F parallel to U keeps the rotation.
    void FaceCamera(const Camera& camera);

    // The key works on the link are cancelled by: its octree's, 0 in none.
    uint64_t GetOwnerKey() const { return reinterpret_cast<uintptr_t>(m_pOctree); }

    // The payload: node count and nodes as one pending array, a zero byte, the persistent
    // byte, the user-data chain. Reading appends the chain, marks the link ready, radius
    // dirty and user data pending and re-files it; then (reading or writing) a link that is
    // no prototype has its type-1 user data visited.
    void Serialize(Serializer serializer);

private:
    friend class LOctreeRoot;
    friend class LinkLibrary;

    void SetFlag(uint32_t bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    // The payload's fields, with the run's owner set for a read without a bucket; gives the
    // persistent byte.
    bool SerializeContent(Serializer& serializer);
    void Queue(int32_t kind, const Common::FixedVector3& position, const Common::Quaternion& rotation,
               float scale);

    Common::FixedVector3 m_position;
    Common::Quaternion m_rotation;
    float m_fScale = 1.0f;
    Common::Vector3 m_axisScale{1.0f, 1.0f, 1.0f};
    Common::TArray<Node> m_nodes;
    uint32_t m_cullerValue = 0;
    InstanceHandle m_instance;
    LOctreeRoot* m_pOctree = nullptr; // not owning
    int32_t m_cellIndex = 0;
    uint32_t m_flags = kInitialFlags;
    const char* m_pName = nullptr;   // not owning
    UserData* m_pUserData = nullptr; // not owning: the bucket's, or the storage's
    uint32_t m_serial = 0;
    // What a read without a bucket made for the link (tools and tests read so).
    LinkStorage* m_pStorage = nullptr;
    // Made by a library's pool (not a stand-in's or a tool's link).
    bool m_bPooled = false;
};
} // namespace ZorRenderer
