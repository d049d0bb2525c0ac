// Tasks and the task manager on a driven clock: time-outs (also across the wrap of the clock),
// the handlers of each end state, messages offered to every task, and tasks started later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorNet/Node/Service.h"
#include "ZorNet/Node/ServiceClient.h"
#include "ZorNet/Node/TaskManager.h"
#include "ZorNet/NodeHarness.h"

using namespace NetTest;

namespace
{
// Records what the manager does to a task. Taking a message and succeeding on it are separate
// switches, since a task may do one without the other.
struct TestTask : Task
{
    using Task::Task;
    bool OnMessage(Message&) override
    {
        ++seen;
        if (succeedOnMessage)
            Succeed();
        return takes;
    }
    void OnFailed() override { ended.push_back("failed"); }
    void OnSucceeded() override { ended.push_back("succeeded"); }
    void OnCancelled() override { ended.push_back("cancelled"); }
    int seen = 0;
    bool takes = false;
    bool succeedOnMessage = false;
    std::vector<std::string> ended;
};

// Records which handler got each task and the task's state at that moment.
struct Manager : TaskManager
{
    Manager()
    {
        // The clock reads the field at each call, so a test moves time by assigning it.
        SetClock([this] { return now; });
    }
    void OnTaskSucceeded(std::unique_ptr<Task> task) override { Record("succeeded", *task); }
    void OnTaskFailed(std::unique_ptr<Task> task) override { Record("failed", *task); }
    void OnTaskTimedOut(std::unique_ptr<Task> task) override
    {
        handlers.push_back("timed out");
        // The base class treats a time-out as a failure and calls OnTaskFailed, so a time-out
        // leaves two entries, "timed out" and then "failed".
        TaskManager::OnTaskTimedOut(std::move(task));
    }
    void OnTaskCancelled(std::unique_ptr<Task> task) override { Record("cancelled", *task); }
    // The cast is unchecked and relies on every task given to this manager being a TestTask. State
    // and endings are copied out because the handler owns the task, which is destroyed once the
    // handler is done.
    void Record(const std::string& handler, Task& task)
    {
        handlers.push_back(handler);
        states.push_back(task.GetState());
        endings.push_back(static_cast<TestTask&>(task).ended);
        if (startFromHandler)
            StartTaskLater(std::make_unique<TestTask>(*this), 777);
    }
    uint32_t now = 0;
    bool startFromHandler = false;
    std::vector<std::string> handlers;
    std::vector<int32_t> states;
    std::vector<std::vector<std::string>> endings;
};
} // namespace

TEST(Task, TimesOutAtTheFirstUpdateAfterItsDeadline)
{
    // The second start lies 4096 ms before the 32-bit clock wraps, so its deadline is 10000 - 4096
    // = 5904. A plain comparison of clock and deadline would see it as long past.
    for (uint32_t start : {1000u, 0xFFFFF000u})
    {
        SCOPED_TRACE(start);
        Manager manager;
        manager.now = start;
        Task* task = manager.StartTask(std::make_unique<TestTask>(manager), 10000);
        EXPECT_EQ(task->GetState(), Task::StateRunning);
        EXPECT_EQ(task->GetStartTime(), start);
        EXPECT_EQ(task->GetDeadline(), start + 10000);
        manager.Update();
        manager.now = start + 10000;
        manager.Update();
        // The deadline itself still belongs to the task, and one millisecond later it times out.
        // In the wrapped case that is 5904 against 5905.
        ASSERT_EQ(manager.GetActiveTasks().size(), 1u) << "still running at its deadline";
        EXPECT_TRUE(manager.handlers.empty());
        manager.now = start + 10001;
        manager.Update();
        EXPECT_TRUE(manager.GetActiveTasks().empty());
        EXPECT_EQ(manager.handlers, (std::vector<std::string>{"timed out", "failed"}));
        // The task has already changed its state and run its own hook when the manager's handler
        // gets it.
        EXPECT_EQ(manager.states, std::vector<int32_t>{Task::StateFailed});
        EXPECT_EQ(manager.endings, std::vector<std::vector<std::string>>{{"failed"}});
    }
}

