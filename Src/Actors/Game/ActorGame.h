// CActorGame: the actor that runs the game side of the program, a state machine of the game
// states. So far it is the bare machine; the player table, profile and game world come with
// the game actor itself.
#pragma once

#include "Src/Game/StateMachine.h"

namespace Gnar
{
class CActorController;

class CActorGame : public CStateMachine
{
public:
    // The player controller of the running game; null while no game runs.
    CActorController* GetController() const { return m_pController; }

private:
    CActorController* m_pController = nullptr;
};
} // namespace Gnar
