// The base of the build orders: the base forms of its operations, its availability, the
// release of its worker and its saved base body.
#include "Src/Request/Build/BuildRequest.h"

#include "Common/Assert.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/SerializeCellRef.h"

namespace Gnar
{
namespace
{
void PureVirtual()
{
    Common::ShowAssert("pure virtual");
}
} // namespace

CBuildRequest::~CBuildRequest() = default;

uint32_t CBuildRequest::GetClassId() const
{
    Common::ShowAssert("You forgot to specify CLASS_ID for your virtual class");
    return 0;
}

CNavCell* CBuildRequest::FindPlacement(int8_t, CNavCell*)
{
    PureVirtual();
    return nullptr;
}

void CBuildRequest::MarkPreview(int8_t, CNavCell*, uint32_t)
{
    PureVirtual();
}

bool CBuildRequest::CommitTo(int8_t, CNavCell*)
{
    PureVirtual();
    return true;
}

void CBuildRequest::RegisterWorker(uint16_t)
{
    PureVirtual();
}

void CBuildRequest::ClearBuildMarks()
{
    PureVirtual();
}

void CBuildRequest::ClearAllMarks() {}

int32_t CBuildRequest::GetRoomType() const
{
    PureVirtual();
    return 0;
}

int32_t CBuildRequest::GetNextCellsToDig(CellList&)
{
    // The walk along the dig direction comes with the hall orders.
    return 0;
}

void CBuildRequest::UpdateGround(void*)
{
    PureVirtual();
}

bool CBuildRequest::IsAvailable() const
{
    return !m_bDone && m_uWorker == 0 && !m_bTempUnavailable && !m_bWaitBomb;
}

void CBuildRequest::AssignZone(const CellList&)
{
    PureVirtual();
}

void CBuildRequest::ShowGhost(bool) {}

void CBuildRequest::ReleaseWorker()
{
    m_uWorker = 0;
    if (m_bDone || m_bWaitBomb)
        return;
    m_bTempUnavailable = 0;
    if (m_pSession)
    {
        CActorPlayerDungeon* dungeon = m_pSession->GetPlayerDungeon(m_iDungeon);
        if (dungeon && dungeon->GetCrafter())
            dungeon->GetCrafter()->OnProgress(m_iRequestId, 0, 0);
    }
    m_aDigPath.Clear();
    SetStartCell(m_iDungeon, m_pStartCell);
}

int32_t CBuildRequest::SetStartCell(int8_t, CNavCell*)
{
    return 0;
}

int32_t CBuildRequest::SetEndCell(int8_t, CNavCell*)
{
    return 0;
}

void CBuildRequest::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeByte(&m_bDone);
    s.SerializeByte(&m_iDungeon);
    // The cells are those of the order's dungeon, known once its index is read.
    const CNavMap* grid = GetGrid();
    SerializeCellRefArray(grid, s, m_aDigPath);
    SerializeCellRefArray(grid, s, m_aMarkedCells);
    s.SerializeInt(&m_iDx);
    s.SerializeInt(&m_iDy);
    SerializeCellRef(grid, s, m_pCurrentCell);
    SerializeCellRef(grid, s, m_pStartCell);
    SerializeCellRef(grid, s, m_pEndCell);
    s.SerializeByte(&m_uTurn);
    s.SerializeByte(&m_bTempUnavailable);
    s.SerializeByte(&m_bWaitBomb);
    s.SerializeByte(&m_uZoneFlag);
    s.SerializeInt(&m_iRequestId);
    s.SerializeInt(&m_iParentRequestId);
    int16_t worker = static_cast<int16_t>(m_uWorker);
    s.SerializeShort(&worker);
    m_uWorker = static_cast<uint16_t>(worker);
}

float CBuildRequest::UpdateBuildTime()
{
    PureVirtual();
    return 0.0f;
}

void CBuildRequest::Dig(uint16_t worker)
{
    // The dig step comes with the hall orders.
    if (m_pSession)
        m_pSession->Trace("BuildRequest::Dig", worker);
}

CNavMap* CBuildRequest::GetGrid() const
{
    CActorDungeon* dungeon = m_pSession ? m_pSession->GetDungeon(m_iDungeon) : nullptr;
    return dungeon ? dungeon->GetGrid() : nullptr;
}
} // namespace Gnar
