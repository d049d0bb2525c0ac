// CNoGround: the plain ground of a dungeon file without textures (no walls, one hidden quad
// a chunk when drawn).
#pragma once

#include "Src/Gfx/Ground.h"

namespace Gnar::Gfx
{
class CNoGround : public CGround
{
public:
    float GetWallHeight() const override { return 0.0f; }
};
} // namespace Gnar::Gfx
