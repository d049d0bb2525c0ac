// Fixed steps out of the scaled frame time, and the pending commands.
#include "Src/Net/NetManager.h"

#include "Src/Net/NetCommandBase.h"

namespace Gnar
{
CNetManager::CNetManager() = default;

CNetManager::~CNetManager() = default;

void CNetManager::Update(float scaledMs)
{
    m_fAccumulatedMs += scaledMs;
    while (m_fAccumulatedMs > kStepMs)
    {
        m_fAccumulatedMs -= kStepMs;
        ++m_iSteps;
        m_kCurrentSums.Clear();
        if (m_fnStep)
            m_fnStep(kStepMs);
    }
}

void CNetManager::ResetTurnState()
{
    m_fAccumulatedMs = 0.0f;
    m_iSteps = 0;
}

void CNetManager::ClearState()
{
    ResetTurnState();
    m_bSyncFailureReported = false;
}

void CNetManager::AddPendingCommand(CNetCommandBase* command)
{
    if (command)
        m_kPending.emplace_back(command);
}
} // namespace Gnar
