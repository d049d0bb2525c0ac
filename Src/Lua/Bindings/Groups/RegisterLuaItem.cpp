// RegisterLuaItem: the item group (two names share one function), every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Registers the item functions on the given Lua state, one string and function pair per call
// through a local helper. Every string but one repeats the name of its function, so the string,
// not the C++ name, decides what a script has to write.
void RegisterLuaItem(lua_State* L)
{
    CLuaGroupRegistration group(L);
    group.Function("dkCreateTransportRequest", dkCreateTransportRequest);
    group.Function("dkDestroyTransportRequest", dkDestroyTransportRequest);
    group.Function("dkRegisterItemWorker", dkRegisterItemWorker);
    group.Function("dkUnregisterItemWorker", dkUnregisterItemWorker);
    group.Function("dkGetItemWorker", dkGetItemWorker);
    group.Function("dkWaitRequestResume", dkWaitRequestResume);
    group.Function("dkGetPickUpCell", dkGetPickUpCell);
    // Scripts reach dkGetPickUpCell under this second name as well, so any change to that
    // function's result or arguments affects both script calls. Searching the C++ side for the
    // script name alone does not lead to the code that runs.
    group.Function("dkGetDropOffCell", dkGetPickUpCell);
    group.Function("dkPickUpItem", dkPickUpItem);
    group.Function("dkDropOffItem", dkDropOffItem);
    group.Function("dkSetDropOffCell", dkSetDropOffCell);
    group.Function("dkGetTransportState", dkGetTransportState);
    group.Function("dkSetTransportState", dkSetTransportState);
    group.Function("dkSetTransportLifeTime", dkSetTransportLifeTime);
    group.Function("dkGetTransporterId", dkGetTransporterId);
    group.Function("dkSetRequestAvailability", dkSetRequestAvailability);
    group.Function("dkEquipTransportItem", dkEquipTransportItem);
    group.Function("dkCharacterDeathDrop", dkCharacterDeathDrop);
    group.Function("dkRaidDrop", dkRaidDrop);
}
} // namespace Gnar
