// A bench dungeon's ground: open floor of side x side cells cut into square zones of zoneSide
// cells, each its side neighbours' neighbour, with each zone's centre cell in its middle.
#pragma once

#include <cstdint>
#include <vector>

#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"

inline void BuildZoneGrid(Gnar::CNavMap& grid, int side, int zoneSide)
{
    grid.Create(uint16_t(side), uint16_t(side));
    const int perRow = side / zoneSide;
    std::vector<int16_t> zones;
    for (int i = 0; i < perRow * perRow; ++i)
        zones.push_back(grid.AddZone());
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
        {
            Gnar::CNavCell& cell = *grid.GetCellAt(x, y);
            cell.m_uFlags = Gnar::Navigable;
            grid.SetCellZone(cell, zones[size_t((y / zoneSide) * perRow + x / zoneSide)]);
        }
    for (int i = 0; i < perRow * perRow; ++i)
        grid.GetZone(zones[size_t(i)])->m_iCentreCell =
            (i / perRow * zoneSide + zoneSide / 2) * side + i % perRow * zoneSide + zoneSide / 2;
}
