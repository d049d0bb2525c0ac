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

    // The local player's selected units.
    const Common::TArray<uint16_t>& GetSelectedIds() const { return m_aSelectedIds; }
    void Select(uint16_t id)
    {
        if (m_aSelectedIds.Find(id) < 0)
            m_aSelectedIds.Add(id);
    }
    void Deselect(uint16_t id)
    {
        const int32_t at = m_aSelectedIds.Find(id);
        if (at >= 0)
            m_aSelectedIds.RemoveAt(at);
    }

private:
    int8_t m_iLocalDungeon = -1;
    bool m_bInactive = false;
    Common::TArray<uint16_t> m_aSelectedIds;
};
} // namespace Gnar
