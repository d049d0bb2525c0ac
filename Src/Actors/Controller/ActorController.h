// CActorController: the player controller of a running game, a state machine of the input
// modes, as the window's activation messages and the game world reach it: the local dungeon,
// the inactive flag and the pending input. The input modes themselves come with the in-game
// interface.
#pragma once

#include <cstdint>

#include "Src/Game/StateMachine.h"

namespace Gnar
{
class CActorController : public CStateMachine
{
public:
    CActorController() = default;

    using CStateMachine::Init;
    // Initialises the machine for the dungeon the local player plays.
    bool Init(int8_t localDungeon)
    {
        m_iLocalDungeon = localDungeon;
        return CStateMachine::Init();
    }
    int8_t GetLocalDungeon() const { return m_iLocalDungeon; }

    void SetInactive(bool inactive) { m_bInactive = inactive; }
    bool IsInactive() const { return m_bInactive; }
    // Drops the input gathered but not yet turned into orders.
    virtual void DropPendingInput() {}

private:
    int8_t m_iLocalDungeon = -1;
    bool m_bInactive = false;
};
} // namespace Gnar
