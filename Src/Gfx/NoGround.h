// CNoGround: the plain ground of a dungeon file without textures (no walls, one hidden quad
// a chunk when drawn). Every cell of a plain ground is floor (tile 24).
#pragma once

#include "Src/Gfx/Ground.h"

namespace Gnar::Gfx
{
class CNoGround : public CGround
{
public:
    static constexpr uint8_t kFloorTile = 24;

    float GetWallHeight() const override { return 0.0f; }
    // Makes every cell of the grid floor.
    void FillFloor();

protected:
    // A read plain ground makes every cell floor.
    void FinishRead() override;
};
} // namespace Gnar::Gfx
