// CLevelNode: the base of every object of a level: a named node with a unique id, a rotation,
// a position, a visible flag, a parent link, its type number and the services of the level it
// was made in. Node classes override the virtual operations; the factory of CLevel makes them
// from XML and copies them.
#pragma once

#include <cstdint>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/NonCopyable.h"
#include "Src/Level/NodeTransform.h"

class TiXmlElement;

namespace Gnar
{
namespace Gfx
{
class CWorld;
}
class CGameSound;
class CLevelServices;

class CLevelNode : public Common::CNonCopyable
{
public:
    static constexpr int kNameSize = 256;

    // From a LevelNode element: ID (0 or none: a new id), Name, Position (Z floored),
    // Orientation (none: all four 0) and Visible; the services of the current level.
    CLevelNode(const TiXmlElement& element, int32_t type);
    // A visible node at the origin with the identity rotation, a new id and the services of
    // the current level.
    CLevelNode(const char* name, int32_t type);
    // Name, rotation, position, visibility and services of source; no parent; a new id.
    CLevelNode(const CLevelNode& source, int32_t type);
    virtual ~CLevelNode();

    virtual void SetPosition(const Common::Vector3& position) { m_position = position; }
    virtual void SetRotation(const Common::Quaternion& rotation) { m_rotation = rotation; }
    virtual void SetScale(float) {}
    // Stores rotation and position directly.
    virtual void SetTransform(const NodeTransform& transform);
    virtual void SetVisible(bool visible) { m_bVisible = visible; }
    // A new "LevelNode" element (the caller owns it): Type, Name, Position relative to
    // origin, Orientation, Visible; classes append their own children.
    virtual TiXmlElement* WriteXml(const Common::Vector3& origin) const;
    // Whether the ray hits the node's model, and at which distance.
    virtual bool IntersectRay(const Common::Vector3& origin, const Common::Vector3& direction,
                              float& distance) const;
    // Places the node's own transform under transform.
    virtual void Place(const NodeTransform& transform, int32_t octree);
    virtual void Activate() {}
    // Creates what the node shows in the octree (0 or more).
    virtual void Instantiate(int32_t octree);
    // Sound nodes pause or resume their sound; other nodes have none.
    virtual void PauseSound(bool) {}

    const char* GetName() const { return m_szName; }
    void SetName(const char* name);
    uint32_t GetId() const { return m_uId; }
    const Common::Quaternion& GetRotation() const { return m_rotation; }
    const Common::Vector3& GetPosition() const { return m_position; }
    bool IsVisible() const { return m_bVisible; }
    CLevelNode* GetParent() const { return m_pParent; }
    void SetParent(CLevelNode* parent) { m_pParent = parent; }
    int32_t GetType() const { return m_iType; }
    // The services of the level the node was made in; null when it had none.
    const CLevelServices* GetServices() const { return m_pServices; }

protected:
    // The game's world and sound through the node's services, asked at each use; null without
    // services or while the game has none.
    Gfx::CWorld* GetWorld() const;
    CGameSound* GetSound() const;

private:
    char m_szName[kNameSize] = {};
    uint32_t m_uId = 0;
    Common::Quaternion m_rotation;
    Common::Vector3 m_position;
    bool m_bVisible = true;
    CLevelNode* m_pParent = nullptr; // not owning
    int32_t m_iType = 0;
    const CLevelServices* m_pServices = nullptr; // not owning
};
} // namespace Gnar
