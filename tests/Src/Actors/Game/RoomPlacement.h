// Where a room order fits on the sample level: the first cell and angle (in index order) at
// which the order's own placement check holds and a gateway left closed gets a vestibule hall
// through rock, found as a player's build mode would; and the order placed there by a peer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Src/Actors/Game/GamePeers.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommands.h"
#include "Src/Request/Build/RoomBuildRequest.h"

namespace GameTest
{
using namespace Gnar;

// A room placement of an order; cell -1 for none.
struct SPlacement
{
    int32_t m_iCell = -1;
    int32_t m_iAngle = 0;
    int32_t m_iHallCells = 0;
};

// Whether the band three cells wide from start to end (direction dx, dy) holds a wall cell.
inline bool CrossesWall(const CNavMap& grid, const CNavCell& start, const CNavCell& end, int32_t dx,
                        int32_t dy)
{
    const int32_t rows = std::abs(end.m_iX - start.m_iX) + std::abs(end.m_iY - start.m_iY) + 1;
    for (int32_t k = 0; k < rows; ++k)
        for (int32_t j = -1; j <= 1; ++j)
        {
            const CNavCell* cell = grid.GetCellAt(start.m_iX + k * dx + j * dy, start.m_iY + k * dy + j * dx);
            if (cell && cell->HasFlags(Wall | TrapWall))
                return true;
        }
    return false;
}

// The cells of the longest vestibule hall the order would make at origin, found on a copy of the
// grid's flags with the order's cells marked as the commit marks them.
inline int32_t VestibuleCells(const CNavMap& grid, const CRoomBuildRequest& order, const CNavCell& origin)
{
    CNavMap copy;
    copy.Create(uint16_t(grid.GetWidth()), uint16_t(grid.GetHeight()));
    for (int32_t i = 0; i < grid.GetCellCount(); ++i)
        copy.GetCells()[i].m_uFlags = grid.GetCells()[i].m_uFlags;
    order.GetFootprint().MarkCells(copy, origin.m_iX, origin.m_iY, order.GetAngle(), nullptr, nullptr);
    int32_t longest = 0;
    for (int g = 0; g < order.GetPrefab()->GetGateways().Count(); ++g)
    {
        CNavCell* start = nullptr;
        CNavCell* end = nullptr;
        int32_t dx = 0;
        int32_t dy = 0;
        if (!CRoomFootprint::FindVestibule(copy, *order.GetPrefab(), g, origin.m_iX, origin.m_iY,
                                           order.GetAngle(), start, end, dx, dy))
            continue;
        // The workers dig rock only: a band through the level's walls would stay closed there.
        if (CrossesWall(copy, *start, *end, dx, dy))
            return 0;
        longest =
            std::max(longest, std::abs(end->m_iX - start->m_iX) + std::abs(end->m_iY - start->m_iY) + 1);
    }
    return longest;
}

// The first placement of the room with a vestibule hall of at least minHall cells.
inline SPlacement FindPlacement(CActorSession& world, int8_t dungeon, int32_t roomIndex, int32_t minHall = 2)
{
    constexpr int32_t kAngles[] = {0, 90, 180, 270};
    CNavMap& grid = *world.GetDungeon(dungeon)->GetGrid();
    for (int32_t cell = 0; cell < grid.GetCellCount(); ++cell)
        for (const int32_t angle : kAngles)
        {
            CRoomBuildRequest order(&world, dungeon, angle, roomIndex);
            if (!order.CheckPlacement(dungeon, grid.GetCell(cell)))
                continue;
            const int32_t hall = VestibuleCells(grid, order, grid.GetCells()[cell]);
            if (hall >= minHall)
                return {cell, angle, hall};
        }
    return {};
}

// The peer orders the room of the sheet name for the dungeon, as its world admits it.
inline SPlacement OrderRoomFor(CGamePeer& peer, CActorSession& world, int8_t dungeon, const char* name,
                               int32_t minHall = 2)
{
    const int32_t roomIndex = peer.m_kActor.GetLevel()->FindRoomIndex(name);
    EXPECT_GE(roomIndex, 0);
    const SPlacement placement = FindPlacement(world, dungeon, roomIndex, minHall);
    EXPECT_GE(placement.m_iCell, 0) << "no placement on the sample level";
    if (placement.m_iCell >= 0)
        peer.m_kDriver.AddPendingCommand(new CNetCommandRoomBuildRequest(
            {uint8_t(dungeon), placement.m_iCell, placement.m_iAngle, roomIndex}));
    return placement;
}
} // namespace GameTest
