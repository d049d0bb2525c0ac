// CGameLevelServices: what the nodes of the game's levels use of the running game, answered
// from the application object at each use: its graphics world and its game sound.
#pragma once

#include "Src/Level/LevelServices.h"

namespace Gnar
{
class CGame;

class CGameLevelServices : public CLevelServices
{
public:
    explicit CGameLevelServices(const CGame& game) : m_game(game) {}

    Gfx::CWorld* GetWorld() const override;
    CGameSound* GetSound() const override;

private:
    const CGame& m_game;
};
} // namespace Gnar
