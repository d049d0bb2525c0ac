// CStateCameraVisio: the camera mode of the unit viewer, which turns the shown model towards the
// camera (the viewer's FaceCamera); the viewer's own controls come with the menus.
#pragma once

#include "Src/Actors/Camera/States/StateCamera.h"

namespace Gnar
{
class CStateCameraVisio : public CStateCamera
{
};
} // namespace Gnar
