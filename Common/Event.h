// An event that threads wait on: manual-reset or auto-reset, created clear.
#pragma once

#include "Common/Linux/Event.h"

namespace Common
{
class CEvent
{
public:
    CEvent() = default;
    virtual ~CEvent() { Close(); }
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Makes the event, initially clear; true when it was made.
    bool Create(bool manualReset) { return m_event.Create(manualReset); }
    // Each of these is false on an event that was never created.
    bool Set() { return m_event.Set(); }
    bool Reset() { return m_event.Reset(); }
    // Waits without a time limit; an auto-reset event is cleared by the wait it releases.
    bool Wait() { return m_event.Wait(); }
    // Waits at most the time (0: only looks); true when the event was set by then (an
    // auto-reset event is then cleared), false when the time ran out.
    bool WaitFor(uint32_t milliseconds) { return m_event.WaitFor(milliseconds); }
    bool Close() { return m_event.Close(); }

private:
    Linux::CEvent m_event;
};
} // namespace Common
