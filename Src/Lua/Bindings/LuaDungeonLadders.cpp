// The script functions of hero ladders: the search for a free wall place for a new ladder, on
// the synchronised generator so that every peer finds the same place and marks the same cells,
// and a player dungeon's list of its ladder props.
#include <algorithm>

#include "Common/Random.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/ZonePath.h"
#include "lua.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr int32_t kAttempts = 10;
constexpr int32_t kTreasure = 9;
constexpr int32_t kEntrance = 14;
constexpr int32_t kGateway = 15;
constexpr int32_t kAnchorRadius = 4;
constexpr uint8_t kWallDistance = 2;
// A wall cell a ladder cannot take.
constexpr uint16_t kBlocking = Navigable | BuildRoomValidated | BuildRoomDoor | BuildHallValidated | TrapWall;
static_assert(kBlocking == 16609, "the cells a ladder does not take");

struct SLadderPlace
{
    int32_t cell = 0;
    int32_t angle = -1;
};

// One side of an open cell: the wall cell two cells away along (dx, dy) and its two neighbours
// across, and the ladder's angle there.
struct SSide
{
    int32_t dx;
    int32_t dy;
    int32_t angle;
};
constexpr SSide kSides[] = {{2, 0, 270}, {-2, 0, 90}, {0, 2, 0}, {0, -2, 180}};

class CLadderSearch
{
public:
    CLadderSearch(const CActorPlayerDungeon& dungeon, CNavMap& grid, Common::CRandom& random)
        : m_dungeon(dungeon), m_grid(grid), m_random(random)
    {
    }

    SLadderPlace Find(int32_t entranceZone)
    {
        for (const auto& entry : m_dungeon.GetRooms())
            m_rooms.Add(entry.value);
        for (int32_t attempt = 0; attempt < kAttempts && m_place.cell == 0; ++attempt)
        {
            const int32_t zone = PickRoomZone(entranceZone);
            if (zone < 0)
                continue;
            Common::TArray<int16_t> candidates;
            CollectCandidates(zone, candidates);
            TryCandidates(candidates);
        }
        return m_place.cell != 0 ? m_place : SLadderPlace{};
    }

private:
    bool IsRoom(int32_t zone) const
    {
        const CActorRoom* const* room = m_dungeon.GetRooms().Find(uint16_t(zone));
        return room && *room;
    }
    const CNavZone* Zone(int32_t index) const { return m_grid.GetZones()[index]; }

    // The zone of a room of the copy with a way to the entrance; -1 once the copy is empty.
    int32_t PickRoomZone(int32_t entranceZone)
    {
        while (!m_rooms.IsEmpty())
        {
            const int32_t at = int32_t(m_random.Rand32Range(uint32_t(m_rooms.Count() - 1), 0));
            const CActorRoom* room = m_rooms[at];
            const int32_t type = room ? room->GetRoomType() : kEntrance;
            const CNavCell* under = room ? room->GetRoomCell() : nullptr;
            if (type != kTreasure && type != kEntrance && type != kGateway && under &&
                FindZonePath(0, m_dungeon.GetIndex(), under->m_iZone, entranceZone, nullptr, true))
                return room->GetId();
            m_rooms.RemoveAt(at);
        }
        return -1;
    }

    // The zones next to the room's neighbours that touch no room; a zone may come more than once.
    void CollectCandidates(int32_t roomZone, Common::TArray<int16_t>& candidates) const
    {
        const CNavZone* room = Zone(roomZone);
        if (!room)
            return;
        for (const int16_t next : room->m_aNeighbours)
        {
            const CNavZone* near = Zone(next);
            if (!near)
                continue;
            bool free = true;
            for (const int16_t beyond : near->m_aNeighbours)
            {
                if (beyond == roomZone)
                    continue;
                if (IsRoom(beyond))
                    break;
                const CNavZone* far = Zone(beyond);
                if (far && std::any_of(far->m_aNeighbours.begin(), far->m_aNeighbours.end(),
                                       [this](int16_t zone) { return IsRoom(zone); }))
                    free = false;
                else if (free)
                    candidates.Add(beyond);
            }
        }
    }

    void TryCandidates(Common::TArray<int16_t>& candidates)
    {
        while (!candidates.IsEmpty())
        {
            const int32_t at =
                candidates.Count() == 1 ? 0 : int32_t(m_random.Rand32() % uint32_t(candidates.Count()));
            const CNavZone* zone = Zone(candidates[at]);
            candidates.RemoveSwap(at);
            const CNavCell* anchor = zone ? m_grid.GetCell(zone->m_iCentreCell) : nullptr;
            if (!anchor)
                continue;
            Common::TArray<CNavCell*> square;
            m_grid.GetCellsInSquare(kAnchorRadius, square, anchor->m_iX, anchor->m_iY);
            Scan(square);
            if (m_place.cell != 0)
                return;
        }
    }

