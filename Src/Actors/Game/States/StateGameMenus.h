// CStateGameMenus: the main-menu state of the game actor, where the lobbies are; a hosted
// session admits joiners again here.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateGameMenus : public CState
{
public:
    void Enter(CState* pPrevious) override;
};
} // namespace Gnar
