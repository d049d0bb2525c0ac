// Geometry: a mesh's GPU streams (index and vertex buffer references) with its topology and
// the flags the device layer draws by: indexed, skinned.
#pragma once

#include <cstdint>
#include <vector>

namespace ZorRenderer
{
class BufferReference;
class Renderer;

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

    uint32_t m_batchKey = 0xFFFFFFFFu;
    int32_t m_initialised = 0;
    int32_t m_topology = TOPOLOGY_TRIANGLELIST;
    std::vector<BufferReference*> m_pDatas;
    float m_boundingRadius = 0.0f;

private:
    void AnalyseStreams();

    uint8_t m_indexed = 0;
    uint8_t m_skinned = 0;
    uint8_t m_specialStream = 0;
    BufferReference* m_pSpecialStream = nullptr;
};
} // namespace ZorRenderer
