// Geometry: a mesh's GPU streams (index and vertex buffer references) with its topology, its
// bounds and the flags the device layer draws by: indexed, skinned, the special stream; and
// the list of draw geometries that took a batch slot on it. Stored inside scene files.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Math/BoundingBox.h"
#include "Common/Serialization/Serializer.h"
#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class BufferReference;
class DrawGeometry;
class Renderer;
class SerializationManager;

enum GeometryTopology : int32_t
{
    TOPOLOGY_POINTLIST = 0,
    TOPOLOGY_LINELIST = 1,
    TOPOLOGY_TRIANGLELIST = 2,
    TOPOLOGY_TRIANGLESTRIP = 3,
    TOPOLOGY_LINESTRIP = 4,
};

// The streams to install: topology, then the buffer references.
struct GeometryStreamList
{
    int32_t topology = TOPOLOGY_TRIANGLELIST;
    std::vector<BufferReference*> streams;
};
// {line strip, [buffer]}.
GeometryStreamList MakeStreamList(BufferReference* buffer);
// {triangle list, [index buffer, vertex buffer]}.
GeometryStreamList MakeStreamPair(BufferReference* first, BufferReference* second);

class Geometry
{
public:
    Geometry() = default;
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    // Sets the topology and the streams (taking one count on each) and analyses them;
    // "Geometry already initialized" when the marker is set (and it goes on).
    void InstallStreams(const GeometryStreamList& list);
    // Copies the stream pointers ("Stream already defined" when it has streams, and it goes
    // on); no count is taken.
    void SetStreams(uint32_t count, BufferReference* const* streams);
    // Releases every stream through the renderer.
    void ReleaseStreams(Renderer& renderer);

    uint32_t GetStreamCount() const { return uint32_t(m_pDatas.size()); }
    BufferReference* GetStream(uint32_t index) const
    {
        return index < m_pDatas.size() ? m_pDatas[index] : nullptr;
    }
    // Element count of the first vertex (index) stream; 0 without one.
    uint32_t GetVertexCount() const;
    uint32_t GetIndexCount() const;
    bool IsIndexed() const { return m_indexed != 0; }
    bool IsSkinned() const { return m_skinned != 0; }
    void SetBoundingRadius(float radius) { m_boundingRadius = radius; }
    float GetBoundingRadius() const { return m_boundingRadius; }
    void SetBoundingBox(const Common::BoundingBox& box) { m_boundingBox = box; }
    const Common::BoundingBox& GetBoundingBox() const { return m_boundingBox; }
    bool HasSpecialStream() const { return m_specialStream != 0; }
    BufferReference* GetSpecialStream() const { return m_pSpecialStream; }

    // Topology, the stream count and array (each stream a buffer reference with its own
    // payload), the bounding radius in fixed point. Reading refuses a topology outside 0-4
    // and a stream count the stream cannot hold; a geometry read takes a count of each
    // stream and analyses them. The bounding box is not stored: a read takes the box of the
    // vertices' positions.
    void Serialize(Serializer serializer);
    // A pooled geometry of the reading bucket, else one of the shape being read (LinkShape);
    // null without either.
    static Geometry* MakeForRead(SerializationManager& manager, uint32_t classId);
    // It stays in the bucket's pool; a failed read lets go of the streams it took.
    static void ReleaseMadeForRead(SerializationManager& manager, Geometry* geometry);

    uint32_t m_batchKey = 0xFFFFFFFFu;
    int32_t m_initialised = 0;
    int32_t m_topology = TOPOLOGY_TRIANGLELIST;
    std::vector<BufferReference*> m_pDatas;
    // What the device layer keeps per stream (null until then).
    std::vector<void*> m_pDeviceData;
    // The first draw geometry that took a batch slot here (linked through their next).
    DrawGeometry* m_pInstances = nullptr;
    float m_boundingRadius = 0.0f;
    Common::BoundingBox m_boundingBox;

private:
    void AnalyseStreams();

    // The stream array a read fills: it lives as long as the geometry, so a run that fails
    // after the geometry was read can still take its buffer back.
    Common::TArray<BufferReference*> m_readStreams;

    uint8_t m_indexed = 0;
    uint8_t m_skinned = 0;
    uint8_t m_specialStream = 0;
    BufferReference* m_pSpecialStream = nullptr;
};
} // namespace ZorRenderer
