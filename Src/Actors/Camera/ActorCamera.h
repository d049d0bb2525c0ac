// CActorCamera: the camera actor the game actor owns, a state machine of the camera modes. So far
// it runs whatever camera state it is given; the modes come with the in-game interface.
#pragma once

#include "Src/Game/StateMachine.h"

namespace Gnar
{
class CActorCamera : public CStateMachine
{
};
} // namespace Gnar
