// The script functions of a dungeon's population and scenario state; a function not built yet says so once
// and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkGetNbCharacterInZone(lua_State* L)
{
    return LuaStub(L, "dkGetNbCharacterInZone", "0");
}
int dkGetCharactersInZone(lua_State* L)
{
    return LuaStub(L, "dkGetCharactersInZone", "{}");
}
int dkGetDungeonCharacters(lua_State* L)
{
    return LuaStub(L, "dkGetDungeonCharacters", "{}");
}
int dkGetDungeonCharactersWithName(lua_State* L)
{
    return LuaStub(L, "dkGetDungeonCharactersWithName", "{}");
}
int dkHasOnlyFriendsInRange(lua_State* L)
{
    return LuaStub(L, "dkHasOnlyFriendsInRange", "false");
}
int dkCharacterCanChangeDungeon(lua_State* L)
{
    return LuaStub(L, "dkCharacterCanChangeDungeon", "false");
}
int dkStopAgressiveness(lua_State* L)
{
    return LuaStub(L, "dkStopAgressiveness", "");
}
int dkGetClan(lua_State* L)
{
    return LuaStub(L, "dkGetClan", "-1");
}
int dkGetDungeonTeam(lua_State* L)
{
    return LuaStub(L, "dkGetDungeonTeam", "0");
}
int dkGetAvatar(lua_State* L)
{
    return LuaStub(L, "dkGetAvatar", "0");
}
int dkSetDungeonAvatar(lua_State* L)
{
    return LuaStub(L, "dkSetDungeonAvatar", "");
}
int dkAddAvatarDeath(lua_State* L)
{
    return LuaStub(L, "dkAddAvatarDeath", "");
}
int dkGetRaidEnemyCell(lua_State* L)
{
    return LuaStub(L, "dkGetRaidEnemyCell", "0");
}
int dkGetRaidPropCell(lua_State* L)
{
    return LuaStub(L, "dkGetRaidPropCell", "0");
}
int dkAddQuest(lua_State* L)
{
    return LuaStub(L, "dkAddQuest", "");
}
int dkCompleteQuest(lua_State* L)
{
    return LuaStub(L, "dkCompleteQuest", "");
}
int dkSetWinningTeam(lua_State* L)
{
    return LuaStub(L, "dkSetWinningTeam", "");
}
int dkLockGameplayState(lua_State* L)
{
    return LuaStub(L, "dkLockGameplayState", "");
}
int dkWaitForClick(lua_State* L)
{
    return LuaStub(L, "dkWaitForClick", "yield");
}
} // namespace Gnar::LuaBindings
