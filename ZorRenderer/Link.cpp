// Link: copies that are filed nowhere, leaving the octree at the end, the user-data chain and
// the link payload.
#include "ZorRenderer/Link.h"

#include <algorithm>

#include "Common/Assert.h"
#include "Common/ScopeLock.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/LinkUpdateObject.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/UserData.h"

namespace ZorRenderer
{
Link::Link(const Link& other)
    : m_position(other.m_position), m_rotation(other.m_rotation), m_fScale(other.m_fScale),
      m_axisScale(other.m_axisScale), m_bHidden(other.m_bHidden)
{
}

Link& Link::operator=(const Link& other)
{
    m_position = other.m_position;
    m_rotation = other.m_rotation;
    m_fScale = other.m_fScale;
    m_axisScale = other.m_axisScale;
    m_bHidden = other.m_bHidden;
    return *this;
}

Link::~Link()
{
    if (m_pOctree)
        m_pOctree->RemoveLink(*this, nullptr);
    UserData* record = m_pUserData;
    while (record)
    {
        UserData* next = record->next;
        delete record;
        record = next;
    }
}

void Link::AppendNodes(const Link& child, Bucket*)
{
    m_nodes.insert(m_nodes.end(), child.m_nodes.begin(), child.m_nodes.end());
}

void Link::IncrementModifierCount()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_pOctree ? &m_pOctree->GetLock() : nullptr);
    if (GetModifierCount() < LINK_MODIFIER_COUNT)
        ++m_flags;
}

void Link::DecrementModifierCount()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_pOctree ? &m_pOctree->GetLock() : nullptr);
    if (GetModifierCount() > 0)
        --m_flags;
}

void Link::RefreshBounds()
{
    float radius = 0.0f;
    for (const LinkNode& node : m_nodes)
    {
        const float own = node.drawGeometry ? node.drawGeometry->GetRadius() : 0.0f;
        radius = std::max(radius, node.offset.Length() + own);
    }
    m_fRadius = radius * m_fScale * GetLargestAxisScale();
    m_flags &= ~uint32_t(LINK_RADIUS_DIRTY);
}

float Link::LargestAxisScale(const Common::Vector3& scale)
{
    return std::max({scale.x, scale.y, scale.z});
}

void Link::SetLinkUpdateObject(LinkUpdateObject* object, uint8_t type)
{
    if (!object || !m_pUserData || !(m_flags & LINK_USERDATA_PENDING))
        return;
    for (const UserData* record = m_pUserData; record;
         record = record->next == record ? nullptr : record->next)
    {
        if (record->type != type)
            continue;
        object->SetRecord(record);
        object->Visit(*this);
    }
    object->SetRecord(nullptr);
    m_flags = (type & 1) ? (m_flags | LINK_USERDATA_PENDING) : (m_flags & ~uint32_t(LINK_USERDATA_PENDING));
}

void Link::UpdateForCamera(const Camera& camera)
{
    if (!(m_flags & LINK_FACE_CAMERA))
        return;
    const Common::Quaternion& view = camera.GetRotation();
    // The camera looks along its +z: its back axis points from the scene towards it.
    Common::Vector3 back = view.RotateVector({0.0f, 0.0f, -1.0f});
    Common::Vector3 up = (m_flags & LINK_FACE_CAMERA_UP) ? view.RotateVector({0.0f, 1.0f, 0.0f})
                                                         : Common::Vector3{0.0f, 0.0f, 1.0f};
    if (!(m_flags & LINK_FACE_CAMERA_X))
        back.x = up.x = 0.0f;
    if (!(m_flags & LINK_FACE_CAMERA_Y))
        back.y = up.y = 0.0f;
    back.Normalize();
    Common::Vector3 side = back.Cross(up);
    side.Normalize();
    Common::Vector3 forward = up.Cross(side);
    forward.Normalize();
    // Columns -S, -F' and U.
    m_rotation = Common::Quaternion::FromAxes(up, forward.Scale(-1.0f), side.Scale(-1.0f));
}

void Link::QueueBoundsRefresh()
{
    if (!m_pOctree)
    {
        RefreshBounds();
        return;
    }
    m_flags |= LINK_RADIUS_DIRTY;
    m_pOctree->QueueCommand(LinkChangeCommand(LOctreeRoot::COMMAND_REFRESH_BOUNDS, this));
}

void Link::AddUserData(UserData* record)
{
    if (!record)
        return;
    if (record == m_pUserData)
    {
        Common::EngineAssert(LOG_POS, "User data error: val same as m_pUserData");
        return;
    }
    if (record->next == record)
    {
        Common::EngineAssert(LOG_POS, "Just inserted infinite Loop in AddUserData");
        return;
    }
    if (!m_pUserData)
    {
        m_pUserData = record;
        return;
    }
    UserData* last = m_pUserData;
    while (last->next)
    {
        if (last->next == last)
        {
            Common::EngineAssert(LOG_POS, "Infinite Loop in AddUserData");
            return;
        }
        last = last->next;
    }
    last->next = record;
}

void Link::Serialize(Serializer serializer)
{
    const bool reading = serializer.IsReading();
    int32_t nodeCount = 0;
    serializer.SerializeInteger(&nodeCount);
    if (reading && nodeCount != 0)
    {
        serializer.Fail("Link nodes are not read by this build");
        return;
    }
    uint8_t unused = 0;
    serializer.SerializeByte(&unused);
    uint8_t persistent = (m_flags & LINK_PERSISTENT) ? 1 : 0;
    serializer.SerializeByte(&persistent);
    // A read chain goes behind the records the link has; the field it lands in is owned by
    // the link, so a failed read clears it.
    UserData* tail = m_pUserData;
    while (reading && tail && tail->next)
        tail = tail->next;
    UserData** field = reading ? (tail ? &tail->next : &m_pUserData) : &m_pUserData;
    serializer.SerializeOwnedPointer(field);
    serializer.GetManager().Flush();
    if (!reading || serializer.HasFailed() || serializer.IsSkipping())
        return;
    m_flags = persistent ? (m_flags | LINK_PERSISTENT) : (m_flags & ~uint32_t(LINK_PERSISTENT));
    m_flags &= ~uint32_t(LINK_NOT_READY);
    m_flags |= LINK_RADIUS_DIRTY | LINK_USERDATA_PENDING;
}
} // namespace ZorRenderer
