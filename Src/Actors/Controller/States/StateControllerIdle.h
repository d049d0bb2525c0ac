// CStateControllerIdle: the player controller's idle input mode, current while the player plays,
// and the test for it.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateControllerIdle : public CState
{
};

// Whether the controller state is the idle input mode (null is not).
inline bool IsControllerIdle(const CState* state)
{
    return dynamic_cast<const CStateControllerIdle*>(state) != nullptr;
}
} // namespace Gnar
