// What the scenario functions that address one player's screen reach on this machine: whether a
// dungeon argument addresses it, its scenario HUD, its play screen and its quests.
#pragma once

#include <cstdint>

namespace Gnar
{
class CDungeonScenario;
class CLuaArgs;
class CScenarioHud;
class CStateGuiPlay;
} // namespace Gnar

namespace Gnar::LuaBindings
{
// Whether the dungeon argument is the local player's, or -1 where every player is allowed.
bool IsAddressedHere(const CLuaArgs& args, int8_t dungeon, bool everyPlayer);
// This machine's scenario HUD, null without one.
CScenarioHud* LocalScenarioHud(const CLuaArgs& args);
// The play screen while it is the GUI actor's current state, else null.
CStateGuiPlay* CurrentPlayScreen(const CLuaArgs& args);
// The local player's dungeon scenario, which holds this machine's quests; null without one.
CDungeonScenario* LocalScenario(const CLuaArgs& args);
} // namespace Gnar::LuaBindings
