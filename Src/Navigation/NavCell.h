// CNavCell: one 100-unit square of a dungeon's grid with its flags, zone, wall distance and
// the path search's per-cell data; ECellFlag: the 16 flag bits and their masks.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorTrap;

enum ECellFlag : uint16_t
{
    RoomWheel = 0, // script constant, no bit
    Navigable = 1,
    Wall = 2,
    Digged = 4,
    BuildRoomRed = 8,
    BuildRoomGreen = 16,
    BuildRoomValidated = 32,
    BuildRoomDoor = 64,
    BuildHallValidated = 128,
    Obstructed = 256,
    BuildRestriction = 512,
    ExitRoomCellEnable = 1024,
    ExitRoomCellValue1 = 2048,
    ExitRoomCellValue2 = 4096,
    ExitRoomCellValue3 = 8192,
    TrapWall = 16384,
    Vestibule = 32768,
    BuildMask = BuildRoomValidated | BuildRoomDoor | BuildHallValidated,
    HallDigMask = BuildMask | Navigable,
    ExitRoomCellMask = ExitRoomCellEnable | ExitRoomCellValue1 | ExitRoomCellValue2 | ExitRoomCellValue3,
};

class CNavCell
{
public:
    // The tile type whose walls count as bordering open space in the wall distance.
    static constexpr uint8_t kWallTileType = 25;

    CNavCell() = default;

    bool HasFlags(uint16_t bits) const { return (m_uFlags & bits) != 0; }
    bool IsNavigable() const { return HasFlags(Navigable); }
    // Open for the wall distance and the line of attack: Navigable or Obstructed.
    bool IsOpen() const { return HasFlags(Navigable | Obstructed); }

    // The traps covering the cell (made on the first one by the trap code), or null.
    Common::TArray<CActorTrap*>* GetTraps() const { return m_pTraps.get(); }
    Common::TArray<CActorTrap*>& GetOrCreateTraps();
    void ReleaseTraps() { m_pTraps.reset(); }
    // Appends a trap to the list (made on the first one).
    void AddTrap(CActorTrap* trap);
    // Takes a trap out, the last entry moving into its place; a trap not listed is ignored.
    void RemoveTrap(const CActorTrap* trap);
    // Whether the list is absent or empty.
    bool HasNoTraps() const { return !m_pTraps || m_pTraps->IsEmpty(); }
    // Ground tiles 16 to 19 take wall traps.
    bool IsTrapWallTile() const { return m_uTileType >= 16 && m_uTileType <= 19; }

    // uint16 flags, uint8 tile type, int16 zone; a zone read as -1 becomes 0.
    void Serialize(ZorRenderer::Serializer s);

    int32_t m_iMarkStep = 0;    // lockstep step of the last SetCellFlags
    int32_t m_iSearchStamp = 0; // path search that last reached the cell
    float m_fCost = 0.0f;       // path search: cost from the start
    float m_fEstimate = 0.0f;   // path search: weighted estimate, 0 until computed
    int32_t m_iParent = -1;     // path search: index of the cell it was reached from
    int16_t m_iX = 0;
    int16_t m_iY = 0;
    uint8_t m_uWallDistance = 4; // 1 next to a border of open space, up to 5
    int16_t m_iZone = 0;         // navigation zone, 0 for none
    uint8_t m_uTileType = 255;   // ground tile type
    uint16_t m_uFlags = 0;       // ECellFlag bits

private:
    std::unique_ptr<Common::TArray<CActorTrap*>> m_pTraps;
};
} // namespace Gnar
