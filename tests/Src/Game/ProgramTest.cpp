// The game program itself, started as a user would start it from its build folder: headless it
// starts, runs and ends on SIGTERM with exit code 1; a failing online start-up ends it with 2;
// under Xvfb its window opens and closing it ends the program with 1. Sanitizer reports fail.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Support/DeviceRefusals.h"
#include "Support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// Starts a program with extra environment variables (an empty value unsets) and its standard
// error in a file.
pid_t Start(const std::vector<std::string>& words,
            const std::vector<std::pair<std::string, std::string>>& environment, const std::string& errorFile,
            const std::string& folder)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    for (const auto& [name, value] : environment)
        value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1);
    if (::chdir(folder.c_str()) != 0 || !::freopen(errorFile.c_str(), "w", stderr))
        ::_exit(100);
    std::vector<char*> arguments;
    for (const std::string& word : words)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    ::execv(arguments[0], arguments.data());
    ::_exit(101);
}

int WaitExit(pid_t child, int seconds)
{
    int status = 0;
    const bool ended = WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, seconds);
    if (!ended)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ProgramTest : public ::testing::Test
{
protected:
    std::string UserFolder() const { return m_folder / "home/Vorlund"; }
    // The one log file of the run, named "Vorlund_YYYY_MM_DD_HH_MM_SS.log".
    std::string LogText() const
    {
        std::string text;
        if (!fs::is_directory(UserFolder()))
            return text;
        for (const auto& entry : fs::directory_iterator(UserFolder()))
            if (entry.path().extension() == ".log")
                text += TestSupport::ReadFile(entry.path().string());
        return text;
    }
    std::vector<std::string> LogNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(UserFolder()))
            if (entry.path().extension() == ".log")
                names.push_back(entry.path().filename().string());
        return names;
    }
    pid_t StartGame(std::vector<std::pair<std::string, std::string>> environment)
    {
        environment.emplace_back("XDG_DATA_HOME", (m_folder / "home").c_str());
        environment.emplace_back("VORLUND_ONLINE_PEERS", "");
        environment.emplace_back("WAYLAND_DISPLAY", "");
        return Start({VORLUND_GAME_PATH}, environment, m_folder / "stderr.txt", VORLUND_BINARY_DIR);
    }
    void ExpectNoSanitizerReport() const
    {
        const std::string errors = TestSupport::ReadFile(m_folder / "stderr.txt");
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }
    static void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines)
    {
        size_t position = 0;
        for (const std::string& line : lines)
        {
            const size_t found = text.find(line, position);
            ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order in\n" << text;
            position = found + line.size();
        }
    }

    TestSupport::CTempFolder m_folder;
};

TEST_F(ProgramTest, HeadlessItRunsUntilSigtermAndExitsWithOne)
{
    const pid_t game = StartGame({{"DISPLAY", ""}});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(
        WaitFor([&] { return LogText().find("Game successfully initialized") != std::string::npos; }, 60))
        << LogText();
    // Still running frames a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, WNOHANG), 0);
    ::kill(game, SIGTERM);
    EXPECT_EQ(WaitExit(game, 60), 1);
    ExpectInOrder(LogText(), {"Welcome to Vorlund!", "Game version is 1.0.1.1",
                              "Game successfully initialized", "Havok Memory still in use: 0 B"});
    const std::vector<std::string> names = LogNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].size(), std::string("Vorlund_2026_12_15_11_20_00.log").size()) << names[0];
    EXPECT_EQ(names[0].rfind("Vorlund_", 0), 0u);
    ExpectNoSanitizerReport();
}

// The GUI actor starts the toolkit on the sample data: the texts are served by key, the GUI
// bucket is made, the English project is missing and the common one loads with its imageset.
TEST_F(ProgramTest, HeadlessTheGuiActorStartsTheToolkitOnTheSampleData)
{
    const pid_t game = StartGame({{"DISPLAY", ""}});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(
        WaitFor([&] { return LogText().find("Game successfully initialized") != std::string::npos; }, 60))
        << LogText();
    ::kill(game, SIGTERM);
    EXPECT_EQ(WaitExit(game, 60), 1);
    const std::string log = LogText();
    ExpectInOrder(
        log, {"Game title is Vorlund", "GUI bucket ZorGui_Bucket created", "Missing xml file gui/init_en.gui",
              "GUI project gui/init.gui loaded, imagesets: common", "Game successfully initialized"});
    for (const char* refused : {"NULL bucket", "Imageset", "Texture path too long", "GetDataPath failed"})
        EXPECT_EQ(log.find(refused), std::string::npos) << refused << " in\n" << log;
    ExpectNoSanitizerReport();
}

TEST_F(ProgramTest, AFailingOnlineStartUpExitsWithTwo)
{
    const pid_t game = StartGame({{"DISPLAY", ""}, {"VORLUND_ONLINE_FAIL", "1"}});
    ASSERT_GT(game, 0);
    EXPECT_EQ(WaitExit(game, 60), 2);
    const std::string log = LogText();
    ExpectInOrder(log, {"Welcome to Vorlund!", "Steam Initialization error"});
    EXPECT_EQ(log.find("Game version"), std::string::npos);
    ExpectNoSanitizerReport();
}

// A window listed by XQueryTree may be gone before its name is read (the game makes and drops a
// probe window while it starts); Xlib's default handler would end this test process then and
// leave the game and the server running.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Finds a top-level window by its name.
Window FindWindow(Display* display, const char* name)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i)
    {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title)
        {
            if (std::strcmp(title, name) == 0)
                found = children[i];
            XFree(title);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Asks the window to close as a window manager's close button does.
void CloseWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

TEST_F(ProgramTest, UnderXvfbTheWindowOpensAndClosingItExitsWithOne)
{
    if (!fs::exists("/usr/bin/Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    const std::string number = std::to_string(100 + ::getpid() % 800);
    const std::string name = ":" + number;
    const pid_t server = Start({"/usr/bin/Xvfb", name, "-nolisten", "tcp", "-screen", "0", "800x600x24"}, {},
                               m_folder / "xvfb.txt", m_folder.Path().string());
    ASSERT_GT(server, 0);
    Display* display = nullptr;
    WaitFor([&] { return (display = XOpenDisplay(name.c_str())) != nullptr; }, 20);
    if (!display)
    {
        ::kill(server, SIGTERM);
        WaitExit(server, 10);
        GTEST_SKIP() << "Xvfb did not start on " << name;
    }
    const auto previousHandler = XSetErrorHandler(IgnoreXError);
    // The server has no session bus beside it; without this, the desktop-bus library's failed
    // attempt to start one leaks inside that library.
    const pid_t game = StartGame({{"DISPLAY", name}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}});
    ASSERT_GT(game, 0);
    Window window = 0;
    EXPECT_TRUE(WaitFor([&] { return (window = FindWindow(display, "Vorlund")) != 0; }, 60));
    EXPECT_TRUE(
        WaitFor([&] { return LogText().find("Game successfully initialized") != std::string::npos; }, 60));
    if (window)
        CloseWindow(display, window);
    EXPECT_EQ(WaitExit(game, 60), 1);
    ExpectInOrder(LogText(), {"Game title is Vorlund", "GUI bucket ZorGui_Bucket created",
                              "GUI project gui/init.gui loaded, imagesets: common",
                              "Game successfully initialized", "Havok Memory still in use: 0 B"});
    EXPECT_EQ(TestSupport::DeviceRefusalsIn(LogText()), "")
        << "the OpenGL device refused what the start asked";
    ExpectNoSanitizerReport();
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
    ::kill(server, SIGTERM);
    WaitExit(server, 10);
}
} // namespace
