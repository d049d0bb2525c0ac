// Link: the queued setters and their apply-time writers, nodes and radius, the modifier
// count, user data, the liveness test, facing the camera and the link payload.
#include "ZorRenderer/Link.h"

#include <algorithm>
#include <cmath>

#include "Common/Assert.h"
#include "Common/ScopeLock.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/LinkStorage.h"
#include "ZorRenderer/LinkUpdateObject.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/UserData.h"

namespace ZorRenderer
{
namespace
{
// The octree's lock when the link has an octree; nothing otherwise.
Common::CMutex* LockOf(LOctreeRoot* octree)
{
    return octree ? &octree->GetLock() : nullptr;
}
using OctreeLock = Common::MT::CScopeLock<Common::CMutex>;
} // namespace

// Takes over the placement and the hidden flag; the other flags start from kInitialFlags. Nodes,
// user data, storage and octree are not copied.
Link::Link(const Link& other)
    : m_position(other.m_position), m_rotation(other.m_rotation), m_fScale(other.m_fScale),
      m_axisScale(other.m_axisScale), m_flags(kInitialFlags | (other.m_flags & LINK_HIDDEN))
{
}

// The placement is written directly instead of through Queue, and this link keeps its own nodes,
// user data and octree.
Link& Link::operator=(const Link& other)
{
    m_position = other.m_position;
    m_rotation = other.m_rotation;
    m_fScale = other.m_fScale;
    m_axisScale = other.m_axisScale;
    SetHidden(other.IsHidden());
    return *this;
}

Link::~Link()
{
    // The octree has to let go of the link while its members are still intact.
    if (m_pOctree)
        m_pOctree->DetachLink(this);
    delete m_pStorage;
}

void Link::InitInPool(LOctreeRoot* octree)
{
    m_nodes.Clear();
    m_pOctree = octree;
    m_pName = nullptr;
    m_bPooled = true;
    Reset(0);
}

// The octree, name, pool mark and storage are left alone, so a reused link stays with its octree.
// The user data chain is dropped without being freed, so its records must be owned elsewhere.
void Link::Reset(uint32_t serial)
{
    m_nodes.RemoveAll();
    m_position = Common::FixedVector3();
    m_rotation = Common::Quaternion::Identity();
    m_fScale = 1.0f;
    m_axisScale = {1.0f, 1.0f, 1.0f};
    m_cullerValue = 0;
    m_instance = InstanceHandle();
    m_cellIndex = 0;
    m_pUserData = nullptr;
    m_flags = kInitialFlags;
    m_serial = serial;
}

// With an octree the command goes to its queue, so the fields may still hold the old values when a
// setter returns. Without one it is applied at once on the calling thread. Values the setter does
// not change are sent as they are at the time of the call.
void Link::Queue(int32_t kind, const Common::FixedVector3& position, const Common::Quaternion& rotation,
                 float scale)
{
    LinkChangeCommand command(kind, this, nullptr, position, rotation, scale);
    if (m_pOctree)
        m_pOctree->QueueCommand(command);
    else
        LOctreeRoot::ApplyCommand(nullptr, command);
}

void Link::SetPosition(const Common::FixedVector3& position)
{
    Queue(LOctreeRoot::COMMAND_POSITION, position, m_rotation, m_fScale);
}

void Link::SetRotation(const Common::Quaternion& rotation)
{
    Queue(LOctreeRoot::COMMAND_ROTATION, m_position, rotation, m_fScale);
}

void Link::SetScale(float scale)
{
    Queue(LOctreeRoot::COMMAND_SCALE, m_position, m_rotation, scale);
}

void Link::SetTransform(const Common::FixedVector3& position, const Common::Quaternion& rotation, float scale)
{
    Queue(LOctreeRoot::COMMAND_TRANSFORM, position, rotation, scale);
}

// Sends the present scale again: SetScaleNow marks the radius dirty even when the value is the
// same.
void Link::QueueBoundsRefresh()
{
    Queue(LOctreeRoot::COMMAND_SCALE, m_position, m_rotation, m_fScale);
}

void Link::SetAxisScale(const Common::Vector3& scale)
{
    LinkChangeCommand command(LOctreeRoot::COMMAND_AXIS_SCALE, this, nullptr, m_position, m_rotation, scale);
    if (m_pOctree)
        m_pOctree->QueueCommand(command);
    else
        LOctreeRoot::ApplyCommand(nullptr, command);
}

void Link::QueueCopy(Link* source, Bucket* bucket, int32_t cloneMode, const spQuery& query)
{
    LinkChangeCommand command(LOctreeRoot::COMMAND_COPY, this, source, bucket, uint32_t(cloneMode), query);
    if (!m_pOctree)
    {
        // Marked before the command runs, since marking it afterwards would overwrite whatever
        // status the run leaves.
        if (command.query)
            command.query->SetStatus(QueryBase::STATUS_QUEUED);
        LOctreeRoot::ApplyCommand(nullptr, command);
        return;
    }
    m_pOctree->QueueCommand(command);
}

void Link::QueueLivenessTest()
{
    LinkChangeCommand command(LOctreeRoot::COMMAND_LIVENESS, this);
    if (m_pOctree)
        m_pOctree->QueueCommand(command);
    else
        LOctreeRoot::ApplyCommand(nullptr, command);
}

// A move leaves the radius flag alone, because ComputeRadius measures from the link's own origin
// and does not use the position.
void Link::SetPositionNow(const Common::FixedVector3& position)
{
    m_position = position;
    m_flags |= LINK_POSITION_DIRTY;
}

void Link::SetScaleNow(float scale)
{
    m_fScale = scale;
    m_flags |= LINK_RADIUS_DIRTY;
}

void Link::SetAxisScaleNow(const Common::Vector3& scale)
{
    m_axisScale = scale;
    m_flags |= LINK_RADIUS_DIRTY;
}

// Passing false clears a radius mark that was still waiting. The pending flag lets the next
// VisitUserData through.
void Link::Enable(bool radiusDirty)
{
    SetFlag(LINK_RADIUS_DIRTY, radiusDirty);
    m_flags &= ~uint32_t(LINK_NOT_READY);
    m_flags |= LINK_USERDATA_PENDING;
}

void Link::Refile()
{
    if (m_pOctree)
        m_pOctree->UpdateLink(this);
}

float Link::LargestAxisScale(const Common::Vector3& scale)
{
    return std::max({scale.x, scale.y, scale.z});
}

const char* Link::GetNodeName(int32_t i) const
{
    return i >= 0 && i < m_nodes.Count() ? m_nodes[i].name : nullptr;
}

void Link::AddNode(const Node& node)
{
    OctreeLock lock(LockOf(m_pOctree));
    m_nodes.Add(node);
    m_flags |= LINK_RADIUS_DIRTY;
}

// Plain node copies, where CloneNodesFrom goes through CloneInto. No lock is taken and the radius
// is not marked here, unlike in AddNode.
void Link::AppendNodes(const Link& child, Bucket*)
{
    m_nodes.Reserve(m_nodes.Count() + child.m_nodes.Count());
    for (const Node& node : child.m_nodes)
        m_nodes.Add(node);
}

void Link::CloneNodesFrom(const Link& source, Bucket* bucket, int32_t cloneMode)
{
    OctreeLock lock(LockOf(m_pOctree));
    // Read before the loop, so a link cloned into itself would copy just the nodes it had at the
    // start.
    const int32_t count = source.m_nodes.Count();
    m_nodes.Reserve(m_nodes.Count() + count);
    for (int32_t i = 0; i < count; ++i)
        source.m_nodes[i].CloneInto(m_nodes.Add(), bucket, cloneMode);
    // Replaces this link's own persistence, even when it already had nodes.
    SetPersistent((source.m_flags & LINK_PERSISTENT) != 0);
}

// The radius of a sphere around the link's origin that holds the sphere of each node, in
// fixed-point units. Rotation plays no part, since turning the link does not change a node's
// distance from the origin. A link without nodes gives 0.
int64_t Link::ComputeRadius()
{
    OctreeLock lock(LockOf(m_pOctree));
    float radius = 0.0f;
    for (const Node& node : m_nodes)
    {
        float own = 0.0f;
        // A node without geometry is reported but still counts with its distance and a radius of
        // 0.
        if (!node.drawGeometry)
            Common::EngineAssert(LOG_POS, "Node has no geometry?!");
        else
            own = node.drawGeometry->GetRadius();
        // A node 3 units away with a radius of 2 reaches 5. With a scale of 2 and a largest axis
        // scale of 1.5 the link's radius becomes 15 world units.
        radius = std::max(radius, node.position.Plus(node.offset).Length() + own);
    }
    radius *= m_fScale * GetLargestAxisScale();
    // Adding a half before the cast, which cuts off the fraction, rounds to the nearest unit. The
    // product is formed in double to keep precision.
    return int64_t(double(radius) * double(Common::FixedVector3::kUnitsPerWorldUnit) + 0.5);
}

void Link::SetInstanceHandle(const InstanceHandle& handle)
{
    OctreeLock lock(LockOf(m_pOctree));
    m_instance = handle;
}

// Changes just the owner part of the handle, which HasLiveParticles passes to the modifiers.
void Link::SetInstanceKey(uint32_t key)
{
    OctreeLock lock(LockOf(m_pOctree));
    m_instance.owner = key;
}

void Link::IncrementModifierCount()
{
    OctreeLock lock(LockOf(m_pOctree));
    // The counter sits in the lowest bits of m_flags, so adding one to the whole word raises it.
    // Without this test a full counter would carry into the flags above.
    if (GetModifierCount() >= LINK_MODIFIER_COUNT)
    {
        Common::EngineAssert(LOG_POS, "Too many modifiers");
        return;
    }
    ++m_flags;
}

void Link::DecrementModifierCount()
{
    OctreeLock lock(LockOf(m_pOctree));
    // Taking one from a zero counter would borrow from the flag bits above it.
    if (GetModifierCount() == 0)
    {
        Common::EngineAssert(LOG_POS, "Trying to decrease a link modifiers counter below 0");
        return;
    }
    --m_flags;
}

// Appends record at the end, so records are visited in the order they were added. Its own next
// pointer is kept, which lets a whole chain be added at once. A refused record is left out of the
// chain and reported; null is ignored without a report. LINK_USERDATA_PENDING is not set here.
void Link::AddUserData(UserData* record)
{
    if (!record)
        return;
    if (!m_pUserData)
    {
        m_pUserData = record;
        return;
    }
    if (record == m_pUserData)
    {
        Common::EngineAssert(LOG_POS, "User data error: val same as m_pUserData");
        return;
    }
    UserData* last = m_pUserData;
    while (last->next)
    {
        // A record met again closes a loop: the chain is not walked further.
        if (last->next == last || last->next == record)
        {
            Common::EngineAssert(LOG_POS, "Infinite Loop in AddUserData");
            return;
        }
        last = last->next;
    }
    // A record that points to itself would leave the chain without an end for later walks.
    if (last == record || record->next == record)
    {
        Common::EngineAssert(LOG_POS, "Just inserted infinite Loop in AddUserData");
        return;
    }
    last->next = record;
}

void Link::VisitUserData(LinkUpdateObject* handler, uint8_t type)
{
    if (!handler || !m_pUserData || !(m_flags & LINK_USERDATA_PENDING))
        return;
    // A record linked to itself counts as the last one, so the walk ends there.
    for (const UserData* record = m_pUserData; record;
         record = record->next == record ? nullptr : record->next)
    {
        if (record->type != type)
            continue;
        // The handler learns the record before the visit, as Visit is given just the link. It is
        // cleared after the loop so that no pointer to a record stays behind.
        handler->SetRecord(record);
        handler->Visit(*this);
    }
    handler->SetRecord(nullptr);
    // An odd type, such as the 1 passed by Serialize, leaves the flag set, so a later visit still
    // goes through. An even type clears it, and further calls return at once until it is set
    // again. This happens even when no record matched.
    SetFlag(LINK_USERDATA_PENDING, (type & 1) != 0);
}

// True as soon as one modifier of the particle layout class, on the geometry of one of the nodes,
// is active for this link's instance owner. A link that is still loading counts as having none.
bool Link::HasLiveParticles() const
{
    if (IsLoading())
        return false;
    const uint32_t layoutId = ParticleSystemLayout::StaticClassId();
    for (const Node& node : m_nodes)
    {
        if (!node.drawGeometry)
            continue;
        const Property& property = node.drawGeometry->m_property;
        for (uint32_t i = 0; i < property.GetModifierCount(); ++i)
        {
            const PropertyModifier* modifier = property.GetModifier(i);
            if (modifier && modifier->GetClassId() == layoutId && modifier->IsActiveFor(m_instance.owner))
                return true;
        }
    }
    return false;
}

void Link::FaceCamera(const Camera& camera)
{
    if (!(m_flags & LINK_FACE_CAMERA))
        return;
    const Common::Matrix4& view = camera.GetView();
    // The view's third row points from the scene towards the camera, its second is the
    // camera's up.
    Common::Vector3 back = view.Row3(2);
    // Without LINK_FACE_CAMERA_UP the link turns about the world's z axis and stays upright
    // however the camera is tilted.
    Common::Vector3 up = (m_flags & LINK_FACE_CAMERA_UP) ? view.Row3(1) : Common::Vector3{0.0f, 0.0f, 1.0f};
    // An axis that is not enabled is taken out of both vectors. With neither x nor y enabled and
    // the world's z as up, both lie along z, so the side vanishes and the rotation stays as it
    // was.
    if (!(m_flags & LINK_FACE_CAMERA_X))
        back.x = up.x = 0.0f;
    if (!(m_flags & LINK_FACE_CAMERA_Y))
        back.y = up.y = 0.0f;
    // Nothing is left of the direction when its remaining parts are zero, and the previous
    // rotation is kept.
    if (back.Normalize() == 0.0f)
        return;
    Common::Vector3 side = back.Cross(up);
    // Looking along the up axis leaves no side to turn by.
    if (side.Normalize() < 1e-6f)
        return;
    // Drops the part of the direction that lies along up. For back (0.6, 0, 0.8) and up (0, 0, 1)
    // the side is (0, -1, 0) after normalizing, and forward becomes (1, 0, 0).
    Common::Vector3 forward = up.Cross(side);
    forward.Normalize();
    // Columns -S, -F' and U.
    m_rotation = Common::Quaternion::FromAxes(up, forward.Scale(-1.0f), side.Scale(-1.0f));
}

void Link::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    const bool reading = serializer.IsReading();
    // Without a bucket the names and records read go to the link's own storage.
    void* owner = manager.GetOwner();
    if (reading && !manager.GetBucket())
    {
        // Made on the first such read and reused by later ones; the destructor frees it.
        if (!m_pStorage)
            m_pStorage = new LinkStorage();
        manager.SetOwner(m_pStorage);
    }
    const bool persistent = SerializeContent(serializer);
    // Put back before any test for failure, so a failed read does not leave the manager pointing
    // at this link's storage.
    manager.SetOwner(owner);
    // The link becomes ready only after its content has been read in full. The flags and the
    // refiling share one lock, so others who take it do not see a half-updated link.
    if (reading && !serializer.HasFailed() && !serializer.IsSkipping())
    {
        OctreeLock lock(LockOf(m_pOctree));
        SetPersistent(persistent);
        m_flags &= ~uint32_t(LINK_NOT_READY);
        m_flags |= LINK_RADIUS_DIRTY | LINK_USERDATA_PENDING;
        Refile();
    }
    if (serializer.HasFailed() || IsPrototype())
        return;
    // Reached after writing as well as after reading; the pending flag decides whether records are
    // handed over.
    if (RenderThread* thread = RenderThread::GetInstance())
        VisitUserData(thread->GetLinkUpdateObject(), 1);
}

