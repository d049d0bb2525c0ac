// CStateGuiPlay: the play screen. Its panels come with the in-game interface.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateGuiPlay : public CState
{
};
} // namespace Gnar
