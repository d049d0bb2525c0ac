// CStateGameMenus: the main-menu state of the game actor.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateGameMenus : public CState
{
};
} // namespace Gnar
