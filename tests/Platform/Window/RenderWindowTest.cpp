// The window thread: the window is made before Start returns, one message queue, and closing the
// window reaches the queue as a destroy message.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/Window/RenderWindow.h"
#include "Platform/Window/WindowMessage.h"

namespace
{
// Starts a render window, attaches a message queue and pushes an SDL close event, then waits for
// the destroy message to arrive in that queue. The flag is atomic because the window's thread may
// set it while the test thread polls it. The window must be started first, since the close event
// is addressed by the ID of its SDL window.
class CQueue : public Common::IMessageQueue
{
public:
    intptr_t HandleMessage(void*, uint32_t message, uintptr_t, intptr_t) override
    {
        if (message == Platform::kWmDestroy)
            destroyed = true;
        return 0;
    }
    std::atomic<bool> destroyed{false};
};

TEST(RenderWindowTest, ClosingTheWindowReachesTheQueue)
{
    Platform::CRenderWindow window;
    Platform::CRenderWindow::Settings settings;
    settings.width = 64;
    settings.height = 48;
    ASSERT_TRUE(window.Start(settings));
    EXPECT_FALSE(window.Start(settings));
    EXPECT_NE(window.GetHandle(), nullptr);
    CQueue first;
    CQueue second;
    EXPECT_TRUE(window.SetMessageQueue(&first));
    // A second queue is refused while the first is attached; the check after the wait confirms
    // that it received no destroy message.
    EXPECT_FALSE(window.SetMessageQueue(&second));

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window.GetHandle()));
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    // Gives up after 2000 sleeps of at least 1 ms, so a lost message fails the test after some
    // seconds instead of hanging it.
    for (int i = 0; i < 2000 && !first.destroyed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(first.destroyed);
    EXPECT_FALSE(second.destroyed);
    window.Stop();
    EXPECT_EQ(window.GetHandle(), nullptr);
}
} // namespace
