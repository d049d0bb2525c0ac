// CStateGuiMenuLoad: the loading screen. It has no page of its own yet: it lets go as soon as
// the game is loaded, and the host's skip sets its flag and the loading speed back to normal.
#pragma once

#include "Src/Game/State.h"

namespace Gnar
{
class CStateGuiMenuLoad : public CState
{
public:
    // True once the screen may close.
    virtual bool CanClose() const { return true; }
    // The host skipped the loading screen's wait.
    void Skip();
    bool IsSkipped() const { return m_bSkipped; }

private:
    bool m_bSkipped = false;
};
} // namespace Gnar
