/*
 * Checks threads, events, the mutex, the millisecond clock and the memory helpers against the real
 * system, with real threads and one forked child. The thread cases share a body that reports its
 * start through one event and then blocks on another, so a test can look at a thread known to be
 * running. Both events have to be created before the thread starts. Waits for another thread use
 * events, joins or polling, and the one fixed sleep only gives a mistake time to show.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Common/Clock.h"
#include "Common/Event.h"
#include "Common/Memory.h"
#include "Common/Mutex.h"
#include "Common/ScopeLock.h"
#include "Common/Thread.h"

using namespace Common;

namespace
{
// A body that stays alive until the test releases it. Both events must be created before Start: a
// wait on an uncreated event returns false at once or at least without a signal, so the body would
// not be held.
class CWaitingThread : public CThread
{
public:
    uint32_t ThreadMain() override
    {
        // Stored before m_started is set, so a test that has waited for the start reads the final
        // value.
        m_ranOnItself = IsCurrent();
        m_started.Set();
        m_release.Wait();
        return 77;
    }
    CEvent m_started;
    CEvent m_release;
    std::atomic<bool> m_ranOnItself{false};
};
} // namespace

TEST(CThread, RunsBodyAndReportsRunning)
{
    CWaitingThread thread;
    ASSERT_TRUE(thread.m_started.Create(true));
    ASSERT_TRUE(thread.m_release.Create(false));
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_TRUE(thread.Start("VorlundWorker"));
    ASSERT_TRUE(thread.m_started.Wait());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsCurrent());
    EXPECT_TRUE(thread.m_ranOnItself.load());
    EXPECT_TRUE(thread.SetAffinity(1));
    thread.m_release.Set();
    // Set only lets the body go on; the thread still needs time to finish. The 5 second limit
    // turns a thread that never ends into a failure instead of a hang.
    const uint64_t start = GetTimeMs();
    while (thread.IsRunning() && GetTimeMs() - start < 5000)
        std::this_thread::yield();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), 77u);
}

// The kernel's own gettid is the reference, and the second call must repeat the first answer.
TEST(CThread, EachThreadAndAForkedChildKnowTheirOwnId)
{
    const uint32_t main = GetCurrentThreadId();
    EXPECT_EQ(main, uint32_t(syscall(SYS_gettid)));
    EXPECT_EQ(GetCurrentThreadId(), main);
    uint32_t other = 0;
    // The join comes before the reads of the plain variable, so no atomic is needed.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, main);
    // The child of a fork is another thread: the id the parent knew is not its own.
    const pid_t child = fork();
    // The child answers through its exit status, 0 for a right id. It leaves by _exit so that it
    // neither runs the rest of the tests nor the parent's exit handlers.
    if (child == 0)
        _exit(GetCurrentThreadId() == uint32_t(syscall(SYS_gettid)) && GetCurrentThreadId() != main ? 0 : 1);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CThread, PriorityLevels)
{
    struct Case
    {
        int level;
        bool valid;
        int nice;
    };
    // Levels 0 to 6 are valid and a higher level means a higher nice value, so a lower priority: 0
    // gives -20, 3 gives 0 and 6 gives 19.
    const Case cases[] = {{-1, false, 0}, {0, true, -20}, {3, true, 0}, {6, true, 19}, {7, false, 0}};
    for (const Case& c : cases)
    {
        // No level maps to 12345, so a valid level that left the output untouched would be
        // noticed.
        int nice = 12345;
        EXPECT_EQ(CThread::NiceForLevel(c.level, nice), c.valid) << c.level;
        if (c.valid)
        {
            EXPECT_EQ(nice, c.nice) << c.level;
        }
    }
    CWaitingThread thread;
    thread.m_started.Create(true);
    thread.m_release.Create(true);
    EXPECT_FALSE(thread.SetPriority(3)); // no thread yet
    ASSERT_TRUE(thread.Start());
    thread.m_started.Wait();
    EXPECT_FALSE(thread.SetPriority(7));
    EXPECT_TRUE(thread.SetPriority(4)); // lowering is always allowed
    // The body uses events that live inside the thread object, so it must finish before the object
    // goes out of scope.
    thread.m_release.Set();
    while (thread.IsRunning())
        std::this_thread::yield();
}

TEST(CEvent, UncreatedEventRefusesEverything)
{
    CEvent event;
    EXPECT_FALSE(event.Set());
    EXPECT_FALSE(event.Reset());
    EXPECT_FALSE(event.Wait());
    EXPECT_FALSE(event.WaitFor(1));
    EXPECT_FALSE(event.Close());
}

TEST(CEvent, ABoundedWaitEndsWithTheTimeOrTheSignal)
{
    CEvent automatic;
    automatic.Create(false);
    EXPECT_FALSE(automatic.WaitFor(1));
    automatic.Set();
    EXPECT_TRUE(automatic.WaitFor(1));
    EXPECT_FALSE(automatic.WaitFor(0)); // the wait it released cleared it
    // The signal may come before or during the wait. Both must work, because an automatic event
    // keeps its signal until a wait takes it. The 60 seconds are only an upper limit.
    std::thread setter([&] { automatic.Set(); });
    EXPECT_TRUE(automatic.WaitFor(60000));
    setter.join();

    CEvent manual;
    manual.Create(true);
    manual.Set();
    EXPECT_TRUE(manual.WaitFor(0));
    EXPECT_TRUE(manual.WaitFor(0)); // still set
}

TEST(CEvent, AutoResetReleasesOneWaitManualStaysSet)
{
    CEvent manual;
    manual.Create(true);
    manual.Set();
    EXPECT_TRUE(manual.Wait());
    EXPECT_TRUE(manual.Wait()); // still set

    CEvent automatic;
    automatic.Create(false);
    automatic.Set();
    EXPECT_TRUE(automatic.Wait());
    std::atomic<bool> released{false};
    std::thread waiter(
        [&]
        {
            automatic.Wait();
            released = true;
        });
    // Gives the waiter time to slip through if the first wait had left the event set.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(released.load()); // the first wait cleared it
    automatic.Set();
    waiter.join();
    EXPECT_TRUE(released.load());
}

TEST(CMutex, IsReentrantAndExcludesOtherThreads)
{
    CMutex mutex;
    int counter = 0;
    auto work = [&]
    {
        // The counter is a plain int, so increments would be lost if both threads got in together;
        // 2 x 10000 must give exactly 20000.
        for (int i = 0; i < 10000; ++i)
        {
            MT::CScopeLock<CMutex> outer(mutex);
            MT::CScopeLock<CMutex> inner(&mutex); // the owner may enter again
            ++counter;
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
    // A lock made from a null pointer must be constructed and destroyed without touching a mutex.
    MT::CScopeLock<CMutex> none(static_cast<CMutex*>(nullptr));
}

TEST(Clock, NeverGoesBackwards)
{
    uint64_t last = GetTimeMs();
    for (int i = 0; i < 10000; ++i)
    {
        const uint64_t now = GetTimeMs();
        // Equal readings are fine, since many calls fall within one millisecond.
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(Memory, AlignedBlocksKeepAlignmentAndContents)
{
    void* block = AlignedMalloc(100, 64, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    for (int i = 0; i < 100; ++i)
        static_cast<unsigned char*>(block)[i] = static_cast<unsigned char>(i);
    // Both size and alignment grow, so the block may move; the first 100 bytes must come along.
    block = AlignedRealloc(block, 4000, 128, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 128, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(block)[i], i);
    AlignedFree(&block);
    void* plain = Malloc(10, __FILE__, __LINE__);
    plain = Realloc(plain, 20, __FILE__, __LINE__);
    ASSERT_NE(plain, nullptr);
    // Released with the C library's free, so Malloc and Realloc must return plain heap pointers.
    std::free(plain);
}
