// The lookups the room script functions share: the room named by a dungeon and a room id among
// the arguments, the dungeon a unit stands in or belongs to, and the rooms of a dungeon in room id
// order.
#pragma once

#include <cstdint>
#include <vector>

namespace Gnar
{
class CActorCharacter;
class CActorDungeon;
class CActorRoom;
class CLuaArgs;
} // namespace Gnar

namespace Gnar::LuaBindings
{
// The room of the dungeon argument (its message outside the world's dungeons) and the room id
// argument after it, or null.
CActorRoom* RoomAt(const CLuaArgs& args, int dungeonArg = 1);
// The room of the first two arguments once the count and kinds check (RoomAt), or null.
CActorRoom* CheckedRoom(CLuaArgs& args, int count, const char* kinds);
// The dungeon the unit stands in, or null.
CActorDungeon* CurrentDungeonOf(const CLuaArgs& args, const CActorCharacter* character);
// The dungeon the unit belongs to, or null.
CActorDungeon* OwningDungeonOf(const CLuaArgs& args, const CActorCharacter* character);
// The ids of the dungeon's rooms in room id order (none for no dungeon): a script resumed by one
// room may build or remove others, so callers look each room up again.
std::vector<uint16_t> RoomIdsOf(const CActorDungeon* dungeon);
} // namespace Gnar::LuaBindings
