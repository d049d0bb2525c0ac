// The script functions of hero ladders: the search for a free wall place for a new ladder, on
// the synchronised generator so that every peer finds the same place and marks the same cells,
// and a player dungeon's list of its ladder props.
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/LadderSearch.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "lua.h"

namespace Gnar::LuaBindings
{
// Returns two numbers on each path, the cell and then the angle. Without a player dungeon, a grid
// or an entrance room, these are the values of a default-constructed SPlace.
int dkGetNewLadderPos(lua_State* L)
{
    CLuaArgs args(L, "dkGetNewLadderPos");
    args.Check(1, 1, "n");
    const CActorPlayerDungeon* player = args.PlayerDungeonAt(args.Dungeon(1));
    CNavMap* grid = player ? player->GetGrid() : nullptr;
    CLadderSearch::SPlace place;
    Common::TArray<CActorRoom*> entrances;
    if (grid)
        player->GetRoomsOfType(CLadderSearch::kEntrance, entrances);
    // The message does not end the call. The test that follows keeps entrances[0] from being read
    // on an empty array.
    if (grid && entrances.IsEmpty())
        CLuaArgs::Message("TArray Index out of range");
    if (grid && !entrances.IsEmpty())
    {
        Common::TArray<CLadderSearch::SRoom> rooms;
        // Null map entries are left out, and a room without a cell goes in with zone 0.
        for (const auto& entry : player->GetRooms())
            if (const CActorRoom* room = entry.value)
                rooms.Add(
                    {entry.key, room->GetRoomType(), room->GetRoomCell() ? room->GetRoomCell()->m_iZone : 0});
        // The search starts from the first entrance in the list and draws from the host's shared
        // generator, so peers stay in step only if they make this call alike.
        place = CLadderSearch(*grid, player->GetIndex(), args.World()->GetHost().GetRandom(), rooms)
                    .Find(entrances[0]->GetId());
    }
    args.PushInt(place.cell);
    // Lua needs the number of results: 1 for the cell already pushed plus PushInt's 1 for the
    // angle gives 2.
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
    // An empty ladder list gives nil and not an empty table, so a script must test for nil before
    // it walks the result. The early return also keeps &ids[0] below from indexing an empty array.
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
