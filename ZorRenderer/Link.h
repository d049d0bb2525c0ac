// Link: a render object's place in the scene (fixed-point position, rotation, uniform scale)
// and its hidden flag, as the game sets them, the octree it is filed in, and the link payload
// of engine files: the persistent flag and the user-data chain (nodes come with the scene).
// This build keeps the values; the octree records where each link was last filed.
#pragma once

#include <cstdint>

#include "Common/Crc32.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Serialization/Serializer.h"

namespace ZorRenderer
{
class LOctreeRoot;
struct UserData;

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
        LINK_USERDATA_PENDING = 1u << 17,
    };

    Link() = default;
    // A copy has the placement and the hidden flag, but no user data and no octree.
    Link(const Link& other);
    Link& operator=(const Link& other);
    // Leaves its octree when still filed and frees the user-data chain the link read.
    ~Link();

    float GetScale() const { return m_fScale; }
    void SetScale(float scale) { m_fScale = scale; }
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
    void SetNotReady() { m_flags |= LINK_NOT_READY; }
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
    bool m_bHidden = false;
    LOctreeRoot* m_pOctree = nullptr; // not owning; kept by the octree
    uint32_t m_flags = LINK_PERSISTENT | LINK_RADIUS_DIRTY;
    UserData* m_pUserData = nullptr;
};
} // namespace ZorRenderer
