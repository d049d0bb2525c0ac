// A small text form of a cell grid for fixtures and sample levels: one line per row (the
// first line is row 0), one character per cell:
//   '#' rock   '.' floor (Navigable)   'O' obstructed floor   'W' wall (tile type 25, Wall)
//   'T' trap wall (tile type 25, Wall and TrapWall)   'V' vestibule floor (Navigable, Vestibule)
//   'h' rock ordered for a hall (BuildHallValidated)   'b' rock ordered for a room
//   (BuildRoomValidated)   '_' rock without a ground tile (tile type 255)
// Rock has tile type 24, floors tile type 0. Blank lines at either end are ignored.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport
{
struct SAsciiCell
{
    uint16_t m_uFlags = 0;
    uint8_t m_uTileType = 24;
};

struct SAsciiCellMap
{
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    std::vector<SAsciiCell> m_cells; // row by row, x + y x width
};

// The cell of one character; false for a character that names none.
inline bool AsciiCellOf(char c, SAsciiCell& cell)
{
    constexpr uint16_t kNavigable = 1, kWall = 2, kObstructed = 256, kTrapWall = 16384, kVestibule = 32768;
    constexpr uint16_t kRoomOrdered = 32, kHallOrdered = 128;
    switch (c)
    {
    case '#':
        cell = {0, 24};
        return true;
    case '.':
        cell = {kNavigable, 0};
        return true;
    case 'O':
        cell = {kObstructed, 0};
        return true;
    case 'W':
        cell = {kWall, 25};
        return true;
    case 'T':
        cell = {uint16_t(kWall | kTrapWall), 25};
        return true;
    case 'V':
        cell = {uint16_t(kNavigable | kVestibule), 0};
        return true;
    case 'h':
        cell = {kHallOrdered, 24};
        return true;
    case 'b':
        cell = {kRoomOrdered, 24};
        return true;
    case '_':
        cell = {0, 255};
        return true;
    default:
        return false;
    }
}

// Reads the text form; false with a reason for ragged rows, unknown characters or no cells.
inline bool ReadAsciiCellMap(const std::string& text, SAsciiCellMap& map, std::string* error = nullptr)
{
    auto fail = [error](const std::string& reason)
    {
        if (error)
            *error = reason;
        return false;
    };
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        rows.push_back(line);
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    size_t first = 0;
    while (first < rows.size() && rows[first].empty())
        ++first;
    rows.erase(rows.begin(), rows.begin() + long(first));
    if (rows.empty() || rows[0].empty())
        return fail("no cells");
    map = SAsciiCellMap{};
    map.m_iWidth = int32_t(rows[0].size());
    map.m_iHeight = int32_t(rows.size());
    for (size_t y = 0; y < rows.size(); ++y)
    {
        if (int32_t(rows[y].size()) != map.m_iWidth)
            return fail("row " + std::to_string(y) + " is not " + std::to_string(map.m_iWidth) +
                        " cells long");
        for (const char c : rows[y])
        {
            SAsciiCell cell;
            if (!AsciiCellOf(c, cell))
                return fail(std::string("unknown cell character '") + c + "' in row " + std::to_string(y));
            map.m_cells.push_back(cell);
        }
    }
    return true;
}
} // namespace TestSupport
