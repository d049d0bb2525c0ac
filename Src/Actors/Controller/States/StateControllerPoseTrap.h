// CStateControllerPoseTrap: the player controller's input mode in which the local player places
// a trap a script waits for. Choosing the place answers the script's wait with the cell and the
// angle as a click order; leaving the mode without an answer cancels the wait. After an answer
// nothing is cancelled: the answered script may already wait again in the same turn.
// The preview that follows the cursor and its overlay come with the in-game interface.
#pragma once

#include <cstdint>

#include "Src/Game/State.h"

namespace Gnar
{
class CDataSheet_Trap;
class CNetManager;

class CStateControllerPoseTrap : public CState
{
public:
    // The orders go out through the driver (none: nothing is sent) for the player's dungeon.
    CStateControllerPoseTrap(CNetManager* driver, uint8_t playerDungeon)
        : m_pDriver(driver), m_uPlayerDungeon(playerDungeon)
    {
    }

    // The trap recipe the script asked for and the trap sheet it makes.
    void Setup(int32_t recipeId, const CDataSheet_Trap* sheet)
    {
        m_iRecipeId = recipeId;
        m_pSheet = sheet;
    }
    // Cancels the script's wait (command 29) unless the mode answered it.
    void Leave(CState* pNext) override;

    // A new wait took this one's place on every peer: leaving cancels nothing.
    void Supersede() { m_bAnswered = true; }
    // The player chose the cell of a dungeon and the angle: the answer goes out as the click
    // order (command 30), and the controller goes back to its idle mode, which leaves this one.
    void Place(uint8_t dungeon, int32_t cell, int32_t angle);

    int32_t GetRecipeId() const { return m_iRecipeId; }
    const CDataSheet_Trap* GetSheet() const { return m_pSheet; }
    int32_t GetChosenCell() const { return m_iChosenCell; }
    int32_t GetChosenAngle() const { return m_iChosenAngle; }

private:
    CNetManager* m_pDriver; // not owned
    uint8_t m_uPlayerDungeon;
    int32_t m_iRecipeId = 0;
    const CDataSheet_Trap* m_pSheet = nullptr;
    int32_t m_iChosenCell = 0;
    int32_t m_iChosenAngle = 0;
    bool m_bAnswered = false;
};
} // namespace Gnar
