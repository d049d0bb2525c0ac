// The script functions of items carried through transport orders, and loot; a function not built yet says so
// once and answers its default.
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/RandomDrop.h"
#include "Src/Lua/Bindings/LuaArgs.h"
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
// (character): the loot of the dead unit, its values as separate results; none for an id that
// is no unit.
int dkCharacterDeathDrop(lua_State* L)
{
    CLuaArgs args(L, "dkCharacterDeathDrop");
    args.Check(1, 1, "n");
    CActorSession* world = args.World();
    const CActorCharacter* character = args.Character(1);
    if (!world || !character)
        return args.PushNothing();
    CLuaParamsInts pack = DropItem(world->GetDropTable(), *character, world->GetRandom());
    if (pack.GetNumParams() == 0)
        return args.PushNothing();
    pack.Push(L);
    return pack.GetNumParams();
}
int dkRaidDrop(lua_State* L)
{
    return LuaStub(L, "dkRaidDrop", "");
}
} // namespace Gnar::LuaBindings
