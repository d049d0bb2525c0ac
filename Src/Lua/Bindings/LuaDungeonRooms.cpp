// The script functions of rooms, build restrictions and the grid of a dungeon. The room and restriction
// functions need a player dungeon, the grid functions take any dungeon of the world; a dungeon
// that is not there changes nothing and reads the function's default.
#include <cstdint>

#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/PlayerFogOfWar.h"

namespace Gnar::LuaBindings
{
namespace
{
// Room types a restriction or an allowance may name; -1 is the band, or the entry without type.
constexpr int32_t kNoRoomType = -1;

bool IsRoomType(int32_t type)
{
    return type >= kNoRoomType && type < CActorCrafter::kRoomTypes;
}

// The grid of any dungeon of the world, null (after the array's message) without one.
CNavMap* GridAt(const CLuaArgs& args, int8_t dungeon)
{
    const CActorDungeon* found = args.DungeonAt(dungeon);
    return found ? found->GetGrid() : nullptr;
}
} // namespace

// (dungeon, room type, allowed): -1 is the build entry without a room type. An allowance tells
// the local player's interface.
int dkAllowRoom(lua_State* L)
{
    CLuaArgs args(L, "dkAllowRoom", "Bad Arguments, expecting 3 arguments");
    args.Check(3, 3, "nnb");
    CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1));
    CActorCrafter* crafter = dungeon ? dungeon->GetCrafter() : nullptr;
    const int32_t type = args.Int(2);
    if (!crafter || !IsRoomType(type))
        return 0;
    const bool allowed = args.Truth(3);
    if (type == kNoRoomType)
        crafter->SetTypelessEntryAllowed(allowed);
    else
        crafter->SetRoomAllowed(type, allowed);
    if (allowed && dungeon->GetIndex() == args.World()->GetLocalDungeonIndex())
    {
        NoticeParams params;
        params.m_iValue = type;
        args.World()->GetHost().DeliverNotice(NoticeRoomTypeAllowed, params);
    }
    return 0;
}
// Every room of the dungeon, built or not yet active.
int dkCountRooms(lua_State* L)
{
    CLuaArgs args(L, "dkCountRooms", kBadArguments);
    args.Check(1, 1, "n");
    const CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(int8_t(args.TruncatedInt(1)));
    return args.PushInt(dungeon ? dungeon->GetRoomCount() : 0);
}
int dkHasActiveRoomType(lua_State* L)
{
    CLuaArgs args(L, "dkHasActiveRoomType", kBadArgumentsCapital);
    args.Check(2, 2, "nn");
    const CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1));
    if (!dungeon)
        return args.PushBool(false);
    Common::TArray<CActorRoom*> rooms;
    dungeon->GetRoomsOfType(args.Int(2), rooms);
    for (const CActorRoom* room : rooms)
        if (room->IsActive())
            return args.PushBool(true);
    return args.PushBool(false);
}
// (dungeon, target): the cell its characters leave it by towards the target, 0 for none.
int dkGetExitCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetExitCell", kBadArguments);
    args.Check(2, 2, "nn");
    const CActorDungeon* dungeon = args.DungeonAt(int8_t(args.TruncatedInt(1)));
    return args.PushInt(dungeon ? dungeon->GetGatewayCell(uint8_t(args.TruncatedInt(2))) : 0);
}
// (dungeon): the grid's width and height in cells.
int dkGetDungeonDim(lua_State* L)
{
    CLuaArgs args(L, "dkGetDungeonDim", kBadArguments);
    args.Check(1, 1, "n");
    const CNavMap* grid = GridAt(args, int8_t(args.TruncatedInt(1)));
    args.PushInt(grid ? grid->GetWidth() : 0);
    return 1 + args.PushInt(grid ? grid->GetHeight() : 0);
}
// (dungeon, room type, angle, cell) restricts the next room to that place, with its decal;
// (dungeon, -1, cell a, cell b) restricts it to the band between the two cells and marks it.
int dkSetBuildRestriction(lua_State* L)
{
    CLuaArgs args(L, "dkSetBuildRestriction", kBadArguments);
    args.Check(4, 4, "nnnn");
    CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(int8_t(args.TruncatedInt(1)));
    CDungeonScenario* scenario = dungeon ? dungeon->GetScenario() : nullptr;
    const int32_t type = args.Int(2);
    if (!scenario || !IsRoomType(type))
        return 0;
    const int32_t third = args.Int(3);
    const int32_t fourth = args.Int(4);
    if (type != kNoRoomType)
    {
        scenario->SetBuildRestriction(type, fourth, third);
        return 0;
    }
    scenario->SetBuildRestriction(kNoRoomType, third, fourth);
    if (CNavMap* grid = dungeon->GetGrid())
        grid->SetBuildRestrictionLine(third, fourth);
    return 0;
}
// (dungeon): the restriction is forgotten; a band's cells are passed to the grid once more, which
// only marks them.
int dkRemoveBuildRestriction(lua_State* L)
{
    CLuaArgs args(L, "dkRemoveBuildRestriction", kBadArguments);
    args.Check(1, 1, "n");
    CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(int8_t(args.TruncatedInt(1)));
    CDungeonScenario* scenario = dungeon ? dungeon->GetScenario() : nullptr;
    if (!scenario)
        return 0;
    CNavMap* grid = dungeon->GetGrid();
    if (grid && scenario->GetRestrictedRoom() == kNoRoomType && scenario->GetRestrictedCell() != kNoRoomType)
        grid->SetBuildRestrictionLine(scenario->GetRestrictedCell(), scenario->GetRestrictedAngle());
    scenario->RemoveBuildRestriction();
    return 0;
}
// (dungeon, owner filter, cell, enable): the grid watches the cell for characters of the owner
// dungeon (-1: any); disabled, it watches nothing.
int dkSetWaitForCell(lua_State* L)
{
    CLuaArgs args(L, "dkSetWaitForCell", kBadArguments);
    args.Check(4, 4, "nnnb");
    CNavMap* grid = GridAt(args, int8_t(args.TruncatedInt(1)));
    if (!grid)
        return 0;
    if (args.Truth(4))
        grid->SetWatchedCell(args.Int(3), int8_t(args.TruncatedInt(2)));
    else
        grid->SetWatchedCell(0, 0);
    return 0;
}
// (dungeon, zone, navigable): a zone index outside the grid's zones changes nothing.
int dkSetZoneNavigable(lua_State* L)
{
    CLuaArgs args(L, "dkSetZoneNavigable", kBadArgumentsCapital);
    args.Check(3, 3, "nnb");
    const CNavMap* grid = GridAt(args, args.Dungeon(1));
    CNavZone* zone = grid ? grid->GetZone(int16_t(args.Int(2))) : nullptr;
    if (zone)
        zone->m_bOpen = args.Truth(3);
    return 0;
}
// (0, cell): whether the central zone's cell is hidden from the local player's team; true when
// the team has no fog record. Only the low byte of the dungeon counts.
int dkIsInFogOfWar(lua_State* L)
{
    CLuaArgs args(L, "dkIsInFogOfWar", kBadArguments);
    args.Check(2, 2, "nn");
    if (args.DungeonByte(1) != 0)
    {
        CLuaArgs::Message("Call this method only in Central dungeon!!");
        return args.PushBool(false);
    }
    const CActorSession* world = args.World();
    const auto* central = world ? dynamic_cast<const CActorCentralZone*>(world->GetDungeon(0)) : nullptr;
    if (!central)
        return args.PushBool(false);
    const CPlayerFogOfWar* fog = central->GetFogOfWar(world->GetLocalTeam());
    if (!fog)
        return args.PushBool(true);
    const CNavMap* grid = central->GetGrid();
    const CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    if (!cell)
        return args.PushBool(false);
    const Common::Vector3 position = grid->GetCellPosition(*cell).ToVector3();
    return args.PushBool(fog->IsInFog(position.x, position.y));
}
} // namespace Gnar::LuaBindings
