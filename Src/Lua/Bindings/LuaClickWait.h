// The wait of a script for the player's click, which the click wait and the trap placement
// share: found on every peer, set in the player dungeon's scenario, answered by the click order.
#pragma once

#include <cstdint>

namespace Gnar
{
class CDungeonScenario;
class CLuaArgs;
} // namespace Gnar

namespace Gnar::LuaBindings
{
// The scenario of the player dungeon in which the calling coroutine may wait; null after a clear
// message when there is no player dungeon or the caller is no registered coroutine.
CDungeonScenario* ClickWaitScenario(const CLuaArgs& args, int8_t dungeon);
// The caller's wait count goes up and its click wait is set; the scenario waits for it with the
// values (a pending wait is released first); the caller yields.
int SuspendForClick(const CLuaArgs& args, CDungeonScenario& scenario, int16_t target, int32_t kind,
                    int32_t cursor);
} // namespace Gnar::LuaBindings
