// CNavMap: a dungeon's grid of 100-unit cells, stored row by row (cell (x, y) has the index
// x + y x width). It keeps the flags, tile types, zones and wall distances every walk, build
// and path query reads, the temporary dug marks, and the "NAVMAP" placement overlay, one
// A8R8G8B8 pixel per cell, that the renderer uploads while a build mode is open.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Utils/Array.h"
#include "Src/Navigation/NavCell.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorCharacter;
class CNavZone;

class CNavMap
{
public:
    // Sides a grid may have (a saved grid outside them is refused).
    static constexpr int32_t kMaxSide = 1024;
    static constexpr const char* kOverlayName = "NAVMAP";
    // Milliseconds a dug mark lasts.
    static constexpr float kDugMarkTime = 1000.0f;

    // A temporary Digged mark and its time left in milliseconds.
    struct SDugMark
    {
        int32_t m_iCell = 0;
        float m_fTimeLeft = 0.0f;
    };

    CNavMap();
    ~CNavMap();
    CNavMap(const CNavMap&) = delete;
    CNavMap& operator=(const CNavMap&) = delete;

    // Allocates width x height cells with their defaults, adds zone 0 to an empty zone list,
    // computes the wall distances and makes the overlay.
    void Create(uint16_t width, uint16_t height);
    // Frees the cells with their trap lists, every zone and the dug marks.
    void Release();
    // int32 width, int32 height, the zone list, then per cell its save body. A stream with
    // bad sizes, counts or zones fails the read and leaves the grid empty.
    void Serialize(ZorRenderer::Serializer s);
    // The dug marks, kept apart from the grid's record: int32 count, then per mark the int32
    // cell and the float time left. A read replaces the marks; a count beyond the cells, a cell
    // off the grid or a time that is no positive number fails the serializer.
    void SerializeDugMarks(ZorRenderer::Serializer& s);

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    int32_t GetCellCount() const { return m_pCells ? m_iWidth * m_iHeight : 0; }
    bool IsInside(int32_t x, int32_t y) const
    {
        return m_pCells && x >= 0 && y >= 0 && x < m_iWidth && y < m_iHeight;
    }
    const Common::Quaternion& GetOrientation() const { return m_orientation; }
    const Common::Vector3& GetOrigin() const { return m_origin; }
    void SetTransform(const Common::Quaternion& orientation, const Common::Vector3& origin);

    // The cell of an index or of (x, y); outside the grid: an assertion and null.
    CNavCell* GetCell(int32_t index) const;
    CNavCell* GetCellAt(int32_t x, int32_t y) const;
    // The cell nearest (x, y) inside the grid; null only for a grid without cells.
    CNavCell* GetCellClamped(int32_t x, int32_t y) const;
    // The cells, row by row (null without cells); for loops that check their own bounds.
    CNavCell* GetCells() const { return m_pCells.get(); }
    int32_t GetCellIndex(const CNavCell& cell) const { return cell.m_iX + cell.m_iY * m_iWidth; }

    // The cell under a world position, null outside the grid.
    CNavCell* PositionToCell(const Common::FixedVector3& position) const;
    // The world position of the centre of cell (x, y).
    Common::FixedVector3 CellToPosition(int32_t x, int32_t y) const;
    Common::FixedVector3 GetCellPosition(const CNavCell& cell) const
    {
        return CellToPosition(cell.m_iX, cell.m_iY);
    }

    // Appends the cells of the square of radius r around (x, y), centre excluded, columns
    // outer and rows inner, both ascending, clipped to the grid.
    void GetCellsInSquare(int32_t radius, Common::TArray<CNavCell*>& list, int32_t x, int32_t y) const;
    // Appends (x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1), those inside the grid.
    void GetNeighbours4(Common::TArray<CNavCell*>& list, int32_t x, int32_t y) const;
    void GetNeighbours4(Common::TArray<CNavCell*>& list, const CNavCell& cell) const
    {
        GetNeighbours4(list, cell.m_iX, cell.m_iY);
    }
    // Walkable diagonal cells around (x, y), from a roomier neighbour when it hugs a wall.
    void GetAvailableCellsDiag(int32_t x, int32_t y, Common::TArray<CNavCell*>& list) const;

