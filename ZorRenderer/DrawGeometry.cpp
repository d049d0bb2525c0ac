// The draw geometry's range of primitives, batch slots, clones and stored form.
#include "ZorRenderer/DrawGeometry.h"

#include <algorithm>

#include "Common/Assert.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayoutMap.h"
#include "ZorRenderer/LinkShape.h"
#include "ZorRenderer/StreamingContext.h"

namespace ZorRenderer
{
namespace
{
// Primitives of the whole geometry.
uint32_t WholeCount(const Geometry& geometry, uint32_t vertices)
{
    // Indexed geometry is counted as triangles whatever its topology: 36 indices give 12
    // primitives.
    if (geometry.IsIndexed())
        return geometry.GetIndexCount() / 3;
    switch (geometry.m_topology)
    {
    case TOPOLOGY_LINELIST:
        return vertices / 2;
    case TOPOLOGY_TRIANGLELIST:
        return vertices / 3;
    // A strip's first triangle takes three vertices and each further one adds a vertex, so 5
    // vertices give 3 triangles. The guard keeps the unsigned subtraction from wrapping on 0 or 1
    // vertices.
    case TOPOLOGY_TRIANGLESTRIP:
        return vertices >= 2 ? vertices - 2 : 0;
    case TOPOLOGY_LINESTRIP:
        return vertices >= 1 ? vertices - 1 : 0;
    default:
        return 0;
    }
}
} // namespace

// Needs a shader from either argument. It takes no batch slot and does not join the geometry's
// instance list; only Init with assignSlot set does that.
DrawGeometry::DrawGeometry(Geometry* geometry, Shader* shader, const Property* property, uint32_t index,
                           uint32_t count)
    : m_index(index), m_count(count)
{
    if (!shader && !(property && property->GetShader()))
        ENGINE_ASSERT(false, "missing shader");
    Init(geometry, shader, property, index, count, false);
}

void DrawGeometry::Init(Geometry* geometry, Shader* shader, const Property* property, uint32_t index,
                        uint32_t count, bool assignSlot)
{
    m_pGeometry = geometry;
    m_index = index;
    m_count = count;
    if (geometry)
    {
        m_verticesused = geometry->GetVertexCount();
        // A count of 0 asks for the whole geometry.
        if (count == 0)
            m_count = WholeCount(*geometry, m_verticesused);
    }
    if (property)
        m_property.CopyFrom(*property);
    // Set after the property is copied, so an explicit shader replaces the one the property
    // brought.
    if (shader)
        m_property.SetShader(shader);
    // Comes last because the slot is chosen from the geometry, index and count set above.
    if (assignSlot)
        m_batchKey = AssignBatchSlot();
}

// The key is the geometry's batch key with a slot number in its low bits. Draw geometries of one
// geometry with the same index and count share a slot; a new range gets the slot after the largest
// in use. With slots 1 and 2 held, a repeat of slot 1's range gets 1 and an unseen range gets 3.
uint32_t DrawGeometry::AssignBatchSlot()
{
    if (!m_pGeometry)
        return 0;
    const uint32_t key = m_pGeometry->m_batchKey;
    // Index 0 keeps slot 0 and stays out of the instance list.
    if (m_index == 0)
        return key;
    uint32_t slot = 0;
    uint32_t largest = 0;
    bool matched = false;
    for (const DrawGeometry* member = m_pGeometry->m_pInstances; member; member = member->m_pNext)
    {
        // The mask keeps just the slot bits, which relies on kSlotCount being a power of two.
        const uint32_t held = member->m_batchKey & (kSlotCount - 1);
        if (!matched && member->m_index == m_index && member->m_count == m_count)
        {
            slot = held;
            matched = true;
        }
        largest = std::max(largest, held);
    }
    // On an empty list largest is 0, so the first range gets slot 1 and slot 0 stays with index 0.
    if (!matched)
        slot = largest + 1;
    if (slot >= kSlotCount)
    {
        ENGINE_ASSERT(false, "Batch render can only render 32 differents instances of the same Geometry");
        // Past the limit, ranges share the last slot; a larger number would spill into the
        // geometry's part of the key.
        slot = kSlotCount - 1;
    }
    // Joined to the list only after the search, so this object's old key is not counted. Members
    // that matched a slot are linked too.
    m_pNext = m_pGeometry->m_pInstances;
    m_pGeometry->m_pInstances = this;
    return key | slot;
}

// Returns this object itself when sharing is allowed, so the caller may hold the original and not
// a copy. Otherwise the copy comes from the bucket, and a null geometry argument keeps the current
// one.
DrawGeometry* DrawGeometry::Clone(Bucket& bucket, int32_t mode, Geometry* geometry)
{
    if (mode == CLONE_SHARE || (mode == CLONE_SHARE_UNLESS_UNIQUE && !m_property.IsUnique()))
        return this;
    DrawGeometry* copy = bucket.AllocDrawGeometry();
    copy->m_pGeometry = geometry ? geometry : m_pGeometry;
    copy->m_batchKey = m_batchKey;
    copy->m_pNext = m_pNext;
    copy->m_index = m_index;
    copy->m_count = m_count;
    copy->m_minindex = m_minindex;
    copy->m_verticesused = m_verticesused;
    // The copy holds the modifiers (a count of each non-orphan one) with buffers of its own.
    Property* property = bucket.CreateProperty(nullptr, 0, nullptr, 0, nullptr, 0);
    property->CopyFrom(m_property, true);
    property->Init();
    if (mode == CLONE_COPY)
        property->SetUnique();
    copy->m_property.CopyFrom(*property);
    return copy;
}

// An override of exactly 0 means none is set, and the geometry's bounding radius is used.
float DrawGeometry::GetRadius() const
{
    if (m_radiusOverride != 0.0f)
        return m_radiusOverride;
    if (!m_pGeometry)
    {
        ENGINE_ASSERT(false, "Geometry is null");
        return 0.0f;
    }
    return m_pGeometry->GetBoundingRadius();
}

// Writing and reading run the same calls, so their order is the stored layout and must change for
// both at once. The radius override travels as a fixed-point integer.
void DrawGeometry::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    serializer.SerializePointer(&m_pGeometry);
    m_property.Serialize(Serializer(manager));
    serializer.SerializeUInt(&m_minindex);
    serializer.SerializeUInt(&m_verticesused);
    serializer.SerializeUInt(&m_index);
    serializer.SerializeUInt(&m_count);
    int64_t radius = Common::FixedVector3::FromWorld(m_radiusOverride);
    serializer.SerializeInt64(&radius);
    // The rest is only for a real read: writing is complete here, and a skipped object must not
    // take a slot.
    if (!serializer.IsReading() || serializer.IsSkipping())
        return;
    // The geometry's payload, when it follows, is read before the slot is taken.
    manager.Flush();
    // A failed read leaves the radius override as it was and the object out of the instance list.
    if (serializer.HasFailed())
        return;
    m_radiusOverride = Common::FixedVector3::ToWorld(radius);
    FinishRead(manager);
}

