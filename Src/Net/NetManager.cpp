// Fixed steps out of the scaled frame time.
#include "Src/Net/NetManager.h"

namespace Gnar
{
void CNetManager::Update(float scaledMs)
{
    m_fAccumulatedMs += scaledMs;
    while (m_fAccumulatedMs > kStepMs)
    {
        m_fAccumulatedMs -= kStepMs;
        ++m_iSteps;
        if (m_fnStep)
            m_fnStep(kStepMs);
    }
}

void CNetManager::ResetTurnState()
{
    m_fAccumulatedMs = 0.0f;
    m_iSteps = 0;
}
} // namespace Gnar
