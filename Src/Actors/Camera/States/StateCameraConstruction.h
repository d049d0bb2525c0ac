// CStateCameraConstruction: the camera of the management panel, lifted above the dungeon; its
// lift and way back come with the management panel.
#pragma once

#include "Src/Actors/Camera/States/StateCamera.h"

namespace Gnar
{
class CStateCameraConstruction : public CStateCamera
{
};
} // namespace Gnar
