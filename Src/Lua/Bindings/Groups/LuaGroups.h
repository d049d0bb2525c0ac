// The registration functions of the script function groups, called in their order at start-up.
#pragma once

#include "lua.h"

namespace Gnar
{
void RegisterLuaSystem(lua_State* L);
void RegisterLuaFx(lua_State* L);
void RegisterLuaDungeon(lua_State* L);
void RegisterLuaCharacter(lua_State* L);
void RegisterLuaRoom(lua_State* L);
void RegisterLuaItem(lua_State* L);
void RegisterLuaNavMap(lua_State* L);
void RegisterLuaCombat(lua_State* L);
void RegisterLuaCamera(lua_State* L);
void RegisterLuaSquad(lua_State* L);
void RegisterLuaScenario(lua_State* L);
void RegisterLuaWorldMap(lua_State* L);
void RegisterLuaConfig(lua_State* L);
void RegisterLuaSound(lua_State* L);
} // namespace Gnar
