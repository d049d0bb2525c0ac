// CBuildRequest: the base of the room and hall build orders of a player dungeon: the order's
// dungeon, its dig path and marked cells, the dig direction and cells, its availability flags,
// ids and registered worker, the nineteen operations every build order has, and its saved base
// body, with the dig walk and the dig step workers drive. Orders are lockstep state: they
// change only inside the simulation step.
#pragma once

#include <cstdint>

#include "Common/Serialization/BaseObject.h"

#include "Common/Utils/Array.h"
#include "Src/Gfx/Ground.h"
#include "Src/Lua/LuaParams.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorSession;
class CNavCell;
class CNavMap;
class IBuildOrderDungeon;

class CBuildRequest : public ZorRenderer::BaseObject
{
public:
    using CellList = Common::TArray<CNavCell*>;
    using IndexList = Common::TArray<int32_t>;
    // Cells around the first dug cell whose wall distances a dig step recomputes.
    static constexpr int32_t kDigRegion = 6;

    // While it lives, orders the class factory makes (when a save is read) belong to that
    // world; the world reading a save sets one up around the read.
    class CReadingWorld
    {
    public:
        explicit CReadingWorld(CActorSession* session);
        ~CReadingWorld();
        CReadingWorld(const CReadingWorld&) = delete;
        CReadingWorld& operator=(const CReadingWorld&) = delete;

    private:
        CActorSession* m_pPrevious;
    };

    // The order reaches its dungeon through the game world; a default-made order (the class
    // factory's, when a save is read) takes the reading world, or gets one with SetSession.
    CBuildRequest();
    explicit CBuildRequest(CActorSession* session) : m_pSession(session) {}
    CBuildRequest(const CBuildRequest&) = delete;
    CBuildRequest& operator=(const CBuildRequest&) = delete;

