// The default operations of a state: accept, and do nothing.
#include "Src/Game/State.h"

namespace Gnar
{
CState::~CState() = default;

bool CState::Init()
{
    return true;
}

void CState::Shutdown() {}

void CState::Enter(CState* /*pPrevious*/) {}

void CState::Leave(CState* /*pNext*/) {}

void CState::Step(float /*fStepMs*/) {}

int CState::Update(const float* /*pFrameMs*/)
{
    return 0;
}
} // namespace Gnar
