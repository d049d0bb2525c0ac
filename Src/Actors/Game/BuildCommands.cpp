// The build orders of halls and rooms, executed on every peer. Orders come from other peers and
// two of one turn may overlap, so each peer checks the record's cells, angle and room index and
// places the order again on its own grid: an order that no longer fits commits nothing. The
// committed order goes to the dungeon's build-order list.
#include <memory>

#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Game/CommandWorld.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Level/Level.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommands.h"
#include "Src/Request/Build/BuildOrderDungeon.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"

namespace Gnar
{
namespace
{
constexpr const char* kRoomOrderedNotice = "DeliverNoticeRoomOrdered";

bool IsQuarterTurn(int32_t angle)
{
    return angle == 0 || angle == 90 || angle == 180 || angle == 270;
}

bool IsUnitStep(int32_t dx, int32_t dy)
{
    return (dx == 0) != (dy == 0) && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
}

// The room prefabs the running game's level registered.
int32_t RegisteredRoomCount(CActorSession& session)
{
    CLevel* level = session.GetLevel();
    return level ? level->GetRoomPrefabs().Count() : 0;
}

// The cell index of the room's origin cell in its dungeon's grid; 0 without one.
int32_t OriginIndexOf(const CRoomBuildRequest& request)
{
    const CActorSession* session = request.GetSession();
    const CNavMap* grid =
        CCommandWorld::GetGrid(session ? session->GetDungeon(request.GetDungeon()) : nullptr);
    return grid && request.GetOriginCell() ? grid->GetCellIndex(*request.GetOriginCell()) : 0;
}

void NotifyRoomOrdered(CActorSession& session, int32_t dungeon, int32_t roomType)
{
    TLuaParams<int32_t, int32_t> params(dungeon, roomType);
    session.GetHost().CallScript(kRoomOrderedNotice, &params);
}

// Whether the room fits at the cell: the scenario's restriction, when it has one, admits
// exactly its cell at its angle; otherwise the Material and the footprint decide.
bool FitsRoom(const CRoomBuildRequest& request, IBuildOrderDungeon& orders, const CNavMap& grid,
              int8_t dungeon, const CNavCell& cell)
{
    const CDungeonScenario* scenario = orders.GetOrderScenario();
    if (scenario && scenario->GetRestrictedCell() != CDungeonScenario::kNone)
        return grid.GetCellIndex(cell) == scenario->GetRestrictedCell() &&
               request.GetAngle() == scenario->GetRestrictedAngle();
    return request.CheckPlacement(dungeon, &cell);
}
} // namespace

CNetCommandHallBuildRequest::CNetCommandHallBuildRequest(const CHallBuildRequest& request)
    : CNetCommandHallBuildRequest()
{
    m_kData.m_uDungeon = static_cast<uint8_t>(request.GetDungeon());
    m_kData.m_iStartCell = request.GetStartCellIndex();
    m_kData.m_iEndCell = request.GetEndCellIndex();
    m_kData.m_iDirectionX = request.GetDirectionX();
    m_kData.m_iDirectionY = request.GetDirectionY();
}

bool CNetCommandHallBuildRequest::Execute()
{
    const CCommandWorld world(*this);
    CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(m_kData.m_uDungeon);
    CNavMap* grid = CCommandWorld::GetGrid(dungeon);
    if (!CCommandWorld::IsCellIndexInGrid(grid, m_kData.m_iStartCell) ||
        !CCommandWorld::IsCellIndexInGrid(grid, m_kData.m_iEndCell) ||
        !IsUnitStep(m_kData.m_iDirectionX, m_kData.m_iDirectionY))
        return true;
    const int8_t index = dungeon->GetIndex();
    IBuildOrderDungeon* orders = FindBuildOrderDungeon(world.GetSession(), index);
    if (!orders)
        return true;
    CNavCell* start = grid->GetCell(m_kData.m_iStartCell);
    CNavCell* end = grid->GetCell(m_kData.m_iEndCell);
    auto request = std::make_unique<CHallBuildRequest>(world.GetSession());
    if (!request->CheckHallEnd(index, start))
        return true;
    request->SetStartCell(index, start);
    request->SetDirection(m_kData.m_iDirectionX, m_kData.m_iDirectionY);
    if (!request->CheckHallEnd(index, end))
        return true;
    request->CommitTo(index, end);
    if (request->GetMarkedCells().Count() == 0)
        return true;
    NotifyRoomOrdered(*world.GetSession(), index, -1);
    orders->AddRequest(std::move(request));
    return true;
}

CNetCommandRoomBuildRequest::CNetCommandRoomBuildRequest(const CRoomBuildRequest& request)
    : CNetCommandRoomBuildRequest()
{
    m_kData.m_uDungeon = static_cast<uint8_t>(request.GetDungeon());
    m_kData.m_iOriginCell = OriginIndexOf(request);
    m_kData.m_iAngle = request.GetAngle();
    m_kData.m_iRoomIndex = request.GetRoomIndex();
}

bool CNetCommandRoomBuildRequest::Execute()
{
    const CCommandWorld world(*this);
    CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(m_kData.m_uDungeon);
    CNavMap* grid = CCommandWorld::GetGrid(dungeon);
    const int32_t room = m_kData.m_iRoomIndex;
    if (!CCommandWorld::IsCellIndexInGrid(grid, m_kData.m_iOriginCell) || !IsQuarterTurn(m_kData.m_iAngle) ||
        room < 0 || room >= RegisteredRoomCount(*world.GetSession()))
        return true;
    const int8_t index = dungeon->GetIndex();
    IBuildOrderDungeon* orders = FindBuildOrderDungeon(world.GetSession(), index);
    if (!orders)
        return true;
    CNavCell* cell = grid->GetCell(m_kData.m_iOriginCell);
    auto request = std::make_unique<CRoomBuildRequest>(world.GetSession(), index, m_kData.m_iAngle, room);
    if (!FitsRoom(*request, *orders, *grid, index, *cell) || !request->Commit(index, cell, true, false, true))
        return true;
    NotifyRoomOrdered(*world.GetSession(), index, request->GetRoomType());
    orders->AddRequest(std::move(request));
    return true;
}
} // namespace Gnar
