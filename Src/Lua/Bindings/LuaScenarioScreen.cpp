// The local screen of the scenario functions that address one player.
#include "Src/Lua/Bindings/LuaScenarioScreen.h"

#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Lua/Bindings/LuaArgs.h"

namespace Gnar::LuaBindings
{
namespace
{
// Answers for the script functions whether a call concerns this machine, and finds the local
// objects it then acts on. The HUD and the play screen are reached from the session through its
// host and GUI actor, the quests through the local player's dungeon. Each step may be missing, and
// the result is then null, so callers test it before use.
CActorGui* LocalGui(const CLuaArgs& args)
{
    CActorSession* world = args.World();
    return world ? world->GetHost().GetGuiActor() : nullptr;
}
} // namespace

bool IsAddressedHere(const CLuaArgs& args, int8_t dungeon, bool everyPlayer)
{
    const CActorSession* world = args.World();
    if (!world)
        return false;
    // With local index 2, dungeon 2 passes and 3 does not; -1 passes only when everyPlayer is set.
    return (everyPlayer && dungeon == -1) || dungeon == world->GetLocalDungeonIndex();
}

CScenarioHud* LocalScenarioHud(const CLuaArgs& args)
{
    const CActorGui* gui = LocalGui(args);
    return gui ? gui->GetScenarioHud() : nullptr;
}

CStateGuiPlay* CurrentPlayScreen(const CLuaArgs& args)
{
    const CActorGui* gui = LocalGui(args);
    return gui ? dynamic_cast<CStateGuiPlay*>(gui->GetCurrentState()) : nullptr;
}

CDungeonScenario* LocalScenario(const CLuaArgs& args)
{
    const CActorSession* world = args.World();
    // The cast also gives null when the local index leads to no dungeon.
    const auto* local =
        world ? dynamic_cast<const CActorPlayerDungeon*>(world->GetDungeon(world->GetLocalDungeonIndex()))
              : nullptr;
    return local ? local->GetScenario() : nullptr;
}
} // namespace Gnar::LuaBindings
