// CBuildOrderCalls: what the workers' and the scenario's scripts do with the build orders of a
// game world: add a room order (or a finished room), register and release workers, ask for the
// cells to dig, dig, count the build time down, build the room, and read or hold back orders.
// The script functions of the room and character groups call these with their arguments read;
// every call answers its default (0, false, nothing) for an unknown worker, dungeon or order.
// They run inside the simulation step, so every peer makes the same calls in the same order.
#pragma once

#include <cstdint>

#include "Src/Request/Build/BuildRequest.h"

namespace Gnar
{
class CActorSession;

class CBuildOrderCalls
{
public:
    using IndexList = CBuildRequest::IndexList;

    explicit CBuildOrderCalls(CActorSession& session) : m_session(session) {}

    // A room of the prefab registered as roomName + ".room" at a cell (linear index) and angle
    // of the dungeon. Instant: built at once, nothing paid, the order discarded; the room id.
    // Otherwise a paid order workers build, added to the dungeon's orders; 0. 0 and nothing
    // made for an unknown prefab, a cell outside the grid, an angle that is no quarter turn or
    // a failed payment.
    uint16_t AddRoomBuildRequest(const char* roomName, int8_t dungeon, int32_t cell, int32_t angle,
                                 bool instant);
    // The room of the dungeon's order of that id is built (events recorded); for a player
    // dungeon its build timer leaves the crafter. The room id, 0 without such an order.
    uint16_t BuildRoom(int8_t dungeon, int32_t requestId);

    // Whether the worker's dungeon has an order of that id.
    bool IsValidRequest(uint16_t worker, int32_t requestId) const;
    // The worker takes the order of its dungeon when the order has none; false otherwise.
    bool RegisterWorker(uint16_t worker, int32_t requestId);
    // Every order of the worker's dungeon registered to it lets it go, in list order.
    void UnregisterWorker(uint16_t worker);
    // The cells (linear indexes) the worker works on next: the order's listed cells, or the
    // cell it answers when it lists none and the answer is not negative; empty otherwise.
    IndexList GetNextCellToDig(uint16_t worker, int32_t requestId);
    // The worker digs the cells it reached. The drop a hall's dig step yields: its two
    // integers, or none (also for a room's step).
    IndexList Dig(uint16_t worker, int32_t requestId);
    // The order's remaining build time in seconds after the game time passed; 0 without it.
    float UpdateBuildTime(int8_t dungeon, int32_t requestId);

    // The room type of the order's prefab; 0 without the order.
    int32_t GetRoomTypeByRequestId(int8_t dungeon, int32_t requestId) const;
    // The order's start or end cell (linear index); 0 without the order or the cell.
    int32_t GetRequestStartCell(uint16_t worker, int32_t requestId) const;
    int32_t GetRequestEndCell(uint16_t worker, int32_t requestId) const;
    void SetRequestTempUnavailable(int8_t dungeon, int32_t requestId, bool unavailable);
    // Every order of a player dungeon (1 to the player count); nothing for another index.
    void SetAllTempUnavailable(int8_t dungeon, bool unavailable);
    // The order waits for a bomb; nothing here clears it.
    void SetRequestWaitBomb(int8_t dungeon, int32_t requestId);

private:
    // The order of that id in the dungeon's orders, or null.
    CBuildRequest* FindRequest(int8_t dungeon, int32_t requestId) const;
    // The order of that id in the orders of the worker's dungeon, or null (also without the worker).
    CBuildRequest* FindWorkerRequest(uint16_t worker, int32_t requestId) const;

    CActorSession& m_session;
};
} // namespace Gnar
