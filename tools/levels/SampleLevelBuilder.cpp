// The sample levels' ground and path files.
#include "tools/levels/SampleLevelBuilder.h"

#include <sstream>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Src/Gfx/NoGround.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "tests/Support/AsciiCellMap.h"

namespace LevelTool
{
namespace
{
// Builds the ground and the path data of a sample level from text and writes them to disk.
// BuildGround turns a character map into a ground whose grid cells carry flags and tile types;
// ReadZoneList then needs that grid to mark zones on, while ReadPathList fills path data on its
// own. Both list readers give ReadList a function for one line and get the failing line's number
// in the error. A refused list keeps what its earlier lines did, so the caller should drop the
// target. Both file writers go through WriteRoot.
bool IsSampleSide(int32_t cells)
{
    return cells == 32 || cells == 64;
}

template <typename T> bool WriteRoot(const char* fileName, T& root)
{
    ZorRenderer::IOSTreamDiskNoPackage out;
    if (!out.OpenWrite(fileName))
        return false;
    ZorRenderer::SerializationManager manager;
    const bool written = manager.SerializeRoot(root, &out);
    // Close stands first so that it runs even when serialising failed; the other way round, &&
    // would skip it.
    return out.Close() && written;
}

bool ReadPoint(std::istringstream& words, Common::LocalVector3& point)
{
    // Fails on fewer than three numbers. Words after them stay in the stream, so a second call
    // reads the next point.
    return static_cast<bool>(words >> point.x >> point.y >> point.z);
}

bool Refuse(std::string& reason, const std::string& text)
{
    // Returns false in every case, so a line reader can set its reason and refuse in one
    // statement.
    reason = text;
    return false;
}

// Hands every line of a list that is neither blank nor a comment to read, with its first word
// and the words after it; the first line read refuses stops the list, its reason after
// "line N: ".
template <typename Read> bool ReadList(const std::string& text, std::string& error, Read read)
{
    std::istringstream lines(text);
    int line = 0;
    for (std::string content; std::getline(lines, content);)
    {
        // Counted before blank lines and comments are skipped, so the number in an error is the
        // one an editor shows.
        ++line;
        std::istringstream words(content);
        std::string word;
        // Only a '#' that starts the first word makes a comment; further on in a line it is an
        // ordinary word.
        if (!(words >> word) || word[0] == '#')
            continue;
        std::string reason;
        if (!read(word, words, reason))
        {
            error = "line " + std::to_string(line) + ": " + reason;
            return false;
        }
    }
    return true;
}
} // namespace

std::unique_ptr<Gnar::Gfx::CGround> BuildGround(const std::string& cellMap, bool textured, std::string& error)
{
    TestSupport::SAsciiCellMap map;
    if (!TestSupport::ReadAsciiCellMap(cellMap, map, &error))
        return nullptr;
    // Each side is checked by itself, so 32 x 64 passes.
    if (!IsSampleSide(map.m_iWidth) || !IsSampleSide(map.m_iHeight))
    {
        error = "a sample ground is 32 or 64 cells a side, not " + std::to_string(map.m_iWidth) + " x " +
                std::to_string(map.m_iHeight);
        return nullptr;
    }
    std::unique_ptr<Gnar::Gfx::CGround> ground;
    if (textured)
    {
        // Kept under its own type until SetBuiltInSets has been called, then moved into the base
        // pointer both branches share.
        auto texturedGround = std::make_unique<Gnar::Gfx::CTexturedGround>();
        texturedGround->SetBuiltInSets();
        ground = std::move(texturedGround);
    }
    else
        ground = std::make_unique<Gnar::Gfx::CNoGround>();
    const uint32_t side = Gnar::Gfx::CGround::kCellSize;
    // The size is passed as cells times kCellSize, not as a cell count.
    ground->Build(uint32_t(map.m_iWidth) * side, uint32_t(map.m_iHeight) * side, 0);
    Gnar::CNavMap& grid = *ground->GetGrid();
    // Copies by index, so the map and the grid must list their cells in the same order, and the
    // grid may not have more cells than the map: the map's index is not checked.
    for (int32_t i = 0; i < grid.GetCellCount(); ++i)
    {
        grid.GetCells()[i].m_uFlags = map.m_cells[size_t(i)].m_uFlags;
        grid.GetCells()[i].m_uTileType = map.m_cells[size_t(i)].m_uTileType;
    }
    return ground;
}

bool ReadZoneList(const std::string& text, Gnar::CNavMap& grid, std::string& error)
{
    return ReadList(text, error,
                    [&grid](const std::string& word, std::istringstream& words, std::string& reason)
                    {
                        int32_t id = 0, x = 0, y = 0, width = 0, height = 0;
                        std::string rest;
                        // The last read is meant to fail: a word left after the height, as in
                        // "zone 1 0 0 4 4 x", refuses the line.
                        if (word != "zone" || !(words >> id >> x >> y >> width >> height) || (words >> rest))
                            return Refuse(reason, "expected \"zone ID X Y WIDTH HEIGHT\"");
                        // AddZone takes no number, so the list has to name its zones in the order
                        // they are added; a gap or a repeat is refused.
                        if (id != grid.GetZoneCount())
                            return Refuse(reason, "zone " + std::to_string(id) + " where zone " +
                                                      std::to_string(grid.GetZoneCount()) + " comes next");
                        // Two opposite corners are enough for a rectangle. On a grid 32 cells
                        // wide, x = 28 with width 4 ends at 31 and passes; width 5 does not.
                        if (width < 1 || height < 1 || !grid.IsInside(x, y) ||
                            !grid.IsInside(x + width - 1, y + height - 1))
                            return Refuse(reason, "the cells are not on the grid");
                        // Added only after the line's numbers have passed. If a cell below turns
                        // out to be taken, the new zone and the cells marked so far remain in the
                        // grid.
                        const int16_t zone = grid.AddZone();
                        for (int32_t row = y; row < y + height; ++row)
                            for (int32_t column = x; column < x + width; ++column)
                            {
                                Gnar::CNavCell& cell = *grid.GetCellAt(column, row);
                                // Zone 0 stands for no zone; any other number means an earlier
                                // line has the cell, so zones cannot overlap.
                                if (cell.m_iZone != 0)
                                    return Refuse(reason, "a cell of zone " + std::to_string(cell.m_iZone));
                                grid.SetCellZone(cell, zone);
                            }
                        // Stores the cell at X Y, the rectangle's first corner, which is sure to
                        // belong to the zone.
                        grid.GetZone(zone)->m_iCentreCell = grid.GetCellIndex(*grid.GetCellAt(x, y));
                        return true;
                    });
}

bool ReadPathList(const std::string& text, Gnar::RoomPathData& path, std::string& error)
{
    // The list replaces what the path held before.
    path.Clear();
    return ReadList(text, error,
                    [&path](const std::string& word, std::istringstream& words, std::string& reason)
                    {
                        Common::LocalVector3 from;
                        Common::LocalVector3 to;
                        // Stays false for an unknown first word, which then gets the same refusal
                        // as missing numbers.
                        bool read = false;
                        if (word == "point")
                        {
                            read = ReadPoint(words, from);
                            if (read)
                                path.m_points.Add(from);
                        }
                        else if (word == "segment")
                        {
                            read = ReadPoint(words, from) && ReadPoint(words, to);
                            // Segments are keyed by their starting point, so each start can lead
                            // to only one end.
                            if (read && path.m_segments.Find(from))
                                return Refuse(reason, "a second segment from the same point");
                            if (read)
                                path.m_segments.Set(from, to);
                        }
                        std::string rest;
                        // Words left over refuse the line too, though its point or segment has
                        // been stored by then.
                        if (!read || (words >> rest))
                            return Refuse(reason, "expected \"point X Y Z\" or \"segment X Y Z X Y Z\"");
                        return true;
                    });
}

bool WriteGroundFile(const char* fileName, Gnar::Gfx::CGround& ground)
{
    return WriteRoot(fileName, ground);
}

bool WritePathFile(const char* fileName, Gnar::RoomPathData& path)
{
    return WriteRoot(fileName, path);
}
} // namespace LevelTool
