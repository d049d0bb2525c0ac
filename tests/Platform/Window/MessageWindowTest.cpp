// Message windows: classes, titles, the main thread's queue and raw-input targets.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Window/MessageWindow.h"

namespace
{
using Platform::CMessageWindow;

// Takes one message window through its life on the calling thread: register a class, create and
// find a window, post, peek and dispatch, then destroy. The handler Record adds each dispatched
// message number to g_handled, so the order of handling can be compared with the order of posting.
std::vector<uint32_t> g_handled;

intptr_t Record(CMessageWindow*, const Platform::WindowMessage& message)
{
    g_handled.push_back(message.message);
    return 7;
}

TEST(MessageWindowTest, PostedMessagesReachTheirWindowInOrder)
{
    ASSERT_TRUE(CMessageWindow::RegisterClass("MessageWindowTest", &Record));
    EXPECT_FALSE(CMessageWindow::RegisterClass("MessageWindowTest", &Record));
    EXPECT_EQ(CMessageWindow::Create("NoSuchClass", "x"), nullptr);
    CMessageWindow* window = CMessageWindow::Create("MessageWindowTest", "MessageWindowTestTitle");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CMessageWindow::Find("MessageWindowTestTitle"), window);

    // The list is global, so it is emptied first: the comparison below expects exactly the two
    // messages posted to the window.
    g_handled.clear();
    CMessageWindow::PostPointerMove(window, 3, 4);
    Platform::WindowMessage other;
    other.message = Platform::kWmUser + 20;
    CMessageWindow::Post(window, other);
    CMessageWindow::PostQuit();
    Platform::WindowMessage message;
    ASSERT_TRUE(CMessageWindow::Peek(message));
    // The position is packed with y in the high 16 bits and x in the low 16, so (3, 4) gives 4 *
    // 65536 + 3 = 262147.
    EXPECT_EQ(message.lParam, (4 << 16) | 3);
    EXPECT_EQ(CMessageWindow::Dispatch(message), 7);
    ASSERT_TRUE(CMessageWindow::Peek(message));
    EXPECT_EQ(CMessageWindow::Dispatch(message), 7);
    ASSERT_TRUE(CMessageWindow::Peek(message));
    EXPECT_EQ(message.message, Platform::kWmQuit);
    // Quit belongs to no window. It is taken from the queue but not dispatched, which is why
    // g_handled ends with two entries.
    EXPECT_EQ(message.window, nullptr);
    EXPECT_FALSE(CMessageWindow::Peek(message));
    EXPECT_EQ(g_handled, (std::vector<uint32_t>{Platform::kWmMouseMove, Platform::kWmUser + 20}));

    // A destroyed window loses its pending messages and its raw input.
    ASSERT_TRUE(CMessageWindow::RegisterRawInput(1, 6, window));
    EXPECT_FALSE(CMessageWindow::RegisterRawInput(1, 5, window));
    EXPECT_FALSE(CMessageWindow::RegisterRawInput(2, 6, window));
    Platform::RawInput raw;
    raw.type = Platform::RawInput::kKeyboard;
    // This input stays in the queue on purpose: Destroy has to remove it, or the Peek after it
    // would find it.
    EXPECT_TRUE(CMessageWindow::PostRawInput(raw));
    CMessageWindow::Destroy(window);
    EXPECT_FALSE(CMessageWindow::Peek(message));
    EXPECT_FALSE(CMessageWindow::PostRawInput(raw));
    EXPECT_FALSE(CMessageWindow::Post(window, other));
    EXPECT_EQ(CMessageWindow::Find("MessageWindowTestTitle"), nullptr);
    CMessageWindow::UnregisterClass("MessageWindowTest");
}
} // namespace
