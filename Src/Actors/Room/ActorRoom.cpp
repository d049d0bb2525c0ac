// The room actor: its cell, the calls made on it and its least record.
#include "Src/Actors/Room/ActorRoom.h"

#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Game/GameNotice.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
CActorRoom::CActorRoom(CActorSession& session, int8_t dungeon, const char* sheetName, int32_t type,
                       const Common::Quaternion& rotation, const Common::FixedVector3& position)
    : m_session(session), m_iDungeon(dungeon), m_iType(type), m_sheetName(sheetName ? sheetName : ""),
      m_rotation(rotation), m_position(position)
{
}

CActorRoom::CActorRoom(CActorSession& session, int8_t dungeon, const CLevelNodeGroup& group)
    : CActorRoom(session, dungeon, group.GetName(), 0, group.GetRotation(),
                 Common::FixedVector3::FromVector3(group.GetPosition()))
{
    if (const auto* room = dynamic_cast<const CLevelNodeRoom*>(&group))
        m_iType = room->GetRoomType();
}

float CActorRoom::GetRepairTime() const
{
    const auto* sheet = GetSheet<CDataSheet_Room>(m_session.GetHost().GetSheets(), m_sheetName.c_str());
    return sheet ? sheet->RepairTime : 0.0f;
}

void CActorRoom::StartGauge(float change, float duration)
{
    m_fGaugeDuration = duration;
    const float fill = m_fGaugeFill + change;
    m_fGaugeFill = fill < 0.0f ? 0.0f : (fill > 1.0f ? 1.0f : fill);
}

CActorRoom* CActorRoom::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    CActorSession* session = CActorSession::GetReadOwner(manager);
    return session ? new CActorRoom(*session) : nullptr;
}

void CActorRoom::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_uId);
    s.SerializeInteger(&m_iType);
    s.SerializeName(m_sheetName, kSavedNameSize);
    s.SerializeVec4(&m_rotation);
    s.SerializeFixedVec3(&m_position);
    s.SerializeBool(&m_bActive);
    s.SerializeIntArray(m_aEntranceCells);
}

CNavCell* CActorRoom::GetRoomCell() const
{
    const CActorDungeon* dungeon = m_session.GetDungeon(m_iDungeon);
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    return grid ? grid->PositionToCell(m_position) : nullptr;
}

int32_t CActorRoom::GetGatewayCell() const
{
    return m_aEntranceCells.Count() > 0 ? m_aEntranceCells[0] : 0;
}

void CActorRoom::Activate()
{
    m_session.Trace("Room::Activate", m_uId);
}

void CActorRoom::SetHighlighted(bool highlighted)
{
    if (m_bHighlighted)
        return;
    m_bHighlighted = highlighted;
    if (m_iDungeon != m_session.GetLocalDungeonIndex())
        return;
    NoticeParams params;
    params.m_iValue = highlighted ? 1 : 0;
    params.m_iId = static_cast<int16_t>(m_uId);
    m_session.GetHost().DeliverNotice(kNoticeHighlight, params);
}

void CActorRoom::UpdateStockProps()
{
    m_session.Trace("Room::UpdateStockProps", m_uId);
}

void CActorRoom::UnregisterWorker()
{
    m_session.Trace("Room::UnregisterWorker", m_uWorker);
    m_uWorker = 0;
}

uint16_t CActorRoom::CallWorker(bool start, bool teleport)
{
    m_session.Trace(teleport ? "Room::CallWorkerTeleport" : "Room::CallWorker", m_uId);
    m_bWorkRequest = start;
    return start ? m_uWorker : 0;
}

void CActorRoom::PostRoomAction(int32_t action, int32_t first, int32_t second)
{
    if (m_bActionLock)
        return;
    m_session.Trace("Room::PostRoomAction", static_cast<float>(action));
    m_aiPendingAction[0] = 6;
    m_aiPendingAction[1] = action;
    m_aiPendingAction[2] = first;
    m_aiPendingAction[3] = second;
    m_bResumePending = true;
}
} // namespace Gnar
