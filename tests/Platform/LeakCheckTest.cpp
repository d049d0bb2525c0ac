// The leak checker as the test programs run it: a block the game's code never frees is still
// reported under the shared suppressions, whichever allocator call made it, and an OpenGL
// window and device opened and closed under Xvfb leave nothing behind. Each case runs in a
// fresh process of this program, since the checker reports only at exit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Gpu/GlGpu.h"
#include "Platform/Gpu/GlGpuDevice.h"
#include "Platform/Gpu/GpuWindow.h"
#include "Platform/Window/RenderWindow.h"
#include "Support/GlTestSupport.h"
#include "Support/TempFolder.h"

extern char** environ;

namespace
{
struct SChildRun
{
    int exitCode = -1;
    std::string errors;
};

// Runs one disabled case of this program in a child process with the leak checker on.
SChildRun RunCase(const std::string& name)
{
    TestSupport::CTempFolder folder;
    const std::string errorFile = folder / "stderr.txt";
    std::vector<std::string> words = {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                      "--gtest_filter=DISABLED_LeakCheckChild." + name};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables = {"ASAN_OPTIONS=detect_leaks=1"};
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("ASAN_OPTIONS=", 0) != 0)
            variables.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    SChildRun run;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
    {
        int status = 0;
        if (waitpid(child, &status, 0) == child && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.errors = TestSupport::ReadFile(errorFile);
    return run;
}

void* volatile s_lost = nullptr;

// Blocks the game's code loses, one per allocator call; each pointer is overwritten at once.
[[gnu::noinline]] void LoseBlocks()
{
    s_lost = new char[200];
    s_lost = std::calloc(1, 120);
    s_lost = std::realloc(nullptr, 104);
    s_lost = nullptr;
}

TEST(LeakCheckTest, AGameBlockNeverFreedIsReportedByItsFrames)
{
    const SChildRun run = RunCase("LosesBlocks");
    EXPECT_NE(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos)
        << run.errors;
    for (const char* leak :
         {"Direct leak of 200 byte(s)", "Direct leak of 120 byte(s)", "Direct leak of 104 byte(s)"})
        EXPECT_NE(run.errors.find(leak), std::string::npos) << leak << "\n" << run.errors;
    EXPECT_NE(run.errors.find("LoseBlocks"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("SUMMARY: AddressSanitizer: 424 byte(s) leaked in 3 allocation(s)."),
              std::string::npos)
        << run.errors;
}

TEST(LeakCheckTest, AnOpenGlWindowAndDeviceOpenedAndClosedLeaveNoLeak)
{
    if (!GlTest::HasDisplay())
        GTEST_SKIP() << GlTest::kNoDisplay;
    const SChildRun run = RunCase("OpensAndClosesOpenGl");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("LeakSanitizer"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("opened"), std::string::npos) << run.errors;
}

TEST(DISABLED_LeakCheckChild, LosesBlocks)
{
    LoseBlocks();
}

// One round of what a test or a match does: the game window, then a device on a window of its own.
void OpenAndCloseOpenGl()
{
    using namespace Platform::Gpu;
    {
        Platform::CRenderWindow window;
        Platform::CRenderWindow::Settings settings;
        settings.width = 64;
        settings.height = 48;
        ASSERT_TRUE(window.Start(settings));
        window.Stop();
    }
    auto system = std::make_unique<GlGpuSystem>();
    ASSERT_TRUE(system->IsReady());
    void* gpuWindow = CreateGpuWindow("", 64, 64, WINDOW_STYLE_CAPTION, false);
    ASSERT_NE(gpuWindow, nullptr);
    PresentParameters parameters = GlTest::WindowedParameters(64, 64);
    std::unique_ptr<IGpuDevice> device =
        system->CreateDevice(0, DeviceType::Hardware, gpuWindow, 0, parameters);
    ASSERT_NE(device, nullptr);
    device.reset();
    DestroyGpuWindow(gpuWindow);
}

// Several rounds, as a whole test program makes them: the driver's libraries are loaded and
// unloaded between windows, not only at the first.
TEST(DISABLED_LeakCheckChild, OpensAndClosesOpenGl)
{
    for (int round = 0; round < 3; ++round)
    {
        OpenAndCloseOpenGl();
        if (HasFatalFailure())
            return;
    }
    // Seen by the parent: the child got this far, so a clean exit is not an early one.
    fprintf(stderr, "opened\n");
}
} // namespace
