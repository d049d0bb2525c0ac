// CRoomCell and CRoomFootprint: the cells of a room prefab relative to the room's origin,
// unrotated (room cells, then the three door cells of each gateway), the quarter-turn rotation
// that places them on a grid, the placement rules they must meet and the preview colours.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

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
    // The preview colour flag (BuildRoomRed or BuildRoomGreen) on every non-wall cell inside
    // the grid, the other colour cleared.
    void MarkPreview(CNavMap& grid, int32_t originX, int32_t originY, int32_t angle, uint16_t flag) const;

    const Common::TArray<CRoomCell>& GetCells() const { return m_aCells; }
    Common::TArray<CRoomCell>& GetCells() { return m_aCells; }
    int32_t Count() const { return m_aCells.Count(); }

private:
    Common::TArray<CRoomCell> m_aCells;
};
} // namespace Gnar