    // ORs bits in and stamps the lockstep step; nothing outside the grid or while a save loads.
    void SetCellFlags(int32_t x, int32_t y, uint16_t bits);
    // Clears bits; nothing outside the grid or while a save loads.
    void ClearCellFlags(uint16_t bits, int32_t x, int32_t y);
    // Sets Digged and gives the cell a dug mark of 1000 ms (added to a mark it has).
    void MarkDigged(int32_t x, int32_t y);
    // Runs the dug marks' timers on frame time; expired marks clear Digged.
    void UpdateDiggedMarks(float frameMs);
    const Common::TArray<SDugMark>& GetDugMarks() const { return m_aDugMarks; }
    // Recomputes the wall distance of the cells with x0 <= x < x1 and y0 <= y < y1.
    void UpdateWallDistance(int32_t x0, int32_t x1, int32_t y0, int32_t y1);
    // Marks BuildRestriction along a row or column three cells wide between two cells.
    void SetBuildRestrictionLine(int32_t a, int32_t b);

    // The overlay: one A8R8G8B8 pixel per cell, row by row.
    void CreateOverlay();
    // Fills the overlay with zeros and hides it.
    void ClearOverlay();
    // Paints every cell's pixel by its marks while the overlay is shown.
    void PaintOverlay();
    void SetOverlayShown(bool shown) { m_bOverlayShown = shown; }
    bool IsOverlayShown() const { return m_bOverlayShown; }
    const Common::TArray<uint32_t>& GetOverlayPixels() const { return m_aOverlay; }
    // Grows by one at every change of the pixels, so the renderer knows when to upload.
    uint32_t GetOverlayRevision() const { return m_uOverlayRevision; }
    // The pixel of one cell by the colour table (A in the high byte).
    uint32_t GetOverlayColour(const CNavCell& cell, int32_t currentStep) const;

    // Appends a new zone and returns its index.
    int16_t AddZone();
    // Sets the cell's zone and links that zone with the zones of its neighbours.
    void SetCellZone(CNavCell& cell, int16_t zone);
    // The zone of an index; outside the list an assertion and null.
    CNavZone* GetZone(int32_t index) const;
    int32_t GetZoneCount() const { return m_aZones.Count(); }
    const Common::TArray<CNavZone*>& GetZones() const { return m_aZones; }
    int32_t GetVisitStamp() const { return m_iVisitStamp; }

    // The range walk over neighbouring zones from zone, collecting characters within range
    // world units of origin (see CollectInZoneRange in the source).
    void CollectInZoneRange(const CNavCell& origin, CNavZone& zone, float range, float centreDistance,
                            Common::TArray<CActorCharacter*>& list, bool openOnly);
    // Characters near a character (open zones only) or near a cell.
    void GetCharactersInRangeOf(const CActorCharacter* character, float range,
                                Common::TArray<CActorCharacter*>& list);
    void GetCharactersInRange(const CNavCell& cell, float range, Common::TArray<CActorCharacter*>& list,
                              bool openOnly);
    // Characters within width / 2 of the segment p0-p1 (dungeon and team filters -1: any).
    void GetCharactersAlongSegment(const Common::FixedVector3& p0, const Common::FixedVector3& p1,
                                   float width, int32_t dungeonFilter, int32_t teamFilter,
                                   Common::TArray<CActorCharacter*>& list);
    // True when every probe every 100 units from cell a's centre towards cell b's lies on an
    // open cell.
    static bool HasLineOfAttack(int32_t a, const CNavMap& grid, int32_t b);

    // The watched cell (0: none) and the parent dungeon of the units it is watched for (-1: any):
    // a unit that steps onto it tells the scripts. Not saved: the scripts set it again.
    void SetWatchedCell(int32_t cell, int8_t owner)
    {
        m_iWatchedCell = cell;
        m_iWatchedOwner = owner;
    }
    int32_t GetWatchedCell() const { return m_iWatchedCell; }
    int8_t GetWatchedOwner() const { return m_iWatchedOwner; }

private:
    bool IsOpenAt(int32_t x, int32_t y) const { return m_pCells[x + y * m_iWidth].IsOpen(); }
    uint8_t FirstWallDistance(int32_t x, int32_t y) const;
    uint8_t RelaxedWallDistance(int32_t x, int32_t y) const;
    void ResetOverlay(uint32_t pixel);
    // Undo of a failed read: drops the cells and sizes (the run frees what it read).
    static void UndoRead(void* grid);
    bool CheckReadZones(ZorRenderer::Serializer& s) const;

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    Common::Quaternion m_orientation;
    Common::Vector3 m_origin;
    std::unique_ptr<CNavCell[]> m_pCells;
    Common::TArray<uint32_t> m_aOverlay;
    uint32_t m_uOverlayRevision = 0;
    Common::TArray<CNavZone*> m_aZones; // owned
    Common::TArray<SDugMark> m_aDugMarks;
    int32_t m_iVisitStamp = 0;
    bool m_bOverlayShown = false;
    int32_t m_iWatchedCell = 0;
    int8_t m_iWatchedOwner = 0;
};
} // namespace Gnar
