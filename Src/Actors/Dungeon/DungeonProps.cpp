// CDungeonProps: the least record of a dungeon's prop.
#include "Src/Actors/Dungeon/DungeonProps.h"

#include "Common/Serialization/Serializer.h"

namespace Gnar
{
void CDungeonProps::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_uId);
    s.SerializeInteger(&m_iCell);
    s.SerializeInteger(&m_iAngle);
    s.SerializeName(m_name, kSavedNameSize);
    s.SerializeBool(&m_bActive);
}
} // namespace Gnar
