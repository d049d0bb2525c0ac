// CActorController: the player controller of a running game, a state machine of the input
// modes, as the window's activation messages and the game world reach it: the local dungeon,
// the inactive flag, the pending input and the selected units. The input modes themselves come with the
// in-game interface.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Src/Game/StateMachine.h"

namespace Gnar
{
class CActorSession;

class CActorController : public CStateMachine
{
public:
    // The game world that creates the controller and outlives it.
    explicit CActorController(CActorSession& session) : m_rSession(session) {}

    using CStateMachine::Init;
    // Initialises the machine for the dungeon the local player plays, whose octree the world
    // then shows.
    bool Init(int8_t localDungeon);
    int8_t GetLocalDungeon() const { return m_iLocalDungeon; }

    void SetInactive(bool inactive) { m_bInactive = inactive; }
    bool IsInactive() const { return m_bInactive; }
    // Drops the input gathered but not yet turned into orders.
    virtual void DropPendingInput() {}

    // The local player's selected units.
    const Common::TArray<uint16_t>& GetSelectedIds() const { return m_aSelectedIds; }
    void Select(uint16_t id);
    void Deselect(uint16_t id);

private:
    // Adds the local dungeon's octree to the graphics world's shown octrees.
    void ShowLocalDungeon() const;

    CActorSession& m_rSession;
    int8_t m_iLocalDungeon = -1;
    bool m_bInactive = false;
    Common::TArray<uint16_t> m_aSelectedIds;
};
} // namespace Gnar
