// CHallBuildRequest: the order to dig a hall, a corridor three cells wide through rock, from a
// start cell beside open ground to an end cell, straight or with one turn. The build mode
// previews it, the hall-build command and a room's closed gateways commit it (the band is
// marked, a zone is made, an id taken, and a band that runs into open ground is split into a
// second hall beyond), and workers dig it row by row, the dug cells zoned in segments of 27.
#pragma once

#include <cstdint>

#include "Src/Request/Build/BuildRequest.h"
#include "Src/Request/Build/HallGeometry.h"

namespace Gnar
{
class CHallBuildRequest : public CBuildRequest
{
public:
    VORLUND_OBJECT_CLASS_ID("CHallBuildRequest")

    // Cells a zone segment holds before it closes.
    static constexpr int32_t kSegmentCells = 27;
    // Cells the split looks past open ground for rock to go on from.
    static constexpr int32_t kSplitLookAhead = 4;

    CHallBuildRequest() = default;
    explicit CHallBuildRequest(CActorSession* session) : CBuildRequest(session) {}
    // Clears the band marks that remain.
    ~CHallBuildRequest() override;

    // The first of the thirteen candidates around the cell that passes CheckHallEnd, or null.
    CNavCell* FindPlacement(int8_t dungeon, CNavCell* cell) override;
    // Colours the start's surroundings (no start yet, or the cell not ahead of it) or every
    // row of the path to the cell with flag (BuildRoomRed or BuildRoomGreen).
    void MarkPreview(int8_t dungeon, CNavCell* cell, uint32_t flag) override;
    // Marks the band from the start to the end (snapped); where it meets open ground the hall
    // ends before it and a second hall starts beyond it. Then the current cell is the start,
    // a zone is made and the request takes an id. A direction that is no unit step, or an end
    // not ahead, marks nothing.
    bool CommitTo(int8_t dungeon, CNavCell* end) override;
    // The worker takes the end nearer to it as its start (reversing the hall), or a marked cell
    // it reaches from the side when it reaches neither end.
    void RegisterWorker(uint16_t worker) override;
    int32_t GetRoomType() const override { return 0; }
    // The next rows to dig: the front cell and where the worker stands go to cells, the
    // marked cells of the front's rows to the dig path; segments close on long jumps and turn
    // with the direction. Done (and the last segment closed) when no marked cell is left; -1.
    int32_t GetNextCellsToDig(uint16_t worker, CellList& cells) override;
    // Not done, no worker, not held back, both ends set, and the worker reaches an end, or a
    // marked cell from the side, over open ground.
    bool IsAvailable(uint16_t worker) override;
    // Closes the segment dug so far (not for a vestibule), drops dug cells from the marked
    // ones, then lets the worker go as every order does.
    void ReleaseWorker() override;
    // The ground of the dug cells, with the hall's direction.
    void UpdateGround(const Gfx::CGround::SBuildRecord& record, const IndexList& cells,
                      IndexList& changed) override;
    // Gives the cells the hall's zone, moving the zone's centre along, and closes the segment
    // every 27 cells (away from turns).
    void AssignZone(const CellList& cells, bool flag) override;
    void ClearAllMarks() override {}
    // Every row of the path loses BuildHallValidated (with an end, not done).
    void ClearBuildMarks() override;
    // Stores the start; true when at most one of its neighbours is open or ordered by others,
    // the direction pointing away from the last such neighbour. A cell in a room: (0, 0).
    int32_t SetStartCell(int8_t dungeon, CNavCell* cell) override;
    // Stores the end ("Cannot start Hall in one dungeon and end in another." for another
    // dungeon); true.
    int32_t SetEndCell(int8_t dungeon, CNavCell* cell) override;
    // The base body, then zone, zoned in zone, segment start, length, dug since close and the
    // vestibule flag.
    void Serialize(ZorRenderer::Serializer s) override;
    // A vestibule's room order is in progress while it is dug; 0.
    float UpdateBuildTime() override;

    bool CheckHallStart(int8_t dungeon, const CNavCell* cell) const;
    // The scenario's restricted pair when it has one, else the end rules (the start rules for
    // the first click).
    bool CheckHallEnd(int8_t dungeon, const CNavCell* cell) const;
    // Digs the whole band at once ("Instant"), zones it and sets done.
    void BuildInstantly();
    // Closes the zone segment at a cell: the zone's centre moves back along the segment, and
    // the segment gets its lights.
    void CloseSegment(const CNavCell& cell);
    void NewZone();

    bool IsVestibule() const { return m_bVestibule != 0; }
    void SetVestibule(bool vestibule) { m_bVestibule = vestibule ? 1 : 0; }
    uint16_t GetZone() const { return m_uZone; }
    int32_t GetZonedInZone() const { return m_iZonedInZone; }
    int32_t GetDugSinceClose() const { return m_iDugSinceClose; }
    int32_t GetLength() const { return m_iLength; }
    CNavCell* GetSegmentStart() const { return m_pSegmentStart; }

private:
    CHallGeometry::SDir Direction() const { return {GetDirectionX(), GetDirectionY()}; }
    // The end snapped onto the start's line, or the cell itself without a start.
    CNavCell* Snapped(const CNavMap& grid, CNavCell* cell) const;
    // The start's and end's preview colours around a cell.
    void MarkSurroundings(CNavMap& grid, const CNavCell& cell, uint16_t flag, uint16_t other) const;
    // The cell the worker stands on, or null.
    CNavCell* WorkerCell(uint16_t worker) const;
    // Whether a Navigable cell is reached from the worker's zone (its dungeon and zone).
    bool Reaches(uint16_t worker, const CNavCell& cell) const;
    // A Navigable 4-neighbour of cell the worker reaches (the first), or null.
    CNavCell* ReachedNeighbour(uint16_t worker, const CNavCell& cell) const;
    // A worker at open cell p may dig k: p's two sides (across p -> k) are Navigable, k's open.
    bool IsSideApproach(const CNavCell& p, const CNavCell& k) const;
    // The marked cell a worker may start on from the side, with where it stands; false for none.
    bool FindFront(uint16_t worker, CNavCell*& front, CNavCell*& stand) const;
    // Where this hall's band meets the bands of two other halls just beyond the end cell x
    // (outward direction d), whole rows of three pass from the giving hall to the receiving
    // one, so the corner belongs to one of them; a giver left empty is removed.
    void AdjustJunction(CNavMap& grid, const CNavCell& x, CHallGeometry::SDir d);
    // The path's direction along its first leg (at the start) or its last leg (at the end).
    CHallGeometry::SDir LegDirection(bool lastLeg) const;
    // Ends this hall before open ground at q and orders the rest beyond it as a new hall.
    void Split(int8_t dungeon, CNavMap& grid, const CNavCell& q, CHallGeometry::SDir d, CNavCell* end);

    uint16_t m_uZone = 0;
    int32_t m_iZonedInZone = 0;
    CNavCell* m_pSegmentStart = nullptr;
    int32_t m_iLength = 0;
    int32_t m_iDugSinceClose = 0;
    uint8_t m_bVestibule = 0;
};
} // namespace Gnar