// The order is the stream format for both directions: nodes, two bytes, then the user data chain.
// The persistence read is returned rather than set, so that Serialize applies it after the whole
// read has succeeded.
bool Link::SerializeContent(Serializer& serializer)
{
    SerializationManager& manager = serializer.GetManager();
    const bool reading = serializer.IsReading();
    {
        // The octree lock guards the node table a read replaces.
        OctreeLock lock(LockOf(m_pOctree));
        serializer.SerializeArray(m_nodes);
    }
    uint8_t persistent = (m_flags & LINK_PERSISTENT) ? 1 : 0;
    if (serializer.HasFailed())
        return false;
    // Holds a place in the stream: written as 0, and its value is ignored on reading. Leaving it
    // out would shift everything after it.
    uint8_t unused = 0;
    serializer.SerializeByte(&unused);
    serializer.SerializeByte(&persistent);
    // A read chain goes behind the records the link has; a failed read clears the field it
    // landed in.
    UserData* tail = m_pUserData;
    while (reading && tail && tail->next && tail->next != tail)
        tail = tail->next;
    // The walk stops at a record without a next or at one linked to itself. Just the second still
    // has a next here, and it offers no free field to read into.
    if (reading && tail && tail->next)
    {
        serializer.Fail("the link's user data loop");
        return false;
    }
    UserData** field = reading && tail ? &tail->next : &m_pUserData;
    serializer.SerializeOwnedPointer(field);
    // Done before returning because Serialize puts the manager's former owner back right after
    // this call.
    manager.Flush();
    return persistent != 0;
}
} // namespace ZorRenderer
