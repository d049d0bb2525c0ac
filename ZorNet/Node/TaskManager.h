// The running and pending tasks of one processor. It owns them, offers them the processor's
// messages, and at each update hands every finished task to the handler for its end state,
// then starts the pending ones. The default handlers delete the task.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ZorNet/Node/Task.h"

namespace ZorNet
{
class TaskManager
{
public:
    using Clock = std::function<uint32_t()>;

    TaskManager() = default;
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;
    virtual ~TaskManager();

    virtual void Update();
    virtual void OnTaskSucceeded(std::unique_ptr<Task> task);
    virtual void OnTaskFailed(std::unique_ptr<Task> task);
    // Default: OnTaskFailed.
    virtual void OnTaskTimedOut(std::unique_ptr<Task> task);
    virtual void OnTaskCancelled(std::unique_ptr<Task> task);

    // Starts the task now with the time-out and keeps it running.
    Task* StartTask(std::unique_ptr<Task> task, uint32_t timeoutMs);
    // Keeps the task to start at the next update (for use inside the handlers).
    Task* StartTaskLater(std::unique_ptr<Task> task, uint32_t timeoutMs);
    // Offers the message to every running task, also after one consumed it; true when any did.
    bool OnMessage(Message& message);
    // Deletes every task without calling a handler.
    void Clear();

    // The task clock: the one set (the node's), else the library's millisecond clock.
    uint32_t GetNow() const;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    const std::vector<std::unique_ptr<Task>>& GetActiveTasks() const { return m_active; }
    const std::vector<std::unique_ptr<Task>>& GetPendingTasks() const { return m_pending; }

private:
    std::vector<std::unique_ptr<Task>> m_active;
    std::vector<std::unique_ptr<Task>> m_pending;
    Clock m_clock;
};
} // namespace ZorNet
