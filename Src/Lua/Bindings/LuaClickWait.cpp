// The scenario wait for the player's click.
#include "Src/Lua/Bindings/LuaClickWait.h"

#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/LuaCoroutine.h"

namespace Gnar::LuaBindings
{
// Call this before SuspendForClick, which uses the caller without a null test; on null the binding
// must not go on to suspend, and no wait state has been touched yet.
CDungeonScenario* ClickWaitScenario(const CLuaArgs& args, int8_t dungeon)
{
    const CActorPlayerDungeon* player = args.World() ? args.PlayerDungeonAt(dungeon) : nullptr;
    CDungeonScenario* scenario = player ? player->GetScenario() : nullptr;
    // The missing dungeon is tested first, so a call that fails both tests shows only that
    // message.
    if (!scenario)
        CLuaArgs::Message("No player dungeon to wait in: no wait");
    else if (!args.Caller())
        CLuaArgs::Message("Not called from a script coroutine: no wait");
    return scenario && args.Caller() ? scenario : nullptr;
}

int SuspendForClick(const CLuaArgs& args, CDungeonScenario& scenario, int16_t target, int32_t kind,
                    int32_t cursor)
{
    CLuaCoroutine* caller = args.Caller();
    // Raised by one rather than set to one, so waits already counted on this coroutine stay
    // counted.
    caller->SetWaitCount(caller->GetWaitCount() + 1);
    caller->SetClickWait(true);
    scenario.WaitForClick(caller->GetId(), target, kind, cursor);
    return args.Suspend();
}
} // namespace Gnar::LuaBindings
