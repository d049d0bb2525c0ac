// CStateCamera: the base of the camera modes: it reaches the camera actor that runs it. The
// plain state does nothing (the camera's mode while a game loads).
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CActorCamera;

class CStateCamera : public CState
{
public:
    // The camera actor that runs the state; null until it is pushed on one.
    CActorCamera* Camera() const;
};
} // namespace Gnar
