// The script functions of characters: spawning, removal, owners and identity; a function not built yet says
// so once and answers its default.
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkSpawn(lua_State* L)
{
    return LuaStub(L, "dkSpawn", "-1");
}
int dkSpawnNoWeapon(lua_State* L)
{
    return LuaStub(L, "dkSpawnNoWeapon", "-1");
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
