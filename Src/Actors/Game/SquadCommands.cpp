// The player's orders to squads, executed on every peer: room use, joining and leaving, raids,
// the squad skill, the base mark and the default action.
#include <cmath>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Game/CommandWorld.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommands.h"
#include "Src/WorldMap/WorldMap.h"

namespace Gnar
{
namespace
{
// A squad's living units: the leader and three members.
constexpr int32_t kMaxAlive = 4;
// A room farther away than this is never chosen.
constexpr double kFarDistance = 1000000.0;

enum EDefaultSquadAction : int32_t
{
    ActionPatrol = 2,
    ActionGuard = 7,
    ActionGuardLord = 9
};

// The x-y distance in world units between a unit and the centre of a cell.
double DistanceToCell(const CActorCharacter& unit, const CNavMap& grid, const CNavCell& cell)
{
    const Common::FixedVector3 centre = grid.GetCellPosition(cell);
    const double dx =
        static_cast<double>(centre.x - unit.GetPosition().x) / Common::FixedVector3::kUnitsPerWorldUnit;
    const double dy =
        static_cast<double>(centre.y - unit.GetPosition().y) / Common::FixedVector3::kUnitsPerWorldUnit;
    return std::sqrt(dx * dx + dy * dy);
}

// The active room of the type with a free user slot nearest to the unit; the first of equals.
CActorRoom* NearestRoomWithSpace(const CActorDungeon& dungeon, int32_t type, const CActorCharacter& unit)
{
    const CNavMap* grid = dungeon.GetGrid();
    if (!grid)
        return nullptr;
    Common::TArray<CActorRoom*> rooms;
    dungeon.GetRoomsOfType(type, rooms);
    CActorRoom* best = nullptr;
    double bestDistance = kFarDistance;
    for (CActorRoom* room : rooms)
    {
        const CNavCell* cell = room->GetRoomCell();
        if (!cell || !room->IsActive() || !room->HasUserSpace())
            continue;
        const double distance = DistanceToCell(unit, *grid, *cell);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = room;
        }
    }
    return best;
}

} // namespace

bool CNetCommandSquadAction::Execute()
{
    const CCommandWorld world(*this);
    CActorSquad* squad = world.GetSquad(m_kData.m_iSquadId);
    const CActorPlayerDungeon* dungeon = squad ? world.GetPlayerDungeon(squad->GetParentDungeon()) : nullptr;
    const CActorCharacter* leader = squad ? world.GetCharacter(squad->GetLeader()) : nullptr;
    if (!dungeon || !leader)
        return true;
    CActorRoom* room = NearestRoomWithSpace(*dungeon, m_kData.m_uRoomType, *leader);
    if (!room)
        return true;
    // The squad goes to the room as on a player's move order into it; the room's user slot is
    // only taken when the squad arrives, so a second squad of the same turn may choose it too.
    const int32_t cell = dungeon->GetGrid()->GetCellIndex(*room->GetRoomCell());
    squad->CancelCurrentAction();
    squad->SetFormationCell(dungeon->GetIndex(), cell);
    squad->SetRoomUseCounter(0);
    squad->SetPatrolCell(cell);
    squad->SetFlags(squad->GetFlags() | CActorSquad::kFlagRoomUse);
    squad->SetTargetRoom(static_cast<int16_t>(room->GetId()));
    squad->AddThread("SquadRoomUse", true);
    return true;
}

bool CNetCommandAddSquad::Execute()
{
    const CCommandWorld world(*this);
    CActorCharacter* character = world.GetLiveCharacter(m_kData.m_uCharacterId);
    if (!character)
        return true;
    if (m_kData.m_iSquadId != -1)
    {
        CActorSquad* squad = world.GetSquad(m_kData.m_iSquadId);
        if (squad && squad->GetAliveCount() < kMaxAlive)
            squad->AddMember(*character);
        return true;
    }
    const CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(character->GetParentDungeon());
    if (!dungeon || dungeon->GetEconomy().GetSquadCount() >= dungeon->GetEconomy().GetSquadSlots())
        return true;
    // A preferred slot outside the economy's slots takes the first free one.
    if (CActorSquad* squad = world.GetSession()->CreateSquad(dungeon->GetIndex(), m_kData.m_iSquadKind))
        squad->AddMember(*character);
    return true;
}

bool CNetCommandRemoveFromSquad::Execute()
{
    const CCommandWorld world(*this);
    CActorCharacter* character = world.GetCharacter(m_kData.m_uCharacterId);
    CActorSquad* squad = world.GetSquad(m_kData.m_iSquadId);
    // Only a character of that squad leaves it.
    if (character && squad && character->GetSquadId() == squad->GetSquadId())
        squad->RemoveMember(*character);
    return true;
}

bool CNetCommandSendRaidSquad::Execute()
{
    const CCommandWorld world(*this);
    CActorSquad* squad = world.GetSquad(m_kData.m_iSquadId);
    CWorldMap* map = squad ? world.GetSession()->GetWorldMap() : nullptr;
    if (!map)
        return true;
    CActorSession& session = *world.GetSession();
    // The point index is a 16-bit value; a point the map does not hold sends no squad.
    const uint32_t index = static_cast<uint32_t>(m_kData.m_iPointIndex);
    if (!map->FindPoint(index))
        return true;
    const WorldMapPoint point = map->GetPoint(index);
    if (!(point.position == Common::Vector3{0.0f, 0.0f, 0.0f}) && point.raidDungeonId == 255)
        session.CreateRaidZone(m_kData.m_iPointIndex, point.raidSheetId, point.raidDungeonSheetId);
    else if (point.raidDungeonId != 255 && !session.GetDungeon(point.raidDungeonId))
    {
        // A damaged point names a dungeon the world does not hold: nobody goes there.
        LogMessage(LOG_POS, "World-map point %u names no dungeon (%d): no squad sent", index,
                   point.raidDungeonId);
        return true;
    }
    squad->RaidGo(m_kData.m_iPointIndex);
    return true;
}

bool CNetCommandSetSquadSkill::Execute()
{
    const CCommandWorld world(*this);
    CActorSquad* squad = world.GetSquad(m_kData.m_iSquadId);
    if (!squad)
        return true;
    const CDataSheet_Config* config = world.GetSession()->GetConfig();
    const int32_t index = m_kData.m_iSkill;
    const bool inList = config && index >= 0 && index < config->SquadSkills.Count();
    squad->SetSquadSkill(inList ? config->SquadSkills.GetAt(index) : nullptr);
    return true;
}

bool CNetCommandSetSquadBaseMark::Execute()
{
    if (CActorSquad* squad = CCommandWorld(*this).GetSquad(m_kData.m_iSquadId))
        squad->SetBaseMark(m_kData.m_iBaseMark);
    return true;
}

bool CNetCommandSetDefaultSquadAction::Execute()
{
    CActorSquad* squad = CCommandWorld(*this).GetSquad(m_kData.m_iSquadId);
    if (!squad)
        return true;
    switch (m_kData.m_iAction)
    {
    case ActionPatrol:
        squad->SetDefaultAction("SquadPatrol");
        squad->CancelCurrentAction();
        break;
    case ActionGuardLord:
        squad->SetDefaultAction("SquadGuardDL");
        squad->CancelCurrentAction();
        break;
    case ActionGuard:
        squad->SetDefaultAction("SquadGuard");
        squad->CancelCurrentAction();
        squad->SetFormationCell(squad->GetCurrentDungeonId(), squad->GetCurrentCellId());
        break;
    default:
        Common::ShowAssert("SquadAction not in switch");
        break;
    }
    return true;
}
} // namespace Gnar
