// The player dungeon: its set-up from the player's slot and its start script.
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"

#include "Common/Crc32.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
CActorPlayerDungeon::CActorPlayerDungeon(CActorSession& session) : CActorDungeon(session) {}

uint32_t CActorPlayerDungeon::GetClassId() const
{
    static const uint32_t s_id = Common::MakeClassId("CActorPlayerDungeon");
    return s_id;
}

bool CActorPlayerDungeon::Init(int32_t style, int8_t index, const CDataSheet_DungeonInfo* info,
                               int32_t colourIndex, uint8_t team)
{
    m_iStyle = style;
    m_iColourIndex = colourIndex;
    SetTeam(team);
    SetColour(GetSession().GetPlayerColor(colourIndex));
    return CActorDungeon::Init(index, info, style);
}

void CActorPlayerDungeon::Start()
{
    GetSession().Trace("PlayerDungeon::Start", GetIndex());
    TLuaParams<int32_t> params(GetIndex());
    GetSession().GetHost().CallScript(kStartFunction, &params);
}

void CActorPlayerDungeon::EndDialogue()
{
    GetSession().Trace("PlayerDungeon::EndDialogue");
}
} // namespace Gnar
