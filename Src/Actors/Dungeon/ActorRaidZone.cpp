// The raid zone: set-up from its sheets and its start function.
#include "Src/Actors/Dungeon/ActorRaidZone.h"

#include "Common/Crc32.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/SerializeSheetRef.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Raid.h"
#include "Src/Database/Sheets/DataSheet_RaidDungeon.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
CActorRaidZone::CActorRaidZone(CActorSession& session) : CActorDungeon(session) {}

uint32_t CActorRaidZone::GetClassId() const
{
    static const uint32_t s_id = Common::MakeClassId("CActorRaidZone");
    return s_id;
}

bool CActorRaidZone::Init(const CDataSheet_Raid* raid, int8_t index,
                          const CDataSheet_RaidDungeon* raidDungeon, int32_t pointId)
{
    m_pRaid = raid;
    m_pRaidDungeon = raidDungeon;
    m_iPointId = pointId;
    return CActorDungeon::Init(index, raidDungeon ? raidDungeon->Dungeon.Get() : nullptr, 0);
}

void CActorRaidZone::Start()
{
    GetSession().Trace("RaidZone::Start", GetIndex());
    const char* function = m_pRaidDungeon ? m_pRaidDungeon->StartFunction.Get() : nullptr;
    TLuaParams<int32_t> params(GetIndex());
    GetSession().GetHost().CallScript(function && *function ? function : kDefaultStartFunction, &params);
}

void CActorRaidZone::Serialize(ZorRenderer::Serializer s)
{
    CActorDungeon::Serialize(s);
    DataSheetManager* sheets = GetSession().GetHost().GetSheets();
    SerializeSheetRef(s, sheets, m_pRaid);
    SerializeSheetRef(s, sheets, m_pRaidDungeon);
    s.SerializeInteger(&m_iPointId);
}
} // namespace Gnar
