// The script functions of characters: spawning, removal, owners and identity; a function not built yet says
// so once and answers its default.
#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr int32_t kNoSpawn = -1;
// The longest sheet name a spawn reads, its suffix included.
constexpr size_t kSheetNameSize = 255;
constexpr const char* kCharacterSuffix = ".character";

// The sheet of a spawn: the name given, with ".character" unless it holds it already.
std::string SheetName(const char* name)
{
    std::string sheet = name ? name : "";
    if (sheet.find(kCharacterSuffix) == std::string::npos)
        sheet += kCharacterSuffix;
    if (sheet.size() > kSheetNameSize)
        sheet.resize(kSheetNameSize);
    return sheet;
}

// (sheet, parent dungeon, current dungeon, cell, optional level, optional action): the new
// unit's id, -1 when none was made. The action starts with the id, cancelling the current one.
int Spawn(lua_State* L, const char* name, bool withWeapon)
{
    CLuaArgs args(L, name);
    if (!args.Check(4, 6, "snnnns") && (!args.CountIn(4, 6) || !args.IsText(1)))
        return args.PushInt(kNoSpawn);
    CActorSession* world = args.World();
    if (!world)
        return args.PushInt(kNoSpawn);
    const std::string sheet = SheetName(args.Text(1, ""));
    const int8_t parent = args.Dungeon(2);
    const int8_t current = args.Dungeon(3);
    const int32_t level = args.IsPresent(5) ? args.Int(5) : 0;
    CActorCharacter* character =
        world->SpawnCharacter(parent, args.Int(4), sheet.c_str(), current, level, withWeapon ? 1 : 0);
    if (!character)
        return args.PushInt(kNoSpawn);
    if (args.Count() == 6)
    {
        TLuaParams<int32_t> params(character->GetId());
        character->AddThread(args.Text(6, ""), params, true);
    }
    return args.PushInt(character->GetId());
}
} // namespace

int dkSpawn(lua_State* L)
{
    return Spawn(L, "dkSpawn", true);
}
int dkSpawnNoWeapon(lua_State* L)
{
    return Spawn(L, "dkSpawnNoWeapon", false);
}
int dkSpawnRandomUnit(lua_State* L)
{
    return LuaStub(L, "dkSpawnRandomUnit", "-1");
}
int dkDestroy(lua_State* L)
{
    return LuaStub(L, "dkDestroy", "");
}
int dkInstantDeath(lua_State* L)
{
    return LuaStub(L, "dkInstantDeath", "");
}
int dkChangeAllegiance(lua_State* L)
{
    return LuaStub(L, "dkChangeAllegiance", "");
}
int dkChangeDungeon(lua_State* L)
{
    return LuaStub(L, "dkChangeDungeon", "");
}
int dkSetCharacterVisible(lua_State* L)
{
    return LuaStub(L, "dkSetCharacterVisible", "");
}
int dkIsValidCharacter(lua_State* L)
{
    return LuaStub(L, "dkIsValidCharacter", "0");
}
int dkGetCharacterType(lua_State* L)
{
    return LuaStub(L, "dkGetCharacterType", "0");
}
int dkGetCharacterFaction(lua_State* L)
{
    return LuaStub(L, "dkGetCharacterFaction", "0");
}
int dkGetCharacterJobType(lua_State* L)
{
    return LuaStub(L, "dkGetCharacterJobType", "1");
}
int dkGetCharacterAttractions(lua_State* L)
{
    return LuaStub(L, "dkGetCharacterAttractions", "1,1");
}
int dkGetCharacterName(lua_State* L)
{
    return LuaStub(L, "dkGetCharacterName", "");
}
int dkGetCharacterSheetName(lua_State* L)
{
    return LuaStub(L, "dkGetCharacterSheetName", "");
}
int dkGetCurrentDungeon(lua_State* L)
{
    return LuaStub(L, "dkGetCurrentDungeon", "0");
}
int dkGetParentDungeon(lua_State* L)
{
    CLuaArgs args(L, "dkGetParentDungeon", "Bad arguments");
    args.Check(1, 1, "n");
    const CActorCharacter* character = args.Character(1);
    return args.PushInt(character ? character->GetParentDungeon() : 0);
}
int dkGetTeam(lua_State* L)
{
    return LuaStub(L, "dkGetTeam", "0");
}
int dkChangeTeam(lua_State* L)
{
    return LuaStub(L, "dkChangeTeam", "");
}
int dkIsAuthorisedMonsterDen(lua_State* L)
{
    return LuaStub(L, "dkIsAuthorisedMonsterDen", "false");
}
} // namespace Gnar::LuaBindings
