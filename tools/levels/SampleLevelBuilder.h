// The builders of the sample levels' binary files: a dungeon's ground file from its ASCII
// cell map (32 or 64 cells a side; tests/Support/AsciiCellMap.h gives the characters) and a
// room's path file from a text list:
//   # a comment, and blank lines, are skipped
//   segment X Y Z  X Y Z     a path segment from the first point to the second
//   point X Y Z              a path point
// Points are in room space; the first point of every segment is unique. A zone list gives
// rooms standing on a level their zones:
//   zone ID X Y WIDTH HEIGHT   the cells of zone ID (1, 2, ... in order) from cell (X, Y)
#pragma once

#include <memory>
#include <string>

#include "Src/Gfx/Ground.h"
#include "Src/Level/RoomPathData.h"
#include "Src/Navigation/NavMap.h"

namespace LevelTool
{
// The ground of a cell map: a textured ground (with the built-in texture sets) or a plain
// one, the map's flags and tile types in its grid; null with a reason for a bad map.
std::unique_ptr<Gnar::Gfx::CGround> BuildGround(const std::string& cellMap, bool textured,
                                                std::string& error);
// Adds the zones of a zone list to the ground's grid; false with a reason naming the line
// (ids out of order, a rectangle off the grid or over another zone).
bool ReadZoneList(const std::string& text, Gnar::CNavMap& grid, std::string& error);
// Reads a path list; false with a reason naming the line.
bool ReadPathList(const std::string& text, Gnar::RoomPathData& path, std::string& error);
// Writes the ground's or the path's payload to a file; false when it cannot be written.
bool WriteGroundFile(const char* fileName, Gnar::Gfx::CGround& ground);
bool WritePathFile(const char* fileName, Gnar::RoomPathData& path);
} // namespace LevelTool
