/*
 * Builds a waitable event from a flag, a mutex and a condition variable. Create must come first;
 * Set raises the flag and wakes waiters, and a wait that finds it raised returns true, lowering it
 * again in auto-reset mode. Close wakes the waiters too, and they then return false.
 */
#include "Common/Linux/Event.h"

#include <chrono>

namespace Common::Linux
{
bool CEvent::Create(bool manualReset)
{
    std::lock_guard lock(m_mutex);
    m_created = true;
    m_manualReset = manualReset;
    m_signalled = false;
    return true;
}

bool CEvent::Set()
{
    std::lock_guard lock(m_mutex);
    if (!m_created)
        return false;
    m_signalled = true;
    // A manual-reset event stays set, so all waiters may pass; an auto-reset one lets a single
    // waiter through, so waking one is enough.
    if (m_manualReset)
        m_condition.notify_all();
    else
        m_condition.notify_one();
    return true;
}

bool CEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    if (!m_created)
        return false;
    m_signalled = false;
    return true;
}

bool CEvent::Wait()
{
    std::unique_lock lock(m_mutex);
    if (!m_created)
        return false;
    // The predicate filters out spurious wake-ups and also ends the wait on Close.
    m_condition.wait(lock, [this] { return m_signalled || !m_created; });
    if (!m_created)
        return false;
    if (!m_manualReset)
        m_signalled = false;
    return true;
}

bool CEvent::WaitFor(uint32_t milliseconds)
{
    std::unique_lock lock(m_mutex);
    if (!m_created)
        return false;
    // No time at all only looks, without asking the kernel to wait.
    if (milliseconds > 0)
        m_condition.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return m_signalled || !m_created; });
    if (!m_created || !m_signalled)
        return false;
    if (!m_manualReset)
        m_signalled = false;
    return true;
}

bool CEvent::Close()
{
    std::lock_guard lock(m_mutex);
    if (!m_created)
        return false;
    m_created = false;
    m_signalled = false;
    m_condition.notify_all();
    return true;
}
} // namespace Common::Linux
