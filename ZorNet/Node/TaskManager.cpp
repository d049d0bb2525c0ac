// Starting, updating and ending tasks.
#include "ZorNet/Node/TaskManager.h"

#include "ZorNet/Core/Clock.h"

namespace ZorNet
{
// Tasks are dropped without their handlers, since a derived class's overrides can no longer be
// reached from here.
TaskManager::~TaskManager()
{
    Clear();
}

uint32_t TaskManager::GetNow() const
{
    return m_clock ? m_clock() : GetTimeMs();
}

// The task is listed before Start runs. The returned pointer stays good when the list grows,
// because the list holds pointers to the tasks, but it ends with the task.
Task* TaskManager::StartTask(std::unique_ptr<Task> task, uint32_t timeoutMs)
{
    if (!task)
        return nullptr;
    Task* started = task.get();
    m_active.push_back(std::move(task));
    started->Start(timeoutMs);
    return started;
}

Task* TaskManager::StartTaskLater(std::unique_ptr<Task> task, uint32_t timeoutMs)
{
    if (!task)
        return nullptr;
    task->SetTimeout(timeoutMs);
    m_pending.push_back(std::move(task));
    return m_pending.back().get();
}

bool TaskManager::OnMessage(Message& message)
{
    bool consumed = false;
    // A task may start another one while it handles the message: walk by index.
    for (size_t i = 0; i < m_active.size(); ++i)
    {
        if (m_active[i]->OnMessage(message))
            consumed = true;
    }
    return consumed;
}

void TaskManager::Update()
{
    // One reading of the clock serves the whole walk, so all tasks are judged against the same
    // time.
    const uint32_t now = GetNow();
    for (size_t i = 0; i < m_active.size();)
    {
        Task& task = *m_active[i];
        if (task.GetState() == Task::StateRunning)
            task.Update(now);
        // The state is copied because OnTimeout changes a timed-out task to failed, and the switch
        // must still take the time-out branch.
        const int32_t state = task.GetState();
        if (state < Task::StateSucceeded || state > Task::StateCancelled)
        {
            ++i;
            continue;
        }
        // The task leaves the list before its handlers run, so they can start others without
        // disturbing it. The index stays, as the next task has moved into this place.
        std::unique_ptr<Task> ended = std::move(m_active[i]);
        m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
        switch (state)
        {
        case Task::StateSucceeded:
            ended->OnSucceeded();
            OnTaskSucceeded(std::move(ended));
            break;
        case Task::StateFailed:
            ended->OnFailed();
            OnTaskFailed(std::move(ended));
            break;
        case Task::StateTimedOut:
            ended->OnTimeout();
            OnTaskTimedOut(std::move(ended));
            break;
        default:
            ended->OnCancelled();
            OnTaskCancelled(std::move(ended));
            break;
        }
    }
    // Tasks queued by the handlers above start in this same update, but their deadlines are first
    // checked in the next one.
    while (!m_pending.empty())
    {
        std::unique_ptr<Task> task = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        // Read before the call, because the move may empty the pointer before the other argument
        // is evaluated.
        const uint32_t timeout = task->GetTimeout();
        StartTask(std::move(task), timeout);
    }
}

void TaskManager::OnTaskSucceeded(std::unique_ptr<Task>) {}

void TaskManager::OnTaskFailed(std::unique_ptr<Task>) {}

void TaskManager::OnTaskTimedOut(std::unique_ptr<Task> task)
{
    OnTaskFailed(std::move(task));
}

void TaskManager::OnTaskCancelled(std::unique_ptr<Task>) {}

void TaskManager::Clear()
{
    m_active.clear();
    m_pending.clear();
}
} // namespace ZorNet
