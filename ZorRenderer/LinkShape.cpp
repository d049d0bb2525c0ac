// LinkShape: the bucket-less read of a link engine file and the triangles of its drawn nodes.
#include "ZorRenderer/LinkShape.h"

#include <cstring>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Matrix4.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/HeadlessScope.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/Node.h"
#include "ZorRenderer/ZefHeader.h"

namespace ZorRenderer
{
namespace
{
// Loads a link file on the calling thread and flattens its drawn nodes into one list of placed
// triangles. Read publishes the shape through t_pReading while LoadLinkFile runs without a bucket,
// so ForRun can hand it to the run, which then fills the geometry lists and the stream contents.
// TakeTriangles walks the loaded nodes, resolves each corner through the kept bytes and copies it
// out. Release then drops the intermediate objects, so that only the triangles outlive a read. The
// pointer is per thread, so reads on different threads do not see each other.
thread_local LinkShape* t_pReading = nullptr;

// The streams of one drawn geometry as the triangles need them.
struct Streams
{
    // Both byte pointers borrow from the shape's kept contents and are valid only until Release.
    const uint8_t* vertices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t stride = 0;
    uint32_t positionOffset = 0;
    const uint8_t* indices = nullptr;
    uint32_t indexCount = 0;
    uint32_t indexSize = 0;
};

// The offset of the stream's three-float positions; false when it has none.
bool FindPositions(const BufferReference& stream, uint32_t& offset)
{
    const InputLayout* layout = stream.m_pLayout;
    if (!layout)
        return false;
    for (uint32_t i = 0; i < layout->GetElementCount(); ++i)
    {
        const InputElementDesc& element = layout->GetElement(i);
        if (std::strncmp(element.name, "POSITION", sizeof(element.name)) != 0)
            continue;
        uint32_t size = 0;
        layout->GetOffsetAndSize(i, true, offset, size);
        // The first POSITION element decides: when it has another format the stream is refused,
        // and no later element is tried.
        return element.format == FORMAT_FLOAT3 && size == 3 * sizeof(float);
    }
    return false;
}

// Matches a stream that has at least one bit of the flag, skips null entries and gives null when
// none fits.
BufferReference* FirstStream(const Geometry& geometry, uint32_t flag)
{
    for (uint32_t i = 0; i < geometry.GetStreamCount(); ++i)
        if (BufferReference* stream = geometry.GetStream(i); stream && (stream->m_flags & flag))
            return stream;
    return nullptr;
}

// The vertex of a position in the primitive sequence; false past the streams.
bool VertexAt(const Streams& streams, uint64_t at, uint32_t& vertex)
{
    if (!streams.indices)
    {
        vertex = uint32_t(at);
        // The full 64-bit position is compared, so one that the narrowing above wrapped
        // (4294967296 becomes 0) is still refused.
        return at < streams.vertexCount;
    }
    if (at >= streams.indexCount)
        return false;
    const uint8_t* entry = streams.indices + at * streams.indexSize;
    if (streams.indexSize == 2)
    {
        uint16_t value = 0;
        // Copied rather than cast, because an entry in a byte buffer need not be aligned for its
        // type.
        std::memcpy(&value, entry, sizeof(value));
        vertex = value;
    }
    else
        std::memcpy(&vertex, entry, sizeof(vertex));
    // Index values come from the file; this check is what keeps PositionOf inside the vertex
    // bytes.
    return vertex < streams.vertexCount;
}

Common::Vector3 PositionOf(const Streams& streams, uint32_t vertex)
{
    float xyz[3];
    // Needs a vertex below vertexCount and a stride that covers the position. With stride 32 and
    // offset 12, vertex 5 is read from bytes 172 to 183.
    std::memcpy(xyz, streams.vertices + size_t(vertex) * streams.stride + streams.positionOffset,
                sizeof(xyz));
    return {xyz[0], xyz[1], xyz[2]};
}
} // namespace

LinkShape::LinkShape() = default;

LinkShape::~LinkShape()
{
    Release();
}

LinkShape* LinkShape::ForRun(const SerializationManager& manager)
{
    return manager.GetBucket() ? nullptr : t_pReading;
}

DrawGeometry* LinkShape::MakeDrawGeometry()
{
    // Held through a pointer of its own, so the address given out stays good when the vector
    // grows; the shape keeps ownership until Release.
    m_drawGeometries.push_back(std::make_unique<DrawGeometry>());
    return m_drawGeometries.back().get();
}

Geometry* LinkShape::MakeGeometry()
{
    m_geometries.push_back(std::make_unique<Geometry>());
    return m_geometries.back().get();
}

void LinkShape::KeepContents(const BufferReference* stream, std::vector<uint8_t> bytes)
{
    m_contents[stream] = std::move(bytes);
}

const std::vector<uint8_t>* LinkShape::FindContents(const BufferReference* stream) const
{
    const auto found = m_contents.find(stream);
    return found == m_contents.end() ? nullptr : &found->second;
}

void LinkShape::Release()
{
    // Draw geometries refer to geometries, so they go first and none is left with a dangling
    // reference.
    m_drawGeometries.clear();
    // Each stream a read geometry kept holds its count; none has a device side.
    for (const std::unique_ptr<Geometry>& geometry : m_geometries)
    {
        // A stream listed by two geometries carries a count for each and is deleted with the last
        // of them.
        for (BufferReference* stream : geometry->m_pDatas)
            if (stream && stream->DecrementCount() == 0)
                delete stream;
        geometry->m_pDatas.clear();
    }
    m_geometries.clear();
    // The keys are addresses of streams that may just have been deleted; a later stream could get
    // the same address and find stale bytes.
    m_contents.clear();
}

bool LinkShape::Read(IOSTreamBase* stream, float scale, std::string& error)
{
    Release();
    m_triangles.clear();
    bool read = false;
    {
        // No render thread takes part, whichever this thread would find.
        HeadlessScope headless;
        // The previous value is put back after the load, so a read nested in another on this
        // thread leaves the outer one its shape.
        LinkShape* const outer = t_pReading;
        t_pReading = this;
        // Lives in the inner block so that it is destroyed before Release frees the draw
        // geometries its nodes point to.
        Link link;
        read = LoadLinkFile(nullptr, link, stream);
        t_pReading = outer;
        if (!read)
            error = "not a link engine file of version 1.1.12, or its payload is damaged";
        else
            read = TakeTriangles(link, scale, error);
    }
    Release();
    // A failure at a later node leaves the triangles of earlier nodes behind; they are dropped
    // here.
    if (!read)
        m_triangles.clear();
    return read;
}

bool LinkShape::TakeTriangles(const Link& link, float scale, std::string& error)
{
    // Apart from the scale, the defaults stand: zero position, identity rotation and unit axis
    // scale.
    LinkState placement;
    placement.scale = scale;
    for (const Node& node : link.GetNodes())
    {
        const DrawGeometry* draw = node.drawGeometry;
        const Geometry* geometry = draw ? draw->GetGeometry() : nullptr;
        // A node without geometry, or with lines or points, is passed over and is not an error.
        if (!geometry ||
            (geometry->m_topology != TOPOLOGY_TRIANGLELIST && geometry->m_topology != TOPOLOGY_TRIANGLESTRIP))
            continue;
        const BufferReference* vertices = FirstStream(*geometry, BBF_RESOURCE_VERTEXBUFFER);
        const BufferReference* indices = FirstStream(*geometry, BBF_RESOURCE_INDEXBUFFER);
        Streams streams;
        const std::vector<uint8_t>* vertexBytes = vertices ? FindContents(vertices) : nullptr;
        if (!vertexBytes || !FindPositions(*vertices, streams.positionOffset))
        {
            error = "a drawn geometry holds no three-float positions";
            return false;
        }
        streams.stride = vertices->GetStride();
        // Also guarantees a stride of at least 12, so the division below cannot be by zero.
        if (streams.stride < streams.positionOffset + 3 * sizeof(float))
        {
            error = "a drawn geometry's positions lie past its vertex records";
            return false;
        }
        streams.vertices = vertexBytes->data();
        // A partial record at the end is not counted: 100 bytes at stride 32 give 3 vertices.
        streams.vertexCount = uint32_t(vertexBytes->size() / streams.stride);
        if (indices)
        {
            const std::vector<uint8_t>* indexBytes = FindContents(indices);
            streams.indexSize = indices->GetStride();
            if (!indexBytes || (streams.indexSize != 2 && streams.indexSize != 4))
            {
                error = "a drawn geometry's indices are neither 16 nor 32 bits wide";
                return false;
            }
            streams.indices = indexBytes->data();
            streams.indexCount = uint32_t(indexBytes->size() / streams.indexSize);
        }
        // The limit covers all nodes together and is tested before this node adds anything.
        if (m_triangles.size() + draw->m_count > kMaxTriangles)
        {
            error = "the model holds too many triangles";
            return false;
        }
        // The drawing matrix takes row vectors; Transform takes columns.
        const Common::Matrix4 world = Camera::World(&placement, &node, Common::FixedVector3{}).Transpose();
        const bool strip = geometry->m_topology == TOPOLOGY_TRIANGLESTRIP;
        for (uint32_t primitive = 0; primitive < draw->m_count; ++primitive)
        {
            // For m_index 30, primitive 2 of a list starts at 36, while in a strip it starts at
            // 32. The sum is 64-bit so that large file values cannot wrap back into range. Strip
            // corners keep their sequence order, so the winding alternates between neighbours.
            const uint64_t first = uint64_t(draw->m_index) + (strip ? primitive : uint64_t(primitive) * 3);
            Triangle triangle;
            for (uint32_t corner = 0; corner < 3; ++corner)
            {
                uint32_t vertex = 0;
                if (!VertexAt(streams, first + corner, vertex))
                {
                    error = "a drawn triangle names a vertex past its geometry";
                    return false;
                }
                triangle.corners[corner] = world.TransformCoord(PositionOf(streams, vertex));
            }
            m_triangles.push_back(triangle);
        }
    }
    return true;
}
} // namespace ZorRenderer
