// CNavZone: neighbours, the characters it holds within a range, and its save body.
#include "Src/Navigation/NavZone.h"

#include <cmath>

#include "Common/Serialization/Serializer.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavigationWorld.h"

namespace Gnar
{
// The link is one-way: only this zone's list changes, so the other zone needs its own call.
void CNavZone::AddNeighbour(int16_t zone)
{
    if (m_aNeighbours.Find(zone) < 0)
        m_aNeighbours.Add(zone);
}

void CNavZone::CollectCharacters(const CNavCell& origin, float range,
                                 Common::TArray<CActorCharacter*>& list) const
{
    INavigationWorld* world = GetNavigationWorld();
    if (!world)
        return;
    for (const uint16_t id : m_aCharacters)
    {
        CActorCharacter* character = world->FindCharacter(id);
        // Ids that no longer resolve are skipped, not removed from the zone.
        if (!character || (world->GetCharacterStateFlags(character) & kGoneStateFlags) != 0)
            continue;
        const CNavCell* cell = world->GetCharacterCell(character);
        if (!cell)
            continue;
        const float dx = float(cell->m_iX - origin.m_iX);
        const float dy = float(cell->m_iY - origin.m_iY);
        // Offsets are in cells, so 3 across and 4 down gives 5 cells, or 500 units, which a range
        // of 500 still accepts.
        if (std::sqrt(dx * dx + dy * dy) * 100.0f > range)
            continue;
        // The list is neither cleared nor checked for duplicates, so results add up over several
        // zones.
        list.Add(character);
    }
}

void CNavZone::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_iIndex);
    s.SerializeArray(m_aCharacters);
    s.SerializeArray(m_aNeighbours);
    s.SerializeInteger(&m_iCentreCell);
    // The open state is not in the stream, so a zone closed when saved comes back open.
    if (s.IsReading())
        m_bOpen = true;
}
} // namespace Gnar
