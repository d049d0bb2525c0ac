// CStateControllerReplay: the player controller's input mode while a replay plays back.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateControllerReplay : public CState
{
};
} // namespace Gnar