    // The nineteen operations, in their slot order.
    ~CBuildRequest() override;
    // Every concrete order gives its own; the base asserts and answers 0.
    uint32_t GetClassId() const override;
    virtual CNavCell* FindPlacement(int8_t dungeon, CNavCell* cell);
    virtual void MarkPreview(int8_t dungeon, CNavCell* cell, uint32_t flag);
    virtual bool CommitTo(int8_t dungeon, CNavCell* cell);
    virtual void RegisterWorker(uint16_t worker);
    virtual void ClearBuildMarks();
    virtual void ClearAllMarks();
    virtual int32_t GetRoomType() const;
    // The dig walk: advances the current cell along the direction over dug cells (turning
    // towards the end cell once level with it), writes where the worker stands and the cell it
    // digs into cells, and puts the ordered cells of the next two rows on the dig path; 1 when
    // the current cell is the end cell (done), else 0.
    virtual int32_t GetNextCellsToDig(uint16_t worker, CellList& cells);
    // Rebuilds the ground of the dug cells (linear indexes); changed receives the cells opened.
    virtual void UpdateGround(const Gfx::CGround::SBuildRecord& record, const IndexList& cells,
                              IndexList& changed);
    // Whether the worker may take the order now: not done, no worker, not temporarily
    // unavailable and not waiting for a bomb.
    virtual bool IsAvailable(uint16_t worker);
    // The same rule for no particular worker (the dungeon's worker search asks it first).
    bool IsAvailable() const { return !m_bDone && m_uWorker == 0 && !m_bTempUnavailable && !m_bWaitBomb; }
    virtual void AssignZone(const CellList& cells, bool flag);
    virtual void ShowGhost(bool show);
    // Lets the worker go; an order that is neither done nor waiting for a bomb becomes
    // available again, its crafter progress stops and its dig restarts from the start cell.
    virtual void ReleaseWorker();
    virtual int32_t SetStartCell(int8_t dungeon, CNavCell* cell);
    virtual int32_t SetEndCell(int8_t dungeon, CNavCell* cell);
    // The base body: done, dungeon, dig path, marked cells, dx, dy, current, start and end
    // cells, turn, temporarily unavailable, waiting for bomb and zone bytes, the two ids and the
    // worker, on the grid of the order's dungeon.
    virtual void Serialize(ZorRenderer::Serializer s);
    // An order of the read run's world made again from its class id; null for a class no
    // order of this build has (the base has none of its own).
    static CBuildRequest* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);
    virtual float UpdateBuildTime();

    // The dig step of a worker that reached the cells of the dig path: the cells open, their
    // ground is rebuilt, they join the order's zone, decorations on them go, the wall distances
    // around them are recomputed and the "Dig" game event counts a third of them. A hall's
    // step (room type 0) then rolls the world's dig list: the drop's two integers, or none.
    CLuaParamsInts Dig(uint16_t worker);
    // The linear index of the start or end cell in the order's grid, 0 without one.
    int32_t GetStartCellIndex() const;
    int32_t GetEndCellIndex() const;

    CActorSession* GetSession() const { return m_pSession; }
    void SetSession(CActorSession* session) { m_pSession = session; }

    bool IsDone() const { return m_bDone != 0; }
    void SetDone(bool done) { m_bDone = done ? 1 : 0; }
    int8_t GetDungeon() const { return m_iDungeon; }
    void SetDungeon(int8_t dungeon) { m_iDungeon = dungeon; }
    CellList& GetDigPath() { return m_aDigPath; }
    const CellList& GetDigPath() const { return m_aDigPath; }
    CellList& GetMarkedCells() { return m_aMarkedCells; }
    const CellList& GetMarkedCells() const { return m_aMarkedCells; }
    int32_t GetDirectionX() const { return m_iDx; }
    int32_t GetDirectionY() const { return m_iDy; }
    void SetDirection(int32_t dx, int32_t dy)
    {
        m_iDx = dx;
        m_iDy = dy;
    }
    CNavCell* GetCurrentCell() const { return m_pCurrentCell; }
    void SetCurrentCell(CNavCell* cell) { m_pCurrentCell = cell; }
    CNavCell* GetStartCell() const { return m_pStartCell; }
    CNavCell* GetEndCell() const { return m_pEndCell; }
    uint8_t GetTurnFlag() const { return m_uTurn; }
    void SetTurnFlag(uint8_t turn) { m_uTurn = turn; }
    bool IsTempUnavailable() const { return m_bTempUnavailable != 0; }
    void SetTempUnavailable(bool unavailable) { m_bTempUnavailable = unavailable ? 1 : 0; }
    bool IsWaitingForBomb() const { return m_bWaitBomb != 0; }
    void SetWaitingForBomb(bool waiting) { m_bWaitBomb = waiting ? 1 : 0; }
    uint8_t GetZoneFlag() const { return m_uZoneFlag; }
    void SetZoneFlag(uint8_t flag) { m_uZoneFlag = flag; }
    int32_t GetRequestId() const { return m_iRequestId; }
    void SetRequestId(int32_t id) { m_iRequestId = id; }
    int32_t GetParentRequestId() const { return m_iParentRequestId; }
    void SetParentRequestId(int32_t id) { m_iParentRequestId = id; }
    uint16_t GetWorker() const { return m_uWorker; }
    void SetWorker(uint16_t worker) { m_uWorker = worker; }

protected:
    void SetStartCellField(CNavCell* cell) { m_pStartCell = cell; }
    void SetEndCellField(CNavCell* cell) { m_pEndCell = cell; }
    // The grid of the order's dungeon, or null.
    CNavMap* GetGrid() const;
    // The player dungeon of the order as build orders use it, or null.
    IBuildOrderDungeon* GetOrderDungeon() const;

private:
    // One step of the dig walk over a dug current cell; false when the walk is over (result
    // set) or cannot go on.
    bool AdvanceOverDug(const CNavMap& grid, int32_t& result);
    // The ordered cells of the row across (x, y) join the dig path.
    void AddOrderedRow(const CNavMap& grid, int32_t x, int32_t y);

private:
    static CActorSession* s_pReadingWorld;

    CActorSession* m_pSession = nullptr; // not owned, not saved

    // The fields in their order.
    uint8_t m_bDone = 0;
    int8_t m_iDungeon = 0;
    CellList m_aDigPath;
    CellList m_aMarkedCells;
    int32_t m_iDx = 0;
    int32_t m_iDy = 0;
    CNavCell* m_pCurrentCell = nullptr;
    CNavCell* m_pStartCell = nullptr;
    CNavCell* m_pEndCell = nullptr;
    uint8_t m_uTurn = 0;
    uint8_t m_bTempUnavailable = 0;
    uint8_t m_bWaitBomb = 0;
    uint8_t m_uZoneFlag = 0;
    int32_t m_iRequestId = 0;
    int32_t m_iParentRequestId = 0;
    uint16_t m_uWorker = 0;
};
} // namespace Gnar

// An order behind a pointer is saved with its class id and made again from it.
template <> struct ZorRenderer::SavedByClassId<Gnar::CBuildRequest> : std::true_type
{
};
