// The room script functions' shared lookups.
#include "Src/Lua/Bindings/LuaRoomLookup.h"

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/Bindings/LuaArgs.h"

namespace Gnar::LuaBindings
{
// The room id is read from the argument after the dungeon. With dungeonArg 2, as
// dkAttachCharacterToProp passes it, the dungeon is argument 2 and the room argument 3.
CActorRoom* RoomAt(const CLuaArgs& args, int dungeonArg)
{
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(dungeonArg));
    return dungeon ? dungeon->GetRoom(args.Id(dungeonArg + 1)) : nullptr;
}

// The count serves as both minimum and maximum. Functions with optional arguments, such as
// dkRoomPlayPropAnim, call Check and RoomAt themselves.
CActorRoom* CheckedRoom(CLuaArgs& args, int count, const char* kinds)
{
    args.Check(count, count, kinds);
    return RoomAt(args);
}

CActorDungeon* CurrentDungeonOf(const CLuaArgs& args, const CActorCharacter* character)
{
    CActorSession* world = args.World();
    return world && character ? world->GetDungeon(character->GetCurrentDungeon()) : nullptr;
}

CActorDungeon* OwningDungeonOf(const CLuaArgs& args, const CActorCharacter* character)
{
    CActorSession* world = args.World();
    return world && character ? world->GetDungeon(character->GetParentDungeon()) : nullptr;
}

std::vector<uint16_t> RoomIdsOf(const CActorDungeon* dungeon)
{
    std::vector<uint16_t> ids;
    if (!dungeon)
        return ids;
    // Nothing is sorted here: the order is that of the room container. Entries without a room are
    // left out, so at the moment of return each id names a room.
    for (const auto& entry : dungeon->GetRooms())
        if (entry.value)
            ids.push_back(entry.key);
    return ids;
}
} // namespace Gnar::LuaBindings
