// A request that waits for answers, with a time-out. Its task manager owns it, offers it the
// processor's messages, updates it on the task clock and hands it to the owner's handlers when
// it has succeeded, failed, timed out or been cancelled.
#pragma once

#include <cstdint>

#include "ZorNet/Core/Message.h"
#include "ZorNet/Core/TypedObject.h"

namespace ZorNet
{
class TaskManager;

class Task : public TypedObject
{
public:
    ZORNET_TYPE_RECORD("ZorNet::Task", nullptr)

    enum State : int32_t
    {
        StateCreated = 0,
        StateRunning = 1,
        StateSucceeded = 2,
        StateFailed = 3,
        StateTimedOut = 4,
        StateCancelled = 5,
    };

    explicit Task(TaskManager& owner) : m_owner(owner) {}
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Running from now (on the owner's task clock) until now + the time-out.
    virtual void Start(uint32_t timeoutMs);
    virtual void Fail() { m_state = StateFailed; }
    virtual void Succeed() { m_state = StateSucceeded; }
    virtual void Cancel() { m_state = StateCancelled; }
    // While running: false (and timed out) once the deadline has passed, else true. False in
    // any other state. The deadline is compared across the 32-bit wrap of the clock.
    virtual bool Update(uint32_t now);
    // True when the task consumed the message.
    virtual bool OnMessage(Message& message) = 0;
    virtual void OnFailed() {}
    virtual void OnSucceeded() {}
    virtual void OnCancelled() {}
    // Fails the task, then OnFailed.
    virtual void OnTimeout();

    TaskManager& GetOwner() const { return m_owner; }
    int32_t GetState() const { return m_state; }
    uint32_t GetStartTime() const { return m_startTime; }
    uint32_t GetDeadline() const { return m_deadline; }
    uint32_t GetTimeout() const { return m_timeout; }
    // The time-out a task started later is started with.
    void SetTimeout(uint32_t timeoutMs) { m_timeout = timeoutMs; }
    // Moves the deadline to now + the time-out (a task that waited for a precondition).
    void RestartDeadline();

protected:
    void SetDeadline(uint32_t deadline) { m_deadline = deadline; }

private:
    TaskManager& m_owner;
    uint32_t m_startTime = 0;
    uint32_t m_deadline = 0;
    uint32_t m_timeout = 0;
    int32_t m_state = StateCreated;
};
} // namespace ZorNet
