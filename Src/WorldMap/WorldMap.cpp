// The world map: its description and points.
#include "Src/WorldMap/WorldMap.h"

#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_Raid.h"
#include "Src/Database/Sheets/DataSheet_WorldMap.h"

namespace Gnar
{
CWorldMap::CWorldMap(CActorSession& session) : m_session(session) {}

CWorldMap::~CWorldMap() = default;

void CWorldMap::Init(const CDataSheet_WorldMap* description)
{
    m_pDescription = description;
}

void CWorldMap::GeneratePoints()
{
    m_session.Trace("WorldMap::GeneratePoints");
    m_aPoints.RemoveAll();
    if (!m_pDescription)
        return;
    for (int i = 0; i < m_pDescription->Raids.Count(); ++i)
        m_aPoints.Add(SPoint{m_pDescription->Raids.GetAt(i), -1});
}

CWorldMap::SPoint* CWorldMap::GetPoint(int32_t index)
{
    return index >= 0 && index < m_aPoints.Count() ? &m_aPoints[index] : nullptr;
}
} // namespace Gnar
