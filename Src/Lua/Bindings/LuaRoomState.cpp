// The script functions of rooms: their state and lookups, activation and deactivation (instant
// ones with their props' destruction animation and the gauge), busy flags and the room's own
// UpdateState message. They run in the lockstep step and act alike on every peer.
#include <algorithm>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaRoomLookup.h"
#include "Src/Request/Build/BuildOrderCalls.h"

namespace Gnar::LuaBindings
{
namespace
{
// Turns script calls that name a room by dungeon and room id into reads and changes of that room's
// actor. Each function wraps the Lua state in a CLuaArgs, finds its room or dungeon and pushes a
// result or nothing. A room that is not found changes nothing and gives a neutral result such as
// 0, -1 or false. The lookups by type, index or character start from a dungeon and give back ids
// that the other calls take. Nothing is kept here between calls; whatever lasts lives in the room.
constexpr const char* kDestruction = "destruction";
// The gauge and the destruction animation of an instant activation and deactivation.
constexpr float kInstantActivateGauge = 0.1f;
constexpr float kInstantActivateTime = -10.0f;
constexpr float kInstantDeactivateGauge = 0.05f;
constexpr float kInstantDeactivateTime = 0.05f;
// Used by dkBeginRoomDeactivate alone, as the second value of StartGauge; it is thirty times the
// 0.05 of the instant deactivation.
constexpr float kDeactivateGauge = 1.5f;
// Arguments 1 and 2 name the room, so the values of dkUpdateRoomState begin at 3, counted from 1
// as Lua does.
constexpr int kUpdateValuesFrom = 3;

// The room of arguments 1 and 2 after the check of count arguments of those kinds.
// Type (argument 2) lookups read the dungeon of argument 1 without a room.
const CActorDungeon* TypeDungeon(CLuaArgs& args, int count)
{
    args.Check(count, count, "nnn");
    return args.DungeonAt(args.Dungeon(1));
}

// Shared by dkGetRoomType and dkGetRoomTypeByRoomId, which differ only in the name and suffix they
// hand to CLuaArgs. A missing room gives 0, not the -1 of the id lookups.
int RoomType(lua_State* L, const char* name, const char* suffix)
{
    CLuaArgs args(L, name, suffix);
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    return args.PushInt(room ? room->GetRoomType() : 0);
}

// Activation or deactivation of the room of arguments 1 and 2.
int Switch(lua_State* L, const char* name, void (CActorRoom::*change)())
{
    CLuaArgs args(L, name);
    // The member pointer lets one body serve dkActivateRoom and dkDeactivateRoom. Unlike the
    // instant functions, it starts no gauge and no prop animation itself.
    if (CActorRoom* room = CheckedRoom(args, 2, "nn"))
        (room->*change)();
    return args.PushNothing();
}
} // namespace

int dkGetRoomTypeByRoomId(lua_State* L)
{
    return RoomType(L, "dkGetRoomTypeByRoomId", "Bad arguments");
}

int dkGetRoomTypeByRequestId(lua_State* L)
{
    CLuaArgs args(L, "dkGetRoomTypeByRequestId", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    // The world must be tested first, as CBuildOrderCalls is built on a reference to it. A dungeon
    // that is not a player's gives type 0 as well.
    if (!world || !args.PlayerDungeonAt(args.Dungeon(1)))
        return args.PushInt(0);
    return args.PushInt(CBuildOrderCalls(*world).GetRoomTypeByRequestId(args.Dungeon(1), args.Int(2)));
}

int dkGetRoomIdByType(lua_State* L)
{
    CLuaArgs args(L, "dkGetRoomIdByType", "Bad arguments");
    const CActorDungeon* dungeon = TypeDungeon(args, 2);
    const int32_t type = args.Int(2);
    // The first match in the order of RoomIdsOf wins. The body uses dungeon without a test of its
    // own, so it relies on a null dungeon giving no ids.
    for (const uint16_t id : RoomIdsOf(dungeon))
        if (dungeon->GetRoom(id)->GetRoomType() == type)
            return args.PushInt(id);
    return args.PushInt(-1);
}

int dkGetRoomsOfType(lua_State* L)
{
    CLuaArgs args(L, "dkGetRoomsOfType", "Bad arguments");
    const CActorDungeon* dungeon = TypeDungeon(args, 2);
    const int32_t type = args.Int(2);
    std::vector<int32_t> ids;
    for (const uint16_t id : RoomIdsOf(dungeon))
        if (dungeon->GetRoom(id)->GetRoomType() == type)
            ids.push_back(id);
    return args.PushIntTable(ids.data(), int(ids.size()));
}

int dkGetRoomIdByTypeAndIndex(lua_State* L)
{
    CLuaArgs args(L, "dkGetRoomIdByTypeAndIndex", "Bad arguments");
    const CActorDungeon* dungeon = TypeDungeon(args, 3);
    const std::vector<uint16_t> ids = RoomIdsOf(dungeon);
    const int32_t index = args.Int(3);
    // The index counts all the ids from 0, not just the rooms of the wanted type. With ids 4, 7
    // and 9, index 1 picks room 7 and index 3 gives -1.
    if (index < 0 || index >= int32_t(ids.size()))
        return args.PushInt(-1);
    const CActorRoom* room = dungeon->GetRoom(ids[size_t(index)]);
    // The type only confirms the room already picked by index; a mismatch gives -1 and no other
    // room is tried.
    return args.PushInt(room->GetRoomType() == args.Int(2) ? room->GetId() : -1);
}

int dkGetClosestRoom(lua_State* L)
{
    CLuaArgs args(L, "dkGetClosestRoom", "Bad arguments");
    args.Check(2, 2, "nn");
    const CActorCharacter* character = args.Character(1);
    // The dungeon comes from the character, not from an argument, so the room found belongs to the
    // dungeon that character is in.
    const CActorDungeon* dungeon = CurrentDungeonOf(args, character);
    const CActorRoom* room = dungeon ? dungeon->GetClosestRoom(args.Int(2), character) : nullptr;
    return args.PushInt(room ? room->GetId() : -1);
}

int dkGetRoomType(lua_State* L)
{
    return RoomType(L, "dkGetRoomType", "BadArguments");
}

int dkBeginRoomDeactivate(lua_State* L)
{
    CLuaArgs args(L, "dkBeginRoomDeactivate");
    // Argument 3 is negated: 2 reaches StartGauge as -2, the same sign as the instant
    // deactivation's -1. Deactivate itself is not called here.
    if (CActorRoom* room = CheckedRoom(args, 3, "nnn"))
        room->StartGauge(-args.Float(3), kDeactivateGauge);
    return args.PushNothing();
}

int dkIsRoomActive(lua_State* L)
{
    CLuaArgs args(L, "dkIsRoomActive", "Bad arguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    return args.PushBool(room && room->IsActive());
}

int dkActivateRoom(lua_State* L)
{
    return Switch(L, "dkActivateRoom", &CActorRoom::Activate);
}

int dkDeactivateRoom(lua_State* L)
{
    return Switch(L, "dkDeactivateRoom", &CActorRoom::Deactivate);
}

int dkActivateRoomInstant(lua_State* L)
{
    CLuaArgs args(L, "dkActivateRoomInstant");
    CActorRoom* room = CheckedRoom(args, 2, "nn");
    if (!room)
        return args.PushNothing();
    // The same props and animation as in dkDeactivateRoomInstant, but with the flag false and a
    // negative time. There is no IsActive test, so a room that is already active goes through all
    // of this again.
    for (int32_t i = 0; i < room->GetInterestCount(InterestDeactivation); ++i)
        room->PlayPropAnimTime(InterestDeactivation, i, kDestruction, false, kInstantActivateTime);
    room->StartGauge(1.0f, kInstantActivateGauge);
    room->Activate();
    return args.PushNothing();
}

int dkDeactivateRoomInstant(lua_State* L)
{
    CLuaArgs args(L, "dkDeactivateRoomInstant");
    CActorRoom* room = CheckedRoom(args, 2, "nn");
    // An inactive room leaves here, so a repeated call does not replay the destruction or add its
    // props to the destroyed ones again.
    if (!room || !room->IsActive())
        return args.PushNothing();
    for (int32_t i = 0; i < room->GetInterestCount(InterestDeactivation); ++i)
    {
        room->PlayPropAnimTime(InterestDeactivation, i, kDestruction, true, kInstantDeactivateTime);
        room->AddDestroyedInterest(i);
    }
    // The gauge starts before the state changes, in the same order as in dkActivateRoomInstant but
    // with the opposite sign.
    room->StartGauge(-1.0f, kInstantDeactivateGauge);
    room->Deactivate();
    return args.PushNothing();
}

int dkSetRoomBusy(lua_State* L)
{
    CLuaArgs args(L, "dkSetRoomBusy", "Bad arguments");
    if (CActorRoom* room = CheckedRoom(args, 3, "nnb"))
        room->SetBusy(args.Truth(3));
    return args.PushNothing();
}

int dkIsRoomBusy(lua_State* L)
{
    CLuaArgs args(L, "dkIsRoomBusy", "Bad arguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    return args.PushBool(room && room->IsBusy());
}

int dkUpdateRoomState(lua_State* L)
{
    CLuaArgs args(L, "dkUpdateRoomState", "Bad arguments");
    // The count may vary here, so the check is made apart and the room is then fetched with RoomAt
    // instead of CheckedRoom.
    args.Check(kUpdateValuesFrom, kUpdateValuesFrom + CActorRoom::kMaxUpdateValues - 1, "nnnnnn");
    CActorRoom* room = RoomAt(args);
    if (!room)
        return args.PushNothing();
    // The integers given after the room id, at most four.
    const int32_t count =
        std::clamp(args.Count() - (kUpdateValuesFrom - 1), 0, int32_t(CActorRoom::kMaxUpdateValues));
    // The clamp above keeps the loop inside this array whatever the argument count. Five arguments
    // give 5 - 2 = 3 values, read from arguments 3 to 5, and the last entry stays 0.
    int32_t values[CActorRoom::kMaxUpdateValues] = {};
    for (int32_t i = 0; i < count; ++i)
        values[i] = args.Int(kUpdateValuesFrom + i);
    room->UpdateState(values, count);
    return args.PushNothing();
}

int dkGetRoomRepData(lua_State* L)
{
    CLuaArgs args(L, "dkGetRoomRepData", "Bad arguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    // Two results are pushed, type first, so the function returns 2 itself instead of passing on
    // what PushInt returns. Without a room the script gets -1 and 0.
    args.PushInt(room ? room->GetReputationType() : -1);
    args.PushInt(room ? room->GetReputation() : 0);
    return 2;
}

int dkGetRoomAngle(lua_State* L)
{
    CLuaArgs args(L, "dkGetRoomAngle", "Bad arguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    return args.PushInt(room ? room->GetAngle() : 0);
}

int dkSetGaugeValue(lua_State* L)
{
    CLuaArgs args(L, "dkSetGaugeValue", "Bad arguments");
    if (CActorRoom* room = CheckedRoom(args, 3, "nnn"))
        room->SetGaugeValue(args.Float(3));
    return args.PushNothing();
}
} // namespace Gnar::LuaBindings
