// A fatal signal in a forked child leaves one GUID-named dump in the folder, prints the message
// and still kills the child with the same signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Crash/CrashHandler.h"
#include "Src/Game/Game.h"
#include "Support/TempFolder.h"

namespace
{
// Each signal is raised in a forked child that has the crash handler installed, while the parent
// collects the child's stderr through a pipe until it closes. Only then does the parent reap the
// child, compare the killing signal and inspect the one dump left in a fresh folder. The second
// test installs and uninstalls the handler in the test process itself, without a crash.
struct CrashCase
{
    const char* name;
    int signal;
};

// "<8-4-4-4-12 lower-case hex>.dmp", a version 4 GUID of variant 1.
bool IsGuidDumpName(const std::string& name)
{
    // An x stands for a lower-case hex digit and v for one of 8, 9, a or b; every other character,
    // the 4 and the ".dmp" included, must match as it is.
    const std::string pattern = "xxxxxxxx-xxxx-4xxx-vxxx-xxxxxxxxxxxx.dmp";
    if (name.size() != pattern.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (pattern[i] == 'x' && !hex)
            return false;
        if (pattern[i] == 'v' && std::string("89ab").find(c) == std::string::npos)
            return false;
        if (pattern[i] != 'x' && pattern[i] != 'v' && pattern[i] != c)
            return false;
    }
    return true;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t count = 0;
    // A return of 0 means every write end is closed; an error also ends the loop and keeps the
    // text read so far.
    while ((count = ::read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(count));
    return text;
}

TEST(CrashDumpTest, AFatalSignalWritesOneDumpAndStillKills)
{
    const CrashCase cases[] = {{"segmentation fault", SIGSEGV}, {"abort", SIGABRT}, {"arithmetic", SIGFPE}};
    for (const CrashCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::CTempFolder folder;
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::dup2(pipeEnds[1], STDERR_FILENO);
            ::close(pipeEnds[0]);
            // Exit code 3 means the install failed and 4 that the signal did not kill; _exit skips
            // the exit handlers and stream buffers inherited from the parent.
            if (!Platform::CCrashHandler::Install(folder.Path().string(), &Gnar::CrashDumpWritten))
                ::_exit(3);
            if (c.signal == SIGABRT)
                std::abort();
            ::raise(c.signal);
            ::_exit(4);
        }
        ::close(pipeEnds[1]);
        // The parent's own write end must be closed first, or this read would never see the end.
        // Reading before waitpid keeps a child with much output from blocking on a full pipe.
        const std::string errors = ReadAll(pipeEnds[0]);
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_NE(errors.find("Fatal Error: Unhandled exception. A crash dump has been generated."),
                  std::string::npos)
            << errors;

        std::vector<std::filesystem::path> dumps;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            dumps.push_back(entry.path());
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_TRUE(IsGuidDumpName(dumps[0].filename().string())) << dumps[0];
        const std::string dump = TestSupport::ReadFile(dumps[0].string());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(dump.rfind("signal " + std::to_string(c.signal) + "\naddress 0x", 0), 0u) << dump;
        EXPECT_NE(dump.find("\nbacktrace\n"), std::string::npos);
    }
}

TEST(CrashDumpTest, InstallNeedsAFolderAndUninstallRestores)
{
    EXPECT_FALSE(Platform::CCrashHandler::Install("", &Gnar::CrashDumpWritten));
    EXPECT_FALSE(Platform::CCrashHandler::IsInstalled());
    TestSupport::CTempFolder folder;
    ASSERT_TRUE(Platform::CCrashHandler::Install(folder.Path().string(), &Gnar::CrashDumpWritten));
    EXPECT_TRUE(Platform::CCrashHandler::IsInstalled());
    const std::string path = Platform::CCrashHandler::GetDumpPath();
    // The dump's path is already available once the handler is installed, before any signal.
    EXPECT_EQ(std::filesystem::path(path).parent_path(), folder.Path());
    Platform::CCrashHandler::Uninstall();
    EXPECT_FALSE(Platform::CCrashHandler::IsInstalled());
    EXPECT_FALSE(Gnar::CrashDumpWritten("", "", nullptr, nullptr, nullptr, false));
}
} // namespace
