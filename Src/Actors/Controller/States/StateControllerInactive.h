// CStateControllerInactive: the player controller's input mode while a script's cut scene holds
// the controls; the player's clicks give no orders.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateControllerInactive : public CState
{
};
} // namespace Gnar
