/*
 * Checks the logger's line format, filters and length limit, the two clocks, and the worker
 * thread's start, stop and run-once behaviour. The log tests create their sinks before logging and
 * compare the captured lines. The clock and thread tests use real sleeps, so their bounds leave
 * room for a slow machine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "ZorNet/Core/Clock.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/Transport/WorkerThread.h"

using namespace ZorNet;

TEST(NetLogger, LineFormatAndLevelNames)
{
    LogSinkCapture sink;
    LogError(LogCategory::Transport, "Out of band buffer exceed mtu");
    LogDebug(LogCategory::Sockets, "value %d of %s", 7, "x");
    LogInfo(LogCategory::Connections, "up");
    Logger::Get().Log(LogCategory::Buffer, LogLevelWarning, "w");
    Logger::Get().Log(LogCategory::Services, LogLevelCritical, "c");
    // A level without a name is still logged, as "Unknown".
    Logger::Get().Log(LogCategory::Services, 9, "odd");
    EXPECT_EQ(sink.Lines(), (std::vector<std::string>{
                                "[Error - Transport ] Out of band buffer exceed mtu",
                                "[Debug - Sockets ] value 7 of x",
                                "[Info - Connections ] up",
                                "[Warning - Buffer ] w",
                                "[Critical - Services ] c",
                                "[Unknown - Services ] odd",
                            }));
}

TEST(NetLogger, SinksFilterByMinimumLevelAndCategory)
{
    // On this scale Error ranks below Warning, so a sink with minimum Warning takes Critical and
    // Warning but drops Error.
    LogSinkCapture warnings(LogLevelWarning);
    LogSinkCapture sockets(LogLevelDebug, {"Sockets"});
    Logger::Get().Log("Transport", LogLevelCritical, "critical");
    Logger::Get().Log("Transport", LogLevelWarning, "warning");
    Logger::Get().Log("Transport", LogLevelError, "error");
    Logger::Get().Log("Sockets", LogLevelDebug, "socket");
    EXPECT_EQ(warnings.Lines(), (std::vector<std::string>{"[Critical - Transport ] critical",
                                                          "[Warning - Transport ] warning"}));
    EXPECT_EQ(sockets.Lines(), (std::vector<std::string>{"[Debug - Sockets ] socket"}));
}

TEST(NetLogger, LongTextsAreCutToTheFormatBuffer)
{
    LogSinkCapture sink;
    const std::string longText(5000, 'a');
    LogError("Transport", "%sEND", longText.c_str());
    ASSERT_EQ(sink.Lines().size(), 1u);
    const std::string prefix = "[Error - Transport ] ";
    // One place of the format buffer goes to the terminator, and "END" is cut off. The prefix does
    // not count against the limit.
    EXPECT_EQ(sink.Lines()[0], prefix + std::string(Logger::kFormatBufferSize - 1, 'a'));
}

TEST(NetClock, StartsNearZeroAndCountsMilliseconds)
{
    const uint32_t first = GetTimeMs();
    EXPECT_LT(first, 60000u) << "the clock counts from its first reading in the process";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint32_t later = GetTimeMs();
    // Both readings are whole milliseconds, so a sleep of 20 may show as 19.
    EXPECT_GE(later - first, 19u);
    EXPECT_LT(later - first, 5000u);

    uint64_t seconds = 0;
    uint32_t microseconds = 0;
    GetWallClock(seconds, microseconds);
    EXPECT_GT(seconds, 1600000000u);
    EXPECT_LT(microseconds, 1000000u);
}

TEST(NetWorkerThread, RunsPassesUntilStoppedOrOnce)
{
    struct Context
    {
        std::atomic<int> passes{0};
        std::string name;
    };
    auto work = [](void* raw)
    {
        auto* context = static_cast<Context*>(raw);
        // The first pass alone writes the name, from inside the thread; the test reads it after
        // Stop, when no pass can be running.
        if (context->passes++ == 0)
        {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            context->name = name;
        }
    };
    Context looping;
    WorkerThread loop(work, &looping, 1, "ZorNet::TransportThread");
    loop.Start();
    // A second Start on a running worker must do no harm.
    loop.Start();
    // Polls for three passes and gives up after 2000 short sleeps, so a stuck worker fails the
    // test instead of hanging it.
    for (int i = 0; i < 2000 && looping.passes < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loop.Stop();
    const int stoppedAt = looping.passes;
    EXPECT_GE(stoppedAt, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(looping.passes, stoppedAt) << "no pass runs after Stop returned";
    // Linux allows 15 characters in a thread name. The full text has 23; without the "ZorNet::"
    // part it has exactly 15.
    EXPECT_EQ(looping.name, "TransportThread");

    Context once;
    WorkerThread single(work, &once, 0, "once", true);
    single.Start();
    for (int i = 0; i < 2000 && once.passes < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Leaves time for an unwanted second pass to show before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    single.Stop();
    EXPECT_EQ(once.passes, 1);
}
