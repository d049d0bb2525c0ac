// A fog-of-war point's saved record.
#include "Src/Actors/Dungeon/FowPoint.h"

#include "Common/Serialization/Serializer.h"

namespace Gnar
{
// Reads or writes the team byte, then the centre and radius as one three-value array copied back
// into the fields.
void CFowPoint::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeByte(&m_iTeam);
    int64_t values[3] = {m_iX, m_iY, m_iRadius};
    s.SerializeFixedVec3(values);
    m_iX = values[0];
    m_iY = values[1];
    m_iRadius = values[2];
}
} // namespace Gnar
