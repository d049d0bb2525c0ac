// CRoomBuildRequest: the order to build one room of a chosen prefab at a cell and a quarter-turn
// angle of a player dungeon. The same class is the build mode's preview (a ghost decal that
// finds a valid placement and turns green or red), the committed order paid in Material that
// marks its cells and orders the halls its gateways need, and the order a script or the level
// builds at once. CRoomCell and the exit cells come with the footprint (RoomFootprint.h).
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Src/Request/Build/BuildRequest.h"
#include "Src/Request/Build/RoomFootprint.h"

namespace Gnar
{
namespace Gfx
{
class CDecal;
}
class CDataSheet_Room;
class CLevel;
class CLevelNodeGroup;
class CLevelNodeRoom;

class CRoomBuildRequest : public CBuildRequest
{
public:
    VORLUND_OBJECT_CLASS_ID("CRoomBuildRequest")

    static constexpr uint16_t kNoRoomId = 0xFFFF;
    // Rooms that show their stored goods, refreshed when Material is paid.
    static constexpr int32_t kStorehouseType = 8;
    static constexpr int32_t kTreasureType = 9;
    // The craft order kind of a room's build timer.
    static constexpr int32_t kBuildCraftKind = 1;

    // The class factory's: empty, no decal, angle 0, room id none.
    CRoomBuildRequest();
    // Angle 0, room id none; a ghost decal unless noDecal; then room prefab 0.
    CRoomBuildRequest(CActorSession* session, int8_t dungeon, bool noDecal);
    // The room-build command's: a ghost decal, the prefab of roomIndex, turned to the angle.
    CRoomBuildRequest(CActorSession* session, int8_t dungeon, int32_t angle, int32_t roomIndex);
    ~CRoomBuildRequest() override;

    // Selects registered room prefab index of the level and rebuilds the footprint; an index
    // past the registered rooms asserts "index out of range for SwitchToRoomIndex" and leaves
    // no prefab and an empty footprint.
    void SwitchToRoomIndex(int32_t index);
    // Makes prefab the request's prefab (the room index stays) and rebuilds the footprint.
    void SetPrefab(CLevelNodeRoom* prefab);
    // Angle + 90 (mod 360), the decal turned along.
    void RotateQuarterTurn();
    // The grid position of a footprint offset from origin under the angle; false ("Incorrect
    // Angle") for an angle that is no quarter turn.
    bool RotateOffset(const CNavCell& origin, int32_t dx, int32_t dy, int32_t& x, int32_t& y) const;
    // The world transform of a room placed on a cell of a dungeon at an angle: the room turned
    // with the dungeon's ground, its position the cell's corner turned with it.
    static void GetRoomTransform(CActorSession& session, const CNavCell& origin, int8_t dungeon,
                                 int32_t angle, Common::Quaternion& rotation, Common::Vector3& position);
    // (100 - the economy's room price reduction) x Price / 100; 0 without a sheet.
    int32_t GetCost() const;

    // The first of the thirteen candidates around the cell that is placeable, or that is the
    // scenario's restricted cell at its restricted angle; the decal follows, green or red.
    CNavCell* FindPlacement(int8_t dungeon, CNavCell* cell) override;
    // Enough Material for the cost, and the footprint placeable on the grid at origin.
    bool CheckPlacement(int8_t dungeon, const CNavCell* origin) const;
    void MarkPreview(int8_t dungeon, CNavCell* cell, uint32_t flag) override;
    // Pays (when asked), takes a request id, marks the room's cells and exit lines, orders
    // the halls of closed gateways (when asked) and queues the build timer (unless instant).
    // False, with nothing changed, only when paying fails.
    bool Commit(int8_t dungeon, CNavCell* cell, bool pay, bool instant, bool makeHalls);
    int32_t GetRoomType() const override;
    void ShowGhost(bool show) override;
    // The base body, then room index, angle, room id, footprint, remaining build time, last
    // game time, room cells, origin cell and whether a ghost decal exists; a ghost read back
    // is made again, placed and hidden.
    void Serialize(ZorRenderer::Serializer s) override;

