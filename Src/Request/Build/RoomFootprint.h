// CRoomCell and CRoomFootprint: the cells of a room prefab relative to the room's origin,
// unrotated (room cells, then the three door cells of each gateway), the quarter-turn rotation
// that places them on a grid, the placement rules they must meet, the preview colours, and
// the marks an ordered room leaves on the grid: its cells, the exit lines before its gateways
// and the short hall each closed gateway needs to reach open ground.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CLevelNodeRoom;
class CNavCell;
class CNavMap;

// One footprint cell.
struct CRoomCell
{
    int32_t m_iX = 0;       // column offset from the origin, before rotation
    int32_t m_iY = 0;       // row offset from the origin, before rotation
    int32_t m_iGateway = 0; // 0 for a room cell, g + 1 for a door cell of gateway g
    uint8_t m_uKind = 0;    // the prefab's cell byte; 1 for a door cell

    bool IsDoor() const { return m_iGateway != 0; }
    bool operator==(const CRoomCell&) const = default;
    // int32 x, int32 y, int32 gateway, byte kind.
    void Serialize(ZorRenderer::Serializer s);
};

// A cell before a gateway that received exit marks, and the marks (ExitRoomCellEnable and the
// value bits).
struct CExitCell
{
    CNavCell* m_pCell = nullptr;
    uint32_t m_uBits = 0;
};

class CRoomFootprint
{
public:
    // Kind bits of a footprint cell.
    static constexpr uint8_t kDoor = 0x01;
    static constexpr uint8_t kOpenAfterBuild = 0x02;
    static constexpr uint8_t kWall = 0x04;
    static constexpr uint8_t kCloseAfterBuild = 0x08;
    static constexpr uint8_t kUnvalidated = 0x10;
    static constexpr uint8_t kObstructAfterBuild = 0x20;
    static constexpr uint8_t kListedWall = 0x40;
    static constexpr uint8_t kAnyWall = kWall | kListedWall;
    static constexpr int kDoorCells = 3;
    // Cells a build mode tries around the picked cell.
    static constexpr int kCandidates = 13;

    // Candidate i (0 .. 12) around (x, y): (0, 0), (1, 0), (0, 1), (-1, 0), (0, -1), (1, 1),
    // (1, -1), (-1, 1), (-1, -1), (2, 0), (0, 2), (-2, 0), (0, -2), each coordinate clamped
    // to the grid; null for a grid without cells or i outside.
    static CNavCell* PlacementCandidate(const CNavMap& grid, int32_t x, int32_t y, int i);

    // (X + dx, Y + dy) turned by angle 0, 90, 180 or 270; any other angle asserts "Incorrect
    // Angle" and gives false with x and y untouched.
    static bool RotateOffset(int32_t angle, int32_t originX, int32_t originY, int32_t dx, int32_t dy,
                             int32_t& x, int32_t& y);
    // The grid position of gateway position k of a prefab (shifted by half the prefab's size,
    // then turned like a footprint cell); false for a missing position or a bad angle.
    static bool GatewayPosition(const CLevelNodeRoom& prefab, int gateway, int position, int32_t angle,
                                int32_t originX, int32_t originY, int32_t& x, int32_t& y);

    // The cells of a prefab: every cell byte that is not 0 and not a door byte, row by row,
    // then the door cells of each gateway from the last gateway to the first. Null: empty.
    void Build(const CLevelNodeRoom* prefab);
    void Clear() { m_aCells.RemoveAll(); }

    // Every cell turned onto the grid lies inside it, on rock that is neither open nor
    // ordered, on a wall only for a wall kind, and the three door cells of one gateway touch
    // open or ordered ground.
    bool CheckCells(const CNavMap& grid, int32_t originX, int32_t originY, int32_t angle) const;
    // The line of five cells just beyond a gateway, from its middle door cell towards its
    // position 7, and the exit value of each.
    struct SExitLine
    {
        static constexpr int kCells = 5;
        int32_t m_iX = 0; // first cell
        int32_t m_iY = 0;
        int32_t m_iDx = 0; // along the line
        int32_t m_iDy = 0;
        uint32_t m_auValues[kCells] = {};
    };
    // The exit line of a gateway of the prefab placed at the origin; false when the gateway
    // has no position 7 or it is the middle door cell.
    static bool GatewayExitLine(const CLevelNodeRoom& prefab, int gateway, int32_t angle, int32_t originX,
                                int32_t originY, SExitLine& line);
    // Every position of every gateway of the prefab, and the five cells of each gateway's exit
    // line, turned onto the grid, lie inside it: the commit marks them all.
    static bool GatewaysOnGrid(const CNavMap& grid, const CLevelNodeRoom& prefab, int32_t originX,
                               int32_t originY, int32_t angle);
    // The preview colour flag (BuildRoomRed or BuildRoomGreen) on every non-wall cell inside
    // the grid, the other colour cleared.
    void MarkPreview(CNavMap& grid, int32_t originX, int32_t originY, int32_t angle, uint16_t flag) const;

    // The marks of an ordered room, each cell at its turned position clamped to the grid: wall
    // kinds set Wall (0x40 also lists the cell), 0x10 only lists it, other room cells on rock
    // set BuildRoomValidated and are listed. Cells without a ground tile (other than doors
    // and 0x10) join lacking. Either list may be null.
    void MarkCells(CNavMap& grid, int32_t originX, int32_t originY, int32_t angle,
                   Common::TArray<CNavCell*>* roomCells, Common::TArray<CNavCell*>* lacking) const;
    // For every gateway in order: its cells leave roomCells, and the five cells of the line
    // just beyond it (from the door's middle towards position 7) that are not Navigable get
    // ExitRoomCellEnable with the line's values, join exits and join roomCells. Cells
    // outside the grid assert "index out of range." and are skipped.
    static void MarkExits(CNavMap& grid, const CLevelNodeRoom& prefab, int32_t originX, int32_t originY,
                          int32_t angle, Common::TArray<CExitCell>& exits,
                          Common::TArray<CNavCell*>& roomCells);
    // The hall a closed gateway needs: from its middle door cell M straight away from M's first
    // open or ordered 4-neighbour, up to the cell before open or ordered ground. False (no
    // hall) when M is open, lies outside the grid, has no such neighbour, or the way out
    // reaches the grid's edge first.
    static bool FindVestibule(const CNavMap& grid, const CLevelNodeRoom& prefab, int gateway, int32_t originX,
                              int32_t originY, int32_t angle, CNavCell*& start, CNavCell*& end, int32_t& dx,
                              int32_t& dy);

    const Common::TArray<CRoomCell>& GetCells() const { return m_aCells; }
    Common::TArray<CRoomCell>& GetCells() { return m_aCells; }
    int32_t Count() const { return m_aCells.Count(); }

private:
    Common::TArray<CRoomCell> m_aCells;
};
} // namespace Gnar