TEST(Task, EachEndStateReachesItsHandlerAtTheNextUpdate)
{
    // Holds the member function that ends the task, so that one loop can cover all three end
    // states.
    struct Case
    {
        const char* name;
        void (Task::*end)();
        std::string handler;
        int32_t state;
    };
    const std::vector<Case> cases = {
        {"succeed", &Task::Succeed, "succeeded", Task::StateSucceeded},
        {"fail", &Task::Fail, "failed", Task::StateFailed},
        {"cancel", &Task::Cancel, "cancelled", Task::StateCancelled},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Manager manager;
        // The pointer is borrowed from the manager. It is valid until the update that hands the
        // finished task to its handler, and must not be used after that.
        Task* task = manager.StartTask(std::make_unique<TestTask>(manager), 10000);
        (task->*test.end)();
        EXPECT_TRUE(manager.handlers.empty()) << "not at once";
        manager.Update();
        EXPECT_EQ(manager.handlers, std::vector<std::string>{test.handler});
        EXPECT_EQ(manager.states, std::vector<int32_t>{test.state});
        // The task's own hook ran once, before the manager's handler, and carries the same name.
        EXPECT_EQ(manager.endings, std::vector<std::vector<std::string>>{{test.handler}});
        EXPECT_TRUE(manager.GetActiveTasks().empty());
    }
}

TEST(Task, EveryRunningTaskSeesAMessageAndItCountsOnce)
{
    Manager manager;
    auto* first = static_cast<TestTask*>(manager.StartTask(std::make_unique<TestTask>(manager), 10000));
    auto* second = static_cast<TestTask*>(manager.StartTask(std::make_unique<TestTask>(manager), 10000));
    auto* later = static_cast<TestTask*>(manager.StartTaskLater(std::make_unique<TestTask>(manager), 10000));
    first->takes = true;
    second->takes = true;
    // The first task both takes the message and ends on it. Neither may keep the message from the
    // second task.
    first->succeedOnMessage = true;
    MessageIncomingData message(Endpoint::Loopback(1), 0);
    // True because at least one task took the message. It stays true, and is not a count, when two
    // did.
    EXPECT_TRUE(manager.OnMessage(message));
    EXPECT_EQ(first->seen, 1);
    EXPECT_EQ(second->seen, 1);
    EXPECT_EQ(later->seen, 0) << "pending tasks see nothing";
    second->takes = false;
    first->takes = false;
    EXPECT_FALSE(manager.OnMessage(message));
    manager.Update();
    // The second task is still running, so it has no entry.
    EXPECT_EQ(manager.handlers, std::vector<std::string>{"succeeded"});
}

TEST(Task, PendingTasksStartAtTheNextUpdateWithTheirTimeout)
{
    Manager manager;
    manager.now = 500;
    Task* pending = manager.StartTaskLater(std::make_unique<TestTask>(manager), 3000);
    EXPECT_EQ(pending->GetState(), Task::StateCreated);
    ASSERT_EQ(manager.GetPendingTasks().size(), 1u);
    // The task was queued at 500 but starts in this update, so its time-out counts from 900: 900 +
    // 3000 = 3900, not 3500.
    manager.now = 900;
    manager.Update();
    EXPECT_TRUE(manager.GetPendingTasks().empty());
    ASSERT_EQ(manager.GetActiveTasks().size(), 1u);
    EXPECT_EQ(pending->GetState(), Task::StateRunning);
    EXPECT_EQ(pending->GetDeadline(), 3900u);

    // A task a handler starts later is started at the end of the same update.
    manager.startFromHandler = true;
    pending->Cancel();
    manager.Update();
    // The cancelled task is gone and the one its handler queued has taken its place, already
    // running with the handler's time-out of 777.
    ASSERT_EQ(manager.GetActiveTasks().size(), 1u);
    EXPECT_EQ(manager.GetActiveTasks()[0]->GetState(), Task::StateRunning);
    EXPECT_EQ(manager.GetActiveTasks()[0]->GetTimeout(), 777u);

    manager.StartTaskLater(std::make_unique<TestTask>(manager), 1);
    // One task is active and one is pending, and both are dropped. The flag is still set, so a
    // handler called here would queue yet another task.
    manager.Clear();
    EXPECT_TRUE(manager.GetActiveTasks().empty());
    EXPECT_TRUE(manager.GetPendingTasks().empty());
    // This one entry comes from the Cancel above.
    EXPECT_EQ(manager.handlers, std::vector<std::string>{"cancelled"}) << "clearing calls no handler";
}

TEST(Task, TypeRecords)
{
    Manager manager;
    TestTask task(manager);
    // TestTask has no type record of its own and reports that of Task, whose name includes the
    // namespace while the names checked below do not.
    EXPECT_EQ(task.GetTypeName(), "ZorNet::Task");
    EXPECT_EQ(Task::GetTypeInfo().GetParent(), nullptr);
    EXPECT_EQ(MessageProcessor::GetTypeInfo().GetName(), "MessageProcessor");
    EXPECT_EQ(Service::GetTypeInfo().GetParent(), &MessageProcessor::GetTypeInfo());
    EXPECT_EQ(ServiceClient::GetTypeInfo().GetName(), "ServiceClient");
    // Service and ServiceClient are siblings: each has MessageProcessor as its direct parent.
    EXPECT_EQ(ServiceClient::GetTypeInfo().GetParent(), &MessageProcessor::GetTypeInfo());
}
