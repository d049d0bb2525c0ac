// The geometry's streams and what they tell about it.
#include "ZorRenderer/Geometry.h"

#include <cstring>

#include "Common/Assert.h"
#include "Common/Math/FixedVector3.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/LinkShape.h"

namespace ZorRenderer
{
// Gathers a geometry's buffers and derives from them whether it is indexed or skinned, its box and
// its counts. Streams arrive through InstallStreams or a read in Serialize; both store them with
// SetStreams, take a reference on each and then run AnalyseStreams. ReleaseStreams gives the
// references back through the renderer. Null entries are allowed in the list and skipped
// throughout.
GeometryStreamList MakeStreamList(BufferReference* buffer)
{
    return GeometryStreamList{TOPOLOGY_LINESTRIP, {buffer}};
}

GeometryStreamList MakeStreamPair(BufferReference* first, BufferReference* second)
{
    return GeometryStreamList{TOPOLOGY_TRIANGLELIST, {first, second}};
}

// The pointers are copied and each buffer gets a reference of the geometry's own, so the list may
// be a temporary and the caller still holds its references.
void Geometry::InstallStreams(const GeometryStreamList& list)
{
    ENGINE_ASSERT(m_initialised == 0, "Geometry already initialized");
    m_topology = list.topology;
    SetStreams(uint32_t(list.streams.size()), list.streams.data());
    for (BufferReference* stream : m_pDatas)
        if (stream)
            stream->AddRef();
    AnalyseStreams();
}

// Takes no references; both callers add them afterwards. The device data array is kept the same
// length as the streams, all null at first.
void Geometry::SetStreams(uint32_t count, BufferReference* const* streams)
{
    ENGINE_ASSERT(m_pDatas.empty(), "Stream already defined");
    m_pDatas.assign(streams, streams + count);
    m_pDeviceData.assign(count, nullptr);
}

// The bucket is preferred, then the shape being read; with neither the result is null.
Geometry* Geometry::MakeForRead(SerializationManager& manager, uint32_t)
{
    if (Bucket* bucket = manager.GetBucket())
        return bucket->AllocGeometry(false);
    LinkShape* shape = LinkShape::ForRun(manager);
    return shape ? shape->MakeGeometry() : nullptr;
}

// Does nothing after a successful run. After a failed one it hands back the streams and empties
// the geometry, but does not free the geometry itself.
void Geometry::ReleaseMadeForRead(SerializationManager& manager, Geometry* geometry)
{
    if (!manager.HasFailed())
        return;
    for (BufferReference* stream : geometry->m_pDatas)
        if (stream)
            BufferReference::ReleaseMadeForRead(manager, stream);
    geometry->m_pDatas.clear();
    geometry->m_pDeviceData.clear();
    geometry->m_pInstances = nullptr;
    // AnalyseStreams only ever raises these flags, so they are lowered here by hand.
    geometry->m_indexed = 0;
    geometry->m_skinned = 0;
    geometry->m_specialStream = 0;
    geometry->m_pSpecialStream = nullptr;
}

void Geometry::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    const bool reading = serializer.IsReading();
    serializer.SerializeInteger(&m_topology);
    // Writing goes through a local copy, which leaves m_readStreams to hold only what a read
    // brings in.
    Common::TArray<BufferReference*> written;
    if (!reading)
        for (BufferReference* stream : m_pDatas)
            written.Add(stream);
    m_readStreams.Clear();
    Common::TArray<BufferReference*>& streams = reading ? m_readStreams : written;
    serializer.SerializeArray(streams);
    int64_t radius = Common::FixedVector3::FromWorld(m_boundingRadius);
    serializer.SerializeInt64(&radius);
    // The streams' payloads follow here, while the array lives.
    manager.Flush();
    // A write ends here; a skipped or failed read does too, with the radius and the stream list
    // still as they were.
    if (!reading || serializer.IsSkipping() || serializer.HasFailed())
        return;
    if (m_topology < TOPOLOGY_POINTLIST || m_topology > TOPOLOGY_LINESTRIP)
    {
        serializer.Fail("a geometry's topology is out of range");
        // Replaced so that no out-of-range topology stays behind after the failure.
        m_topology = TOPOLOGY_TRIANGLELIST;
        return;
    }
    m_boundingRadius = Common::FixedVector3::ToWorld(radius);
    // SetStreams asserts that the list is empty, so this has to come first.
    m_pDatas.clear();
    SetStreams(uint32_t(streams.Count()), streams.Data());
    for (BufferReference* stream : m_pDatas)
        if (stream)
            stream->AddRef();
    AnalyseStreams();
}

// Results accumulate: a flag once set stays set, whatever streams follow.
void Geometry::AnalyseStreams()
{
    for (BufferReference* stream : m_pDatas)
    {
        if (!stream)
            continue;
        // A buffer without a layout tells nothing about skinning; either of the two names is
        // enough.
        if (const InputLayout* layout = stream->m_pLayout)
            for (uint32_t i = 0; i < layout->GetElementCount(); ++i)
            {
                const char* name = layout->GetElement(i).name;
                if (std::strcmp(name, "BLENDWEIGHT") == 0 || std::strcmp(name, "BLENDINDICES") == 0)
                    m_skinned = 1;
            }
        if (stream->m_flags & BBF_RESOURCE_INDEXBUFFER)
            m_indexed = 1;
        // Read from a file, the vertices give the box.
        if (m_boundingBox.GetState() == Common::BoundingBox::Empty &&
            stream->GetPositionBounds().GetState() == Common::BoundingBox::Finite)
            m_boundingBox.Assign(stream->GetPositionBounds());
        if (stream->m_flags & BBF_RESOURCE_INDEXBUFFER16)
        {
            m_specialStream = 1;
            // With several such streams the last one is kept.
            m_pSpecialStream = stream;
        }
    }
}

// The emptied list makes a second call harmless and lets SetStreams be used again; the flags and
// the box stay.
void Geometry::ReleaseStreams(Renderer& renderer)
{
    for (BufferReference* stream : m_pDatas)
        if (stream)
            renderer.ReleaseReference(stream);
    m_pDatas.clear();
    m_pDeviceData.clear();
    m_readStreams.Clear();
}

// The first vertex stream speaks for all; counts of further ones are not added.
uint32_t Geometry::GetVertexCount() const
{
    for (BufferReference* stream : m_pDatas)
        if (stream && (stream->m_flags & BBF_RESOURCE_VERTEXBUFFER))
            return stream->GetElementCount();
    return 0;
}

// Counts indices, not primitives: 36 in a triangle list are 12 triangles.
uint32_t Geometry::GetIndexCount() const
{
    for (BufferReference* stream : m_pDatas)
        if (stream && (stream->m_flags & BBF_RESOURCE_INDEXBUFFER))
            return stream->GetElementCount();
    return 0;
}
} // namespace ZorRenderer
