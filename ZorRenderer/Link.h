// Link: a render object's place in the scene (fixed-point position, rotation, uniform scale)
// and its hidden flag, as the game sets them, and the octree it is filed in. This build keeps
// the values; the octree records where each link was last filed.
#pragma once

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"

namespace ZorRenderer
{
class LOctreeRoot;

class Link
{
public:
    Link() = default;
    // A copy has the placement but is filed in no octree.
    Link(const Link& other);
    Link& operator=(const Link& other);
    // A link still filed leaves its octree.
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

private:
    friend class LOctreeRoot;

    Common::FixedVector3 m_position;
    Common::Quaternion m_rotation;
    float m_fScale = 1.0f;
    bool m_bHidden = false;
    LOctreeRoot* m_pOctree = nullptr; // not owning; kept by the octree
};
} // namespace ZorRenderer
