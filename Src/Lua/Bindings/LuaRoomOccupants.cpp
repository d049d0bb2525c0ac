// The script functions of rooms' occupants: the one worker, the users, hero users and prisoners
// by place, the room's messages about them, the units' target room, and the names of the skill
// scripts a room's worker, users and hero users run. They run in the lockstep step and act
// alike on every peer.
#include <cstdio>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaRoomLookup.h"

namespace Gnar::LuaBindings
{
namespace
{
using STarget = CActorCharacter::STarget;

// One kind of places of a room: users, hero users or prisoners.
struct SPlaces
{
    // The number of places taken. It is no bound for walking the places, since a unit may sit in a
    // later place while earlier ones are free.
    uint16_t (CActorRoom::*m_count)() const;
    // The number of places there are; valid places run from 0 to one less.
    uint16_t (CActorRoom::*m_capacity)() const;
    // Takes a place and gives the id of the unit in it. Callers keep the place within the
    // capacity.
    uint16_t (CActorRoom::*m_at)(int32_t) const;
    // Takes a unit id and gives the place it was put in.
    int32_t (CActorRoom::*m_add)(uint16_t);
    bool (CActorRoom::*m_remove)(uint16_t);
};
// These tables let one set of helpers serve all three kinds of places. The initialisers follow the
// field order of SPlaces. Count and capacity have the same type, so swapping them would still
// compile.
constexpr SPlaces kUsers{&CActorRoom::GetUserCount, &CActorRoom::GetUserCapacity, &CActorRoom::GetUser,
                         &CActorRoom::AddUser, &CActorRoom::RemoveUser};
constexpr SPlaces kHeroUsers{&CActorRoom::GetHeroUserCount, &CActorRoom::GetHeroUserCapacity,
                             &CActorRoom::GetHeroUser, &CActorRoom::AddHeroUser, &CActorRoom::RemoveHeroUser};
constexpr SPlaces kPrisoners{&CActorRoom::GetPrisonerCount, &CActorRoom::GetPrisonerCapacity,
                             &CActorRoom::GetPrisoner, &CActorRoom::AddPrisoner, &CActorRoom::RemovePrisoner};

// The unit's target: the room, or none.
void SetTargetRoom(CActorCharacter* character, const CActorRoom* room)
{
    // A missing unit is accepted, so callers can pass a lookup's result directly. A null room
    // clears the target.
    if (character)
        character->SetCombatTarget(room ? STarget{STarget::Room, room->GetId()} : STarget{});
}

// The place of the id among the places, -1 when none holds it.
int32_t PlaceOf(const CActorRoom& room, const SPlaces& places, uint16_t id)
{
    // The scan runs to the capacity and not to the count: dkRegisterRoomUserId can put a lone unit
    // in place 3, where a scan bounded by a count of 1 would miss it.
    const int32_t capacity = (room.*places.m_capacity)();
    // An id of 0 ends the loop before the first place, so a missing unit is never reported as
    // holding one.
    for (int32_t slot = 0; slot < capacity && id != 0; ++slot)
        if ((room.*places.m_at)(slot) == id)
            return slot;
    return -1;
}

// The first room, in room id order, of the dungeon that holds the unit among those places; null
// when none does.
CActorRoom* RoomHolding(const CActorDungeon* dungeon, const SPlaces& places, uint16_t id)
{
    // A null dungeon gives an empty list, so the loop body never touches it. The rooms are used
    // untested because the ids were just collected and the loop only reads, so no room can vanish
    // in between.
    for (const uint16_t roomId : RoomIdsOf(dungeon))
    {
        CActorRoom* room = dungeon->GetRoom(roomId);
        if (PlaceOf(*room, places, id) >= 0)
            return room;
    }
    return nullptr;
}

// Registration into the first free place of the room of arguments 1, 2 of the unit of
// argument 3: the place, -1 when full, unknown the default.
int Register(lua_State* L, const char* name, const SPlaces& places, int32_t unknown, bool target)
{
    // Shared by users, hero users and prisoners. The answer for an unknown room is the caller's
    // choice: -1 for users and hero users, 0 for prisoners.
    CLuaArgs args(L, name, "Bad arguments");
    CActorRoom* room = CheckedRoom(args, 3, "nnn");
    if (!room)
        return args.PushInt(unknown);
    // The place is taken by the unit's id alone. The unit itself is looked up afterwards, and just
    // for the kinds that set a target.
    const int32_t slot = (room->*places.m_add)(args.Id(3));
    // Prisoners pass false, so their registration leaves their target alone.
    if (target)
        SetTargetRoom(args.Character(3), room);
    return args.PushInt(slot);
}

int Count(lua_State* L, const char* name, const SPlaces& places)
{
    CLuaArgs args(L, name, "BadArguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    // An unknown room and a room with nobody in these places both answer 0.
    return args.PushInt(room ? (room->*places.m_count)() : 0);
}

// The unit in place argument 3; "Index out of range" and 0 past the places.
int At(lua_State* L, const char* name, const SPlaces& places)
{
    CLuaArgs args(L, name, "BadArguments");
    const CActorRoom* room = CheckedRoom(args, 3, "nnn");
    if (!room)
        return args.PushInt(0);
    const int32_t slot = args.Int(3);
    // The bound is the capacity, so with 4 places 0 to 3 pass and 4 gives the message. The test
    // comes before the read because the place is a script's number. An unknown room has already
    // answered 0 above without this message.
    if (slot < 0 || slot >= (room->*places.m_capacity)())
    {
        CLuaArgs::Message("Index out of range");
        return args.PushInt(0);
    }
    return args.PushInt((room->*places.m_at)(slot));
}

int PlaceOfUnit(lua_State* L, const char* name, const SPlaces& places, int32_t unknown)
{
    CLuaArgs args(L, name, "BadArguments");
    const CActorRoom* room = CheckedRoom(args, 3, "nnn");
    // Two different misses can come out here: a unit without a place in a known room gives -1,
    // while an unknown room gives the caller's default, which is 0 for hero users and prisoners.
    return args.PushInt(room ? PlaceOf(*room, places, args.Id(3)) : unknown);
}

int Table(lua_State* L, const char* name, const SPlaces& places)
{
    CLuaArgs args(L, name, "BadArguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    if (!room)
        return args.PushEmptyTable();
    // The table has one entry for each place, free ones included, so its length is the capacity
    // and an entry's position tells the place. The ids are widened because the table is pushed
    // from 32-bit integers.
    std::vector<int32_t> ids;
    for (int32_t slot = 0; slot < (room->*places.m_capacity)(); ++slot)
        ids.push_back((room->*places.m_at)(slot));
    return args.PushIntTable(ids.data(), int(ids.size()));
}

// The room name followed by the kind of skill; nothing for an unknown room.
int SkillName(lua_State* L, const char* name, const char* suffix)
{
    CLuaArgs args(L, name, "Bad arguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    if (!room)
        return args.PushNothing();
    // The longest suffix, HeroUse, has 7 letters, which with the closing zero makes the 8 extra
    // bytes. A longer suffix needs a larger buffer, or snprintf cuts the name short. A room named
    // Forge would give ForgeHeroUse.
    char text[CActorRoom::kNameSize + 8];
    std::snprintf(text, sizeof(text), "%s%s", room->GetScriptName(), suffix);
    return args.PushText(text);
}

// The room flag of arguments 1, 2.
int Flag(lua_State* L, const char* name, bool (*read)(const CActorRoom&))
{
    CLuaArgs args(L, name, "Bad arguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    // The reader is called with a known room only; an unknown one answers false. As a plain
    // function pointer it accepts lambdas without captures.
    return args.PushBool(room && read(*room));
}
} // namespace

// Argument 1 is the unit, not a dungeon: the room id of argument 2 is looked up in the dungeon
// where the unit stands now.
int dkRegisterRoomWorker(lua_State* L)
{
    CLuaArgs args(L, "dkRegisterRoomWorker", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorCharacter* worker = args.Character(1);
    const CActorDungeon* dungeon = CurrentDungeonOf(args, worker);
    CActorRoom* room = dungeon ? dungeon->GetRoom(args.Id(2)) : nullptr;
    // A room found implies a unit, since no unit means no dungeon, so the id can be read untested.
    // When the room refuses the worker, the unit's target stays as it was.
    if (!room || !room->RegisterWorker(worker->GetId()))
        return args.PushBool(false);
    SetTargetRoom(worker, room);
    return args.PushBool(true);
}

// Takes the unit out of all the rooms of its current dungeon that name it as worker, not just the
// first. Units of another kind than Worker are ignored.
int dkUnregisterRoomWorker(lua_State* L)
{
    CLuaArgs args(L, "dkUnregisterRoomWorker", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorCharacter* worker = args.Character(1);
    if (!worker || worker->GetKind() != ECharacterType::Worker)
        return args.PushNothing();
    // Taken before the loop, so the unit is not read again after a room's script has run.
    const uint16_t id = worker->GetId();
    const CActorDungeon* dungeon = CurrentDungeonOf(args, worker);
    for (const uint16_t roomId : RoomIdsOf(dungeon))
    {
        // The room's script may have changed the dungeon's rooms.
        CActorRoom* room = dungeon->GetRoom(roomId);
        if (room && room->GetWorker() == id)
            room->UnregisterWorker();
    }
    return args.PushNothing();
}

int dkGetRoomWorker(lua_State* L)
{
    CLuaArgs args(L, "dkGetRoomWorker", "Bad arguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    return args.PushInt(room ? room->GetWorker() : 0);
}

// Takes no on or off argument: what it does is clear the room's wish for a worker.
int dkSetRoomWorking(lua_State* L)
{
    CLuaArgs args(L, "dkSetRoomWorking", "Bad arguments");
    if (CActorRoom* room = CheckedRoom(args, 2, "nn"))
        room->SetWorkerWanted(false);
    return args.PushNothing();
}

// Both conditions must hold, so a room that needs a worker still answers false while its
// interaction is disabled.
int dkIsWorkerRequired(lua_State* L)
{
    return Flag(L, "dkIsWorkerRequired",
                [](const CActorRoom& room)
                { return room.IsWorkerRequired() && room.IsInteractionEnabled(); });
}

int dkIsWorkerUser(lua_State* L)
{
    return Flag(L, "dkIsWorkerUser", [](const CActorRoom& room) { return room.IsWorkerUser(); });
}

// Finds the room by asking the rooms for their worker, not the unit for its room. Without a match
// the answer is 0.
int dkGetWorkerRoomRegistered(lua_State* L)
{
    CLuaArgs args(L, "dkGetWorkerRoomRegistered", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorCharacter* worker = args.Character(1);
    const CActorDungeon* dungeon = CurrentDungeonOf(args, worker);
    int32_t last = 0;
    if (!dungeon)
        return args.PushInt(last);
    // The loop does not stop at a match, so the last room in id order wins: a worker named by
    // rooms 3 and 7 gives 7. The rooms are used untested since nothing here changes them after the
    // ids were collected.
    for (const uint16_t roomId : RoomIdsOf(dungeon))
        if (dungeon->GetRoom(roomId)->GetWorker() == worker->GetId())
            last = roomId;
    return args.PushInt(last);
}

int dkRegisterRoomUser(lua_State* L)
{
    return Register(L, "dkRegisterRoomUser", kUsers, -1, true);
}

// Like dkRegisterRoomUser, but the script names the place in argument 4 instead of getting the
// first free one. An unknown room answers 0 here, not -1.
int dkRegisterRoomUserId(lua_State* L)
{
    CLuaArgs args(L, "dkRegisterRoomUserId", "Bad arguments");
    CActorRoom* room = CheckedRoom(args, 4, "nnnn");
    if (!room)
        return args.PushInt(0);
    const int32_t slot = room->AddUserAt(args.Int(4), args.Id(3));
    SetTargetRoom(args.Character(3), room);
    return args.PushInt(slot);
}

// Frees the unit's place, tells the room's script and then clears the unit's target. The search
// covers the dungeon the unit belongs to, not the one it stands in, and ends at the first room
// that holds it. Avatars are left out.
int dkUnregisterRoomUser(lua_State* L)
{
    CLuaArgs args(L, "dkUnregisterRoomUser", "Bad arguments");
    args.Check(1, 1, "n");
    CActorCharacter* user = args.Character(1);
    if (!user || user->GetKind() == ECharacterType::Avatar)
        return args.PushNothing();
    // Kept as a value because the unit may be gone once the room's script has run.
    const uint16_t id = user->GetId();
    CActorRoom* room = RoomHolding(OwningDungeonOf(args, user), kUsers, id);
    if (!room)
        return args.PushNothing();
    // The place is freed before the script is resumed, so the script already sees the room without
    // this user.
    room->RemoveUser(id);
    const int32_t values[] = {id};
    // The last argument is the number of values handed to the script and has to match the array.
    room->ResumeRoom(RoomActionUnregisterUser, values, 1);
    // The room's script may have let the unit go meanwhile.
    SetTargetRoom(args.Character(1), nullptr);
    return args.PushNothing();
}

int dkGetRoomUserCount(lua_State* L)
{
    return Count(L, "dkGetRoomUserCount", kUsers);
}

int dkGetRoomUser(lua_State* L)
{
    return At(L, "dkGetRoomUser", kUsers);
}

int dkGetRoomUserId(lua_State* L)
{
    return PlaceOfUnit(L, "dkGetRoomUserId", kUsers, -1);
}

int dkRoomHasUserSpace(lua_State* L)
{
    CLuaArgs args(L, "dkRoomHasUserSpace", "BadArguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    // The room decides this itself, while dkRoomHasPrisonerSpace compares the count with the
    // capacity.
    return args.PushBool(room && room->HasUserSpace());
}

int dkRoomGetUsers(lua_State* L)
{
    return Table(L, "dkRoomGetUsers", kUsers);
}

int dkRoomGetMaxUsers(lua_State* L)
{
    CLuaArgs args(L, "dkRoomGetMaxUsers", "BadArguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    return args.PushInt(room ? room->GetUserCapacity() : 0);
}

int dkRegisterRoomHeroUser(lua_State* L)
{
    return Register(L, "dkRegisterRoomHeroUser", kHeroUsers, -1, true);
}

// Searches the dungeon the hero stands in, where dkUnregisterRoomUser uses the dungeon the unit
// belongs to. The room's script is not resumed with an unregister action here.
int dkUnregisterRoomHeroUser(lua_State* L)
{
    CLuaArgs args(L, "dkUnregisterRoomHeroUser", "Bad arguments");
    args.Check(1, 1, "n");
    CActorCharacter* hero = args.Character(1);
    // The hero is tested first because its id is read to call the search.
    CActorRoom* room = hero ? RoomHolding(CurrentDungeonOf(args, hero), kHeroUsers, hero->GetId()) : nullptr;
    if (!room)
        return args.PushNothing();
    room->RemoveHeroUser(hero->GetId());
    SetTargetRoom(hero, nullptr);
    return args.PushNothing();
}

int dkGetRoomHeroUser(lua_State* L)
{
    return At(L, "dkGetRoomHeroUser", kHeroUsers);
}

int dkGetRoomHeroUserId(lua_State* L)
{
    return PlaceOfUnit(L, "dkGetRoomHeroUserId", kHeroUsers, 0);
}

int dkRegisterRoomPrisoner(lua_State* L)
{
    return Register(L, "dkRegisterRoomPrisoner", kPrisoners, 0, false);
}

// Frees the prisoner's place in the first room of its current dungeon that holds it. The target is
// not touched, in keeping with the registration, which sets none.
int dkUnregisterRoomPrisoner(lua_State* L)
{
    CLuaArgs args(L, "dkUnregisterRoomPrisoner", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorCharacter* prisoner = args.Character(1);
    if (!prisoner)
    {
        CLuaArgs::Message("dkUnregisterRoomPrisoner: No character retrieved, pointer is NULL");
        return args.PushNothing();
    }
    if (CActorRoom* room = RoomHolding(CurrentDungeonOf(args, prisoner), kPrisoners, prisoner->GetId()))
        room->RemovePrisoner(prisoner->GetId());
    return args.PushNothing();
}

int dkGetRoomPrisonerCount(lua_State* L)
{
    return Count(L, "dkGetRoomPrisonerCount", kPrisoners);
}

int dkGetRoomPrisoner(lua_State* L)
{
    return At(L, "dkGetRoomPrisoner", kPrisoners);
}

int dkGetRoomPrisonerId(lua_State* L)
{
    return PlaceOfUnit(L, "dkGetRoomPrisonerId", kPrisoners, 0);
}

int dkRoomHasPrisonerSpace(lua_State* L)
{
    CLuaArgs args(L, "dkRoomHasPrisonerSpace", "BadArguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    // A room with 4 places and 3 prisoners has space, one with 4 does not. An unknown room answers
    // false.
    return args.PushBool(room && room->GetPrisonerCount() < room->GetPrisonerCapacity());
}

int dkRoomGetPrisoners(lua_State* L)
{
    return Table(L, "dkRoomGetPrisoners", kPrisoners);
}

int dkRoomPrisonerStart(lua_State* L)
{
    CLuaArgs args(L, "dkRoomPrisonerStart", "BadArguments");
    if (CActorRoom* room = CheckedRoom(args, 3, "nnn"))
        room->StartPrisoner(args.Int(3));
    return args.PushNothing();
}

int dkGetRoomSkillWork(lua_State* L)
{
    return SkillName(L, "dkGetRoomSkillWork", "Work");
}

int dkGetRoomSkillUse(lua_State* L)
{
    return SkillName(L, "dkGetRoomSkillUse", "Use");
}

int dkGetRoomSkillHeroUse(lua_State* L)
{
    return SkillName(L, "dkGetRoomSkillHeroUse", "HeroUse");
}

int dkSetInteractionEnable(lua_State* L)
{
    CLuaArgs args(L, "dkSetInteractionEnable", "Bad arguments");
    if (CActorRoom* room = CheckedRoom(args, 3, "nnb"))
        room->SetInteractionEnabled(args.Truth(3));
    return args.PushNothing();
}

// A room id that the unit's current dungeon does not have clears the target instead of leaving the
// old one. An unknown unit changes nothing.
int dkSetTargetRoom(lua_State* L)
{
    CLuaArgs args(L, "dkSetTargetRoom", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorCharacter* character = args.Character(1);
    const CActorDungeon* dungeon = CurrentDungeonOf(args, character);
    SetTargetRoom(character, dungeon ? dungeon->GetRoom(args.Id(2)) : nullptr);
    return args.PushNothing();
}
} // namespace Gnar::LuaBindings
