// CNavCell: its trap list and its save body.
#include "Src/Navigation/NavCell.h"

#include "Common/Serialization/Serializer.h"

namespace Gnar
{
Common::TArray<CActorTrap*>& CNavCell::GetOrCreateTraps()
{
    if (!m_pTraps)
        m_pTraps = std::make_unique<Common::TArray<CActorTrap*>>();
    return *m_pTraps;
}

void CNavCell::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_uFlags);
    s.SerializeByte(&m_uTileType);
    s.SerializeInt16(&m_iZone);
    if (s.IsReading() && m_iZone == -1)
        m_iZone = 0;
}
} // namespace Gnar
