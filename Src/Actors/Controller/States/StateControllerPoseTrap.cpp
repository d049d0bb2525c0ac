// CStateControllerPoseTrap: the orders of the trap placement mode.
#include "Src/Actors/Controller/States/StateControllerPoseTrap.h"

#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Game/StateMachine.h"
#include "Src/Net/NetCommands.h"
#include "Src/Net/NetManager.h"

namespace Gnar
{
// Turns the outcome of the placement mode into a network order: a click when a place is chosen, a
// cancel when the mode is left unanswered. The two paths meet in m_bAnswered, which Leave tests.
void CStateControllerPoseTrap::Leave(CState* pNext)
{
    CState::Leave(pNext);
    if (!m_pDriver || m_bAnswered)
        return;
    CNetCommandCancelWaitForClickData data;
    data.m_uDungeon = m_uPlayerDungeon;
    m_pDriver->AddPendingCommand(new CNetCommandCancelWaitForClick(data));
}

void CStateControllerPoseTrap::Place(uint8_t dungeon, int32_t cell, int32_t angle)
{
    m_iChosenCell = cell;
    m_iChosenAngle = angle;
    // Set before ChangeState below, which leaves this state: Leave would otherwise queue a cancel
    // right behind the click.
    m_bAnswered = true;
    if (m_pDriver)
    {
        CNetCommandSendClickForWaitData data;
        data.m_uDungeon = m_uPlayerDungeon;
        data.m_uClickedDungeon = dungeon;
        data.m_iCellIndex = cell;
        data.m_iExtra = angle;
        m_pDriver->AddPendingCommand(new CNetCommandSendClickForWait(data));
    }
    if (CStateMachine* owner = GetOwner())
        owner->ChangeState(new CStateControllerIdle());
}
} // namespace Gnar
