// The script functions of the world map: squads' travel markers, the raid each point offers,
// the points' state and timer, and which players see them. They run in the lockstep step and
// act alike on every peer.
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/WorldMap/WorldMap.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr int32_t kStateRegenerating = 1;
constexpr int32_t kStateTimed = 3;

CWorldMap* Map(const CLuaArgs& args)
{
    CActorSession* world = args.World();
    return world ? world->GetWorldMap() : nullptr;
}

// The point of an argument (the default point past the list or without a map). The index is
// taken unsigned, so a negative one is past the list too.
WorldMapPoint PointOf(const CLuaArgs& args, int index)
{
    const CWorldMap* map = Map(args);
    return map ? map->GetPoint(static_cast<uint32_t>(args.Int(index))) : WorldMapPoint{};
}
} // namespace

int dkWorldMapStartTravel(lua_State* L)
{
    CLuaArgs args(L, "dkWorldMapStartTravel");
    args.Check(3, 3, "nnn");
    const CActorSquad* squad = args.Squad(1);
    CWorldMap* map = Map(args);
    if (squad && map)
        map->StartTravel(static_cast<uint32_t>(args.Int(2)), squad->GetSquadId(), args.Int(3));
    return args.PushNothing();
}

int dkWorldMapUpdateTravel(lua_State* L)
{
    CLuaArgs args(L, "dkWorldMapUpdateTravel");
    args.Check(1, 1, "n");
    const CActorSquad* squad = args.Squad(1);
    CWorldMap* map = Map(args);
    return args.PushFlag(squad && map && map->UpdateTravel(squad->GetSquadId()));
}

int dkWorldMapGetDungeonRaidId(lua_State* L)
{
    CLuaArgs args(L, "dkWorldMapGetDungeonRaidId");
    args.Check(1, 1, "n");
    const CWorldMap* map = Map(args);
    return args.PushInt(map ? map->GetDungeonPoint(args.Int(1)) : -1);
}

int dkWorldMapGetRaidDungeonId(lua_State* L)
{
    CLuaArgs args(L, "dkWorldMapGetRaidDungeonId");
    args.Check(1, 1, "n");
    return args.PushInt(static_cast<int8_t>(PointOf(args, 1).raidDungeonId));
}

int dkSetWorldMapState(lua_State* L)
{
    CLuaArgs args(L, "dkSetWorldMapState");
    args.Check(2, 3, "nnn");
    const float timer = args.Count() == 3 ? args.Float(3) : 0.0f;
    CWorldMap* map = Map(args);
    WorldMapPoint* point = map ? map->FindPoint(static_cast<uint32_t>(args.Int(1))) : nullptr;
    if (!point)
        return args.PushNothing();
    point->state = args.Int(2);
    if (point->state == kStateRegenerating || point->state == kStateTimed)
        point->timer = timer;
    return args.PushNothing();
}

int dkGetWorldMapState(lua_State* L)
{
    CLuaArgs args(L, "dkGetWorldMapState");
    args.Check(1, 1, "n");
    return args.PushInt(PointOf(args, 1).state);
}

int dkWorldMapGetRaidDiff(lua_State* L)
{
    CLuaArgs args(L, "dkWorldMapGetRaidDiff");
    args.Check(1, 1, "n");
    return args.PushInt(PointOf(args, 1).raidDifficulty);
}

int dkWorldMapGetRaidType(lua_State* L)
{
    CLuaArgs args(L, "dkWorldMapGetRaidType");
    args.Check(1, 1, "n");
    return args.PushInt(PointOf(args, 1).raidType);
}

int dkWorldMapSetPointVisible(lua_State* L)
{
    CLuaArgs args(L, "dkWorldMapSetPointVisible");
    args.Check(3, 3, "nbn");
    // Anything but a Lua boolean reads as false.
    const bool visible = args.IsBoolean(2) && args.Truth(2);
    if (CWorldMap* map = Map(args))
        map->SetPointVisible(args.Int(3), static_cast<uint32_t>(args.Int(1)), visible);
    return args.PushNothing();
}

int dkWorldMapGetPointVisible(lua_State* L)
{
    CLuaArgs args(L, "dkWorldMapGetPointVisible");
    args.Check(2, 2, "nn");
    const int32_t dungeon = args.Int(1);
    const WorldMapPoint point = PointOf(args, 2);
    // A dungeon index without a flag of its own: nothing hides the point from it.
    if (dungeon < 0 || dungeon >= WorldMapPoint::kHiddenFlags)
        return args.PushBool(true);
    return args.PushBool(point.hidden[dungeon] == 0);
}
} // namespace Gnar::LuaBindings