    // Every open cell two cells from a wall tries its sides; once a place is found only the
    // side x + 2 is tried, and a later fit there takes the place.
    void Scan(const Common::TArray<CNavCell*>& square)
    {
        for (CNavCell* open : square)
        {
            if (!open->IsNavigable() || open->m_uWallDistance != kWallDistance)
                continue;
            for (const SSide& side : kSides)
            {
                if (&side != &kSides[0] && m_place.cell != 0)
                    break;
                if (TrySide(*open, side))
                    break;
            }
        }
    }

    CNavCell& Clamped(int32_t x, int32_t y) const
    {
        return *m_grid.GetCellAt(std::clamp(x, 0, m_grid.GetWidth() - 1),
                                 std::clamp(y, 0, m_grid.GetHeight() - 1));
    }

    bool TrySide(const CNavCell& open, const SSide& side)
    {
        CNavCell& wall = Clamped(open.m_iX + side.dx, open.m_iY + side.dy);
        // Across the side: above and below a wall to the side, left and right of one ahead.
        const int32_t ax = side.dx == 0 ? 1 : 0;
        const int32_t ay = side.dx == 0 ? 0 : 1;
        CNavCell& first = Clamped(wall.m_iX + ax, wall.m_iY + ay);
        CNavCell& second = Clamped(wall.m_iX - ax, wall.m_iY - ay);
        if (wall.HasFlags(kBlocking) || first.HasFlags(kBlocking) || second.HasFlags(kBlocking) ||
            !wall.IsTrapWallTile())
            return false;
        m_place = {m_grid.GetCellIndex(wall), side.angle};
        for (CNavCell* cell : {&wall, &first, &second})
            cell->m_uFlags = uint16_t(cell->m_uFlags | TrapWall);
        m_grid.SetCellFlags(open.m_iX, open.m_iY, TrapWall);
        // A place on cell 0 counts as none.
        return m_place.cell != 0;
    }

    const CActorPlayerDungeon& m_dungeon;
    CNavMap& m_grid;
    Common::CRandom& m_random;
    Common::TArray<const CActorRoom*> m_rooms;
    SLadderPlace m_place;
};
} // namespace

int dkGetNewLadderPos(lua_State* L)
{
    CLuaArgs args(L, "dkGetNewLadderPos");
    args.Check(1, 1, "n");
    const CActorPlayerDungeon* player = args.PlayerDungeonAt(args.Dungeon(1));
    CNavMap* grid = player ? player->GetGrid() : nullptr;
    SLadderPlace place;
    if (grid)
    {
        Common::TArray<CActorRoom*> entrances;
        player->GetRoomsOfType(kEntrance, entrances);
        if (entrances.IsEmpty())
            CLuaArgs::Message("TArray Index out of range");
        else
            place = CLadderSearch(*player, *grid, args.World()->GetHost().GetRandom())
                        .Find(entrances[0]->GetId());
    }
    args.PushInt(place.cell);
    return 1 + args.PushInt(place.angle);
}
int dkAddLadder(lua_State* L)
{
    CLuaArgs args(L, "dkAddLadder");
    args.Check(2, 2, "nn");
    if (CActorPlayerDungeon* player = args.PlayerDungeonAt(args.Dungeon(1)))
        player->AddLadder(args.Id(2));
    return 0;
}
int dkRemoveLadder(lua_State* L)
{
    CLuaArgs args(L, "dkRemoveLadder");
    args.Check(2, 2, "nn");
    if (CActorPlayerDungeon* player = args.PlayerDungeonAt(args.Dungeon(1)))
        player->RemoveLadder(args.Id(2));
    return 0;
}
int dkGetLadders(lua_State* L)
{
    CLuaArgs args(L, "dkGetLadders", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorPlayerDungeon* player = args.PlayerDungeonAt(args.Dungeon(1));
    if (!player || player->GetLadders().IsEmpty())
    {
        lua_pushnil(L);
        return 1;
    }
    Common::TArray<int32_t> ids;
    for (const uint16_t id : player->GetLadders())
        ids.Add(id);
    return args.PushIntTable(&ids[0], ids.Count());
}
} // namespace Gnar::LuaBindings
