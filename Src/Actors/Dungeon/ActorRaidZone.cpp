// The raid zone: set-up from its sheets, its start function, its gateway answers and its save.
#include "Src/Actors/Dungeon/ActorRaidZone.h"

#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Raid.h"
#include "Src/Database/Sheets/DataSheet_RaidDungeon.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
namespace
{
// Copies a sheet's name into the saved field. A name that does not fit is logged and cut: the
// reader then finds no sheet of that name, as for any unknown name.
void CopySavedName(char (&field)[CActorRaidZone::kSavedNameSize], const CDataSheet* sheet)
{
    // A null sheet is written as an empty name, so no flag is needed in the save to mark it.
    const char* name = sheet ? sheet->GetName() : "";
    // The terminator takes one of the 64 bytes: a name of 63 characters fits, one of 64 is already
    // cut to 63.
    if (std::strlen(name) >= sizeof(field))
        LogMessage(LOG_POS, "Raid zone sheet name too long to be saved: %s", name);
    std::snprintf(field, sizeof(field), "%s", name);
}
} // namespace

CActorRaidZone::CActorRaidZone(CActorSession& session) : CActorDungeon(session) {}

uint32_t CActorRaidZone::GetClassId() const
{
    // The id is computed from the name on the first call and kept for later ones.
    static const uint32_t s_id = Common::MakeClassId("CActorRaidZone");
    return s_id;
}

bool CActorRaidZone::Init(const CDataSheet_Raid* raid, int8_t index,
                          const CDataSheet_RaidDungeon* raidDungeon, int32_t pointId)
{
    if (!raid && !raidDungeon)
        Common::ShowAssert("Both pointers are NULL");
    if (pointId <= 0)
        Common::ShowAssert("Id of World Map point is not valid");
    m_iPointId = pointId;
    m_pRaid = raid;
    m_pRaidDungeon = raidDungeon;
    SetTeam(0);
    // A raid dungeon passed in wins over the raid's own list. With only a raid, its first slot is
    // taken; with neither, the pointer stays null and the base set-up below gets a null dungeon
    // sheet.
    if (!m_pRaidDungeon && m_pRaid)
        m_pRaidDungeon = GetFirstSlot(m_pRaid->RaidDungeons);
    SetColour(GetSession().GetPlayerColor(0));
    CActorDungeon::Init(index, m_pRaidDungeon ? m_pRaidDungeon->Dungeon.Get() : nullptr, -1);
    return true;
}

int32_t CActorRaidZone::GetGatewayCell(int32_t) const
{
    return m_pRaidDungeon ? m_pRaidDungeon->GatewayCell : 0;
}

bool CActorRaidZone::HasGatewayTo(int32_t) const
{
    return false;
}

bool CActorRaidZone::CharacterCanChangeDungeon(const CActorCharacter*, int32_t) const
{
    return false;
}

bool CActorRaidZone::Start()
{
    GetSession().Trace("RaidZone::Start", GetIndex());
    const char* function = m_pRaidDungeon ? m_pRaidDungeon->GetStartFunction() : kDefaultStartFunction;
    // The start function receives the dungeon index first and the world-map point second.
    TLuaParams<int32_t, int32_t> params(GetIndex(), m_iPointId);
    return StartRootScript(function, params);
}

void CActorRaidZone::Serialize(ZorRenderer::Serializer s)
{
    // The base body comes first, and the fields below keep one order for both directions, since a
    // read consumes them in the order they were written.
    CActorDungeon::Serialize(s);
    char raidName[kSavedNameSize] = {};
    char raidDungeonName[kSavedNameSize] = {};
    if (!s.IsReading())
    {
        CopySavedName(raidName, m_pRaid);
        CopySavedName(raidDungeonName, m_pRaidDungeon);
    }
    s.SerializeChars64(raidName);
    s.SerializeChars64(raidDungeonName);
    s.SerializeInteger(&m_iPointId);
    // The sheet pointers change only after a full read; on a failed one they keep their earlier
    // values.
    if (!s.IsReading() || s.HasFailed())
        return;
    DataSheetManager* sheets = GetSession().GetHost().GetSheets();
    // The raid is looked up before the raid dungeon because the fallback below reads its list.
    m_pRaid = GetSheet<CDataSheet_Raid>(sheets, raidName);
    // A save without a raid dungeon name makes the same choice as Init: the raid's first slot, or
    // null without a raid.
    if (raidDungeonName[0] == 0)
        m_pRaidDungeon = m_pRaid ? GetFirstSlot(m_pRaid->RaidDungeons) : nullptr;
    else
        m_pRaidDungeon = GetSheet<CDataSheet_RaidDungeon>(sheets, raidDungeonName);
}
} // namespace Gnar
