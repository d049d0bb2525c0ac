// CStateGuiScenarioEnd: the screen shown when a game ends. It has no page of its own yet: at its
// first update it sends the game back to the main menu, so a quit ends play also headless.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateGuiScenarioEnd : public CState
{
};
} // namespace Gnar
