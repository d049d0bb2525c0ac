// CStateGuiMenuIntro: the first screen state of the GUI actor.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateGuiMenuIntro : public CState
{
};
} // namespace Gnar
