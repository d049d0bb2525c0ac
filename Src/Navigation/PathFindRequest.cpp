// CPathFindRequest: its save body.
#include "Src/Navigation/PathFindRequest.h"

#include "Common/Serialization/Serializer.h"
#include "Src/Navigation/NavigationWorld.h"
#include "Src/Navigation/SerializeCellRef.h"

namespace Gnar
{
// Moves one path request through a serializer, with the same calls for saving and loading, and
// frees whole lists of requests. The plain fields go first because the path is stored as cell
// coordinates, which are resolved against the grid of the dungeon index read just before.
void CPathFindRequest::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_uCharacterId);
    s.SerializeByte(&m_iDungeon);
    s.SerializeInteger(&m_iStartCell);
    s.SerializeByte(&m_iTargetDungeon);
    s.SerializeInteger(&m_iGoalCell);
    s.SerializeFloat(&m_fWallWeight);
    s.SerializeUInt(&m_eState);
    if (s.HasFailed())
        return;
    INavigationWorld* world = GetNavigationWorld();
    SerializeCellRefArray(world ? world->GetDungeonGrid(m_iDungeon) : nullptr, s, m_aPath);
    if (s.IsReading() && m_eState == EPathFindState::Searching)
        m_eState = EPathFindState::NotBegun; // the cells' search data are not saved
}

void DeletePathFindRequests(Common::TArray<CPathFindRequest*>& list)
{
    for (CPathFindRequest* request : list)
        delete request;
    // The entries are dangling pointers by now, so none may stay in the list.
    list.Clear();
}
} // namespace Gnar
