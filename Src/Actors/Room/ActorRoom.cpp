// The room actor: its cell and the calls made on it.
#include "Src/Actors/Room/ActorRoom.h"

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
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

CNavCell* CActorRoom::GetRoomCell() const
{
    const CActorDungeon* dungeon = m_session.GetDungeon(m_iDungeon);
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    return grid ? grid->PositionToCell(m_position) : nullptr;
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
} // namespace Gnar
