// RoomPathData: its saved form.
#include "Src/Level/RoomPathData.h"

#include "Common/Serialization/Serializer.h"

namespace Gnar
{
// Hands the segments and then the points to the serializer; this order is part of the saved
// layout.
void RoomPathData::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeMap(m_segments);
    s.SerializeArray(m_points);
}

void RoomPathData::Clear()
{
    m_segments.Elements().Clear();
    m_points.Clear();
}
} // namespace Gnar
