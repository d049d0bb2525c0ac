// CStateGuiPlay: the play screen, with the gameplay state the player is in (EGameplayState:
// 4 is construction). Its panels come with the in-game interface.
#pragma once

#include <cstdint>

#include "Src/Game/State.h"

namespace Gnar
{
class CStateGuiPlay : public CState
{
public:
    static constexpr int32_t kConstruction = 4;

    int32_t GetGameplayState() const { return m_iGameplayState; }
    void SetGameplayState(int32_t state) { m_iGameplayState = state; }

private:
    int32_t m_iGameplayState = 0;
};
} // namespace Gnar
