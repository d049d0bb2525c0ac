// Platform half of the event: a flag under a mutex and condition variable.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Common::Linux
{
class CEvent
{
public:
    CEvent() = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    bool Create(bool manualReset);
    bool Set();
    bool Reset();
    bool Wait();
    bool WaitFor(uint32_t milliseconds);
    bool Close();
    bool IsCreated() const { return m_created; }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_created = false;
    bool m_manualReset = false;
    bool m_signalled = false;
};
} // namespace Common::Linux
