// RegisterLuaFx: the fx and game-information group, every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Offers one group of C++ functions to Lua by pairing a script-visible string with a function in
// each call. The Lua state goes into a local helper, and the calls then run straight down with no
// branch and no status handed back to the caller. In this group each string equals the C++ name
// beside it. A misspelled function stops the build, but a misspelled string still compiles and
// changes the name scripts must use.
void RegisterLuaFx(lua_State* L)
{
    CLuaGroupRegistration group(L);
    group.Function("dkLaunchFx", dkLaunchFx);
    group.Function("dkLaunchCharacterFx", dkLaunchCharacterFx);
    group.Function("dkLaunchTrapFx", dkLaunchTrapFx);
    group.Function("dkLaunchPropFx", dkLaunchPropFx);
    group.Function("dkStopFx", dkStopFx);
    group.Function("dkHideFx", dkHideFx);
    group.Function("dkShowFx", dkShowFx);
    group.Function("dkDetachFx", dkDetachFx);
    group.Function("dkSetFxRadius", dkSetFxRadius);
    group.Function("dkSetFxColor", dkSetFxColor);
    // The fx entries end above this point; the rest of the list is the game-information half.
    group.Function("dkGetCellPos2D", dkGetCellPos2D);
    group.Function("dkGetNbPlayer", dkGetNbPlayer);
    group.Function("dkGetDisplayedDungeonId", dkGetDisplayedDungeonId);
    group.Function("dkIsReplay", dkIsReplay);
    group.Function("dkGetPlayerName", dkGetPlayerName);
    group.Function("dkGetRandomPermutation", dkGetRandomPermutation);
    group.Function("dkRegisterNotice", dkRegisterNotice);
    group.Function("dkUnregisterNotice", dkUnregisterNotice);
    group.Function("dkDeliverNotice", dkDeliverNotice);
    group.Function("dkWaitForNotice", dkWaitForNotice);
    group.Function("dkGetElapsedTime", dkGetElapsedTime);
    group.Function("dkCreateTeam", dkCreateTeam);
    group.Function("dkIsCampaign", dkIsCampaign);
    group.Function("dkGetBADiff", dkGetBADiff);
    group.Function("dkGetGADiff", dkGetGADiff);
}
} // namespace Gnar
