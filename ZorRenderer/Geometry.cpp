// The geometry's streams and what they tell about it.
#include "ZorRenderer/Geometry.h"

#include <cstring>

#include "Common/Assert.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayout.h"

namespace ZorRenderer
{
GeometryStreamList MakeStreamList(BufferReference* buffer)
{
    return GeometryStreamList{TOPOLOGY_LINESTRIP, {buffer}};
}

GeometryStreamList MakeStreamPair(BufferReference* first, BufferReference* second)
{
    return GeometryStreamList{TOPOLOGY_TRIANGLELIST, {first, second}};
}

void Geometry::InstallStreams(const GeometryStreamList& list)
{
    ENGINE_ASSERT(m_initialised == 0, "Geometry already initialized");
    ENGINE_ASSERT(m_pDatas.empty(), "Stream already defined");
    m_topology = list.topology;
    m_pDatas = list.streams;
    for (BufferReference* stream : m_pDatas)
        if (stream)
            stream->AddRef();
    AnalyseStreams();
}

void Geometry::AnalyseStreams()
{
    for (BufferReference* stream : m_pDatas)
    {
        if (!stream)
            continue;
        if (const InputLayout* layout = stream->m_pLayout)
            for (uint32_t i = 0; i < layout->GetElementCount(); ++i)
            {
                const char* name = layout->GetElement(i).name;
                if (std::strcmp(name, "BLENDWEIGHT") == 0 || std::strcmp(name, "BLENDINDICES") == 0)
                    m_skinned = 1;
            }
        if (stream->m_flags & BBF_RESOURCE_INDEXBUFFER)
            m_indexed = 1;
        if (stream->m_flags & BBF_RESOURCE_INDEXBUFFER16)
        {
            m_specialStream = 1;
            m_pSpecialStream = stream;
        }
    }
}

void Geometry::ReleaseStreams(Renderer& renderer)
{
    for (BufferReference* stream : m_pDatas)
        if (stream)
            renderer.ReleaseReference(stream);
    m_pDatas.clear();
}

uint32_t Geometry::GetVertexCount() const
{
    for (BufferReference* stream : m_pDatas)
        if (stream && (stream->m_flags & BBF_RESOURCE_VERTEXBUFFER))
            return stream->GetElementCount();
    return 0;
}

uint32_t Geometry::GetIndexCount() const
{
    for (BufferReference* stream : m_pDatas)
        if (stream && (stream->m_flags & BBF_RESOURCE_INDEXBUFFER))
            return stream->GetElementCount();
    return 0;
}
} // namespace ZorRenderer
