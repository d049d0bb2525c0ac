// CStateControllerIdle: the player controller's idle input mode, current while the player plays.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateControllerIdle : public CState
{
};
} // namespace Gnar
