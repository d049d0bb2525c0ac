// CStateGamePlay: the game state that runs the game world during play.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateGamePlay : public CState
{
};
} // namespace Gnar
