// CStateGuiPlay: the play screen, with the gameplay state the player is in (EGameplayState:
// 4 is construction). Entering and leaving construction shows and hides the construction
// screen; the other panels come with the in-game interface.
#pragma once

#include <cstdint>

#include "Src/Actors/Gui/ConstructionHud.h"
#include "Src/Game/State.h"

namespace Gnar
{
class CActorGame;

class CStateGuiPlay : public CState
{
public:
    static constexpr int32_t kConstruction = 4;

    // The game actor whose world the screens show; null shows none.
    explicit CStateGuiPlay(CActorGame* game = nullptr) : m_pGame(game) {}

    int32_t GetGameplayState() const { return m_iGameplayState; }
    // Changes the gameplay state; crossing into or out of construction enters or leaves the
    // construction screen.
    void SetGameplayState(int32_t state);

private:
    CActorSession* Session() const;

    CActorGame* m_pGame = nullptr; // not owned
    CConstructionHud m_kConstructionHud;
    int32_t m_iGameplayState = 0;
};
} // namespace Gnar
