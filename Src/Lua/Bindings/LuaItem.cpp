// The script functions of items carried through transport orders, and loot; a function not built yet says so
// once and answers its default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkCreateTransportRequest(lua_State* L)
{
    return LuaStub(L, "dkCreateTransportRequest", "");
}
int dkDestroyTransportRequest(lua_State* L)
{
    return LuaStub(L, "dkDestroyTransportRequest", "");
}
int dkRegisterItemWorker(lua_State* L)
{
    return LuaStub(L, "dkRegisterItemWorker", "false");
}
int dkUnregisterItemWorker(lua_State* L)
{
    return LuaStub(L, "dkUnregisterItemWorker", "");
}
int dkGetItemWorker(lua_State* L)
{
    return LuaStub(L, "dkGetItemWorker", "0");
}
int dkWaitRequestResume(lua_State* L)
{
    return LuaStub(L, "dkWaitRequestResume", "yield");
}
int dkGetPickUpCell(lua_State* L)
{
    return LuaStub(L, "dkGetPickUpCell", "");
}
int dkPickUpItem(lua_State* L)
{
    return LuaStub(L, "dkPickUpItem", "0");
}
int dkDropOffItem(lua_State* L)
{
    return LuaStub(L, "dkDropOffItem", "0");
}
int dkSetDropOffCell(lua_State* L)
{
    return LuaStub(L, "dkSetDropOffCell", "");
}
int dkGetTransportState(lua_State* L)
{
    return LuaStub(L, "dkGetTransportState", "-1");
}
int dkSetTransportState(lua_State* L)
{
    return LuaStub(L, "dkSetTransportState", "");
}
int dkSetTransportLifeTime(lua_State* L)
{
    return LuaStub(L, "dkSetTransportLifeTime", "");
}
int dkGetTransporterId(lua_State* L)
{
    return LuaStub(L, "dkGetTransporterId", "0");
}
int dkSetRequestAvailability(lua_State* L)
{
    return LuaStub(L, "dkSetRequestAvailability", "");
}
int dkEquipTransportItem(lua_State* L)
{
    return LuaStub(L, "dkEquipTransportItem", "0");
}
int dkCharacterDeathDrop(lua_State* L)
{
    return LuaStub(L, "dkCharacterDeathDrop", "");
}
int dkRaidDrop(lua_State* L)
{
    return LuaStub(L, "dkRaidDrop", "");
}
} // namespace Gnar::LuaBindings
