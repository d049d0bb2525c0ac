// CActorController: the player controller, as the window's activation messages reach it: the
// inactive flag and the pending input. Its input modes come with the in-game interface.
#pragma once

namespace Gnar
{
class CActorController
{
public:
    virtual ~CActorController() = default;
    void SetInactive(bool inactive) { m_bInactive = inactive; }
    bool IsInactive() const { return m_bInactive; }
    // Drops the input gathered but not yet turned into orders.
    virtual void DropPendingInput() {}

private:
    bool m_bInactive = false;
};
} // namespace Gnar
