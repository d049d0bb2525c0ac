// CNavCell: its trap list and its save body.
#include "Src/Navigation/NavCell.h"

#include "Common/Serialization/Serializer.h"

namespace Gnar
{
// Allocates a trap list only for cells that get a trap, and saves flags, tile type and zone,
// leaving out path data and wall distance.
Common::TArray<CActorTrap*>& CNavCell::GetOrCreateTraps()
{
    if (!m_pTraps)
        m_pTraps = std::make_unique<Common::TArray<CActorTrap*>>();
    return *m_pTraps;
}

void CNavCell::AddTrap(CActorTrap* trap)
{
    GetOrCreateTraps().Add(trap);
}

void CNavCell::RemoveTrap(const CActorTrap* trap)
{
    if (!m_pTraps)
        return;
    // AddTrap accepts duplicates, and one call here takes out a single entry. The emptied list
    // stays allocated.
    const int32_t position = m_pTraps->Find(const_cast<CActorTrap*>(trap));
    if (position >= 0)
        m_pTraps->RemoveSwap(position);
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