// Allocates from the run's bucket when there is one, otherwise from the run's link shape; null
// when it has neither.
DrawGeometry* DrawGeometry::MakeForRead(SerializationManager& manager, uint32_t)
{
    if (Bucket* bucket = manager.GetBucket())
        return bucket->AllocDrawGeometry();
    LinkShape* shape = LinkShape::ForRun(manager);
    return shape ? shape->MakeDrawGeometry() : nullptr;
}

void DrawGeometry::FinishRead(SerializationManager& manager)
{
    // A shape's draw geometry is never drawn: it takes no slot and no bucket's property.
    if (LinkShape::ForRun(manager))
    {
        m_pNext = nullptr;
        return;
    }
    if (!FindStreamingRenderThread(manager))
    {
        ENGINE_ASSERT(false, "No Render thread while streaming");
        return;
    }
    // Cleared first because AssignBatchSlot leaves the link untouched when it returns early, as
    // for index 0.
    m_pNext = nullptr;
    m_batchKey = AssignBatchSlot();
    Bucket* bucket = manager.GetBucket();
    if (!bucket)
        return;
    // A unique property was stored without buffers: the bucket's copy makes its own.
    const bool unique = m_property.IsUnique();
    Property* property = bucket->CreateProperty(nullptr, 0, nullptr, 0, nullptr, 0);
    property->CopyFrom(m_property, unique);
    if (unique)
        property->Init();
    // A shared property keeps the buffers it read; it records its parameter blocks in a map of
    // its own, as a copied one does.
    if (!unique && !m_property.GetDeviceMap())
        m_property.SetDeviceMap(InputLayoutMap::Create());
    // The property makes a round trip through the bucket's one, and the two copies take opposite
    // flags: true then false for a unique property, false then true for a shared one.
    m_property.CopyFrom(*property, !unique);
}
} // namespace ZorRenderer
