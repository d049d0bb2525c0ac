// The sound entry points of the main loop.
#include "Src/Game/GameSound.h"

namespace Gnar
{
bool CGameSound::Init(const CConfig&)
{
    m_bStarted = true;
    return true;
}

void CGameSound::Update(float rawMs)
{
    m_fLastUpdateMs = rawMs;
    m_dTotalUpdateMs += rawMs;
}

void CGameSound::Shutdown()
{
    m_bStarted = false;
}
} // namespace Gnar
