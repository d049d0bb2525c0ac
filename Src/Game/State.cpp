// The default operations of a state: accept, and do nothing.
#include "Src/Game/State.h"

#include <cstdint>

#include "Common/Serialization/Serializer.h"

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

void CState::Serialize(ZorRenderer::Serializer s)
{
    uint64_t record = 0;
    s.SerializeRaw64(&record);
}
} // namespace Gnar