    // The worker's side. Registration picks the dig direction once: from the first room cell
    // with an open neighbour that lies two cells from a wall, towards the room; the walk then
    // ends on the origin cell. Otherwise the build timer restarts its notice.
    void RegisterWorker(uint16_t worker) override;
    // Open to a worker while it is idle and a room cell being built touches open ground (or
    // the walk is under way); otherwise it becomes temporarily unavailable.
    bool IsAvailable(uint16_t worker) override;
    // The end cell's index once the walk reached it; else the dig walk's cells, -1 while it
    // goes on, the end cell's index when it is over.
    int32_t GetNextCellsToDig(uint16_t worker, CellList& cells) override;
    // The dug cells' ground is rebuilt as room ground along the dig direction.
    void UpdateGround(const Gfx::CGround::SBuildRecord& record, const IndexList& cells,
                      IndexList& changed) override;
    // The cells join the room's zone, made on first use.
    void AssignZone(const CellList& cells, bool flag) override;
    // The remaining build time after the game time passed since the last call; the first call
    // after a commit or a registration only tells the crafter the order is under way.
    float UpdateBuildTime() override;
    // The build marks of the footprint cells of the room's zone (left alone while a save loads).
    void ClearBuildMarks() override;
    // Wall, the build marks and the exit marks of every footprint cell (not while a save loads).
    void ClearAllMarks() override;

    // Builds the room of a committed order: its cells marked again, its zone, its floor, its
    // room actor (from the level node when given; none for a prefab without a name or while a
    // save loads), then the completion. The room id.
    uint16_t BuildRoom(bool recordEvent, CLevelNodeGroup* node);
    // The completion: the footprint's kinds open, close or wall their cells, the room cells
    // join the room's zone, the wall distances around the room are recomputed, the room
    // activated and the order done.
    void PostBuildRoom(bool recordEvent);

    int32_t GetRoomIndex() const { return m_iRoomIndex; }
    int32_t GetAngle() const { return m_iAngle; }
    void SetAngle(int32_t angle) { m_iAngle = angle; }
    uint16_t GetRoomId() const { return m_uRoomId; }
    void SetRoomId(uint16_t id) { m_uRoomId = id; }
    CLevelNodeRoom* GetPrefab() const { return m_pPrefab; }
    const CRoomFootprint& GetFootprint() const { return m_footprint; }
    const Common::TArray<CExitCell>& GetExitCells() const { return m_aExitCells; }
    const CellList& GetRoomCells() const { return m_aRoomCells; }
    const CellList& GetCellsLackingGround() const { return m_aLackingGround; }
    CNavCell* GetOriginCell() const { return m_pOriginCell; }
    void SetOriginCell(CNavCell* cell) { m_pOriginCell = cell; }
    float GetRemainingBuildTime() const { return m_fRemainingBuildTime; }
    float GetLastGameTime() const { return m_fLastGameTime; }
    Gfx::CDecal* GetGhost() const { return m_pGhost.get(); }

private:
    CLevel* GetLevel() const;
    const CDataSheet_Room* GetSheet() const;
    // Makes the ghost decal in the dungeon's octree.
    void CreateGhost();
    // Turns the decal by quarter turns about Z.
    void TurnGhost(int32_t quarterTurns);
    // Turns a new decal to the angle (less the dungeon's rotation).
    void TurnGhostToAngle();
    // Moves the decal to the room position of a cell.
    void MoveGhost(const CNavCell& cell);
    // Applies one of the sheet's decal textures.
    void ApplyGhostTexture(const char* name, bool buildShader);
    bool IsLoadingSave() const;
    // The linear indexes of the cells the room's floor is built on.
    IndexList CollectFloorCells(CNavMap& grid) const;
    void MarkForBuild(CNavMap& grid);
    void CreateRoomActor(CLevelNodeGroup* node);
    // The grid cell of footprint cell i, turned and clamped; null without a grid.
    CNavCell* FootprintGridCell(const CNavMap& grid, const CRoomCell& cell) const;
    bool IsRestrictedPlacement(int8_t dungeon, const CNavCell& candidate) const;
    bool HasRestriction(int8_t dungeon) const;
    bool Pay();
    void OrderHalls(int8_t dungeon, bool instant);

    Common::TArray<CExitCell> m_aExitCells;
    CLevelNodeRoom* m_pPrefab = nullptr; // the level's, not owned
    int32_t m_iRoomIndex = 0;
    CRoomFootprint m_footprint;
    CellList m_aRoomCells;
    CellList m_aLackingGround;
    std::unique_ptr<Gfx::CDecal> m_pGhost;
    CNavCell* m_pOriginCell = nullptr;
    int32_t m_iAngle = 0;
    uint16_t m_uRoomId = kNoRoomId;
    float m_fRemainingBuildTime = 0.0f;
    float m_fLastGameTime = 0.0f;
};
} // namespace Gnar
