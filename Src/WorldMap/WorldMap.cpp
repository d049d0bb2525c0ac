// The world map: its description and points.
#include "Src/WorldMap/WorldMap.h"

#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/SerializeSheetRef.h"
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

CWorldMap* CWorldMap::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CWorldMap>(manager);
}

void CWorldMap::Serialize(ZorRenderer::Serializer s)
{
    DataSheetManager* sheets = m_session.GetHost().GetSheets();
    SerializeSheetRef(s, sheets, m_pDescription);
    int32_t count = m_aPoints.Count();
    s.SerializeInteger(&count);
    if (s.IsReading())
    {
        // A point takes eight bytes: the count cannot promise more points than the stream holds.
        if (s.HasFailed() || !s.GetManager().CheckCount(count, 8, sizeof(SPoint)))
            return;
        m_aPoints.RemoveAll();
        for (int32_t i = 0; i < count; ++i)
            m_aPoints.Add(SPoint{});
    }
    for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        SerializeSheetRef(s, sheets, m_aPoints[i].m_pRaid);
        s.SerializeInteger(&m_aPoints[i].m_iDungeon);
    }
}
} // namespace Gnar
