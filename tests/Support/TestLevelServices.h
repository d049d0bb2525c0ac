// Level services a test fills: a graphics world and a game sound it owns, either of which the
// test may take away again while nodes live.
#pragma once

#include <memory>
#include <utility>

#include "Src/Game/GameSound.h"
#include "Src/Gfx/World.h"
#include "Src/Level/LevelServices.h"

namespace TestSupport
{
class CTestLevelServices : public Gnar::CLevelServices
{
public:
    Gnar::Gfx::CWorld* GetWorld() const override { return m_pWorld.get(); }
    Gnar::CGameSound* GetSound() const override { return m_pSound.get(); }

    void SetWorld(std::unique_ptr<Gnar::Gfx::CWorld> world) { m_pWorld = std::move(world); }
    void SetSound(std::unique_ptr<Gnar::CGameSound> sound) { m_pSound = std::move(sound); }

private:
    std::unique_ptr<Gnar::Gfx::CWorld> m_pWorld;
    std::unique_ptr<Gnar::CGameSound> m_pSound;
};
} // namespace TestSupport
