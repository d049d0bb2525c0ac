// The registry of window classes and message windows, and the main thread's message queue.
#include "Platform/Window/MessageWindow.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace Platform
{
namespace
{
// Keeps window classes, live windows, raw-input targets and one first-in, first-out message queue
// in a single process-wide registry, with one lock over all of it. A class must be registered
// before a window of it can be created. Posting functions append to the queue from whichever
// thread calls them; the consuming loop takes messages with Peek and hands them to Dispatch, which
// runs the window's procedure. Destroying a window removes each trace of it from the registry
// before the memory is freed.
struct Registry
{
    std::mutex lock;
    std::map<std::string, WindowProc> classes;
    std::vector<CMessageWindow*> windows;
    std::deque<WindowMessage> queue;
    CMessageWindow* keyboardTarget = nullptr;
    CMessageWindow* mouseTarget = nullptr;
};

Registry& GetRegistry()
{
    // Built on first use, which C++ makes safe against several threads arriving at once.
    static Registry registry;
    return registry;
}

constexpr uint16_t kUsagePageGeneric = 1;
constexpr uint16_t kUsageMouse = 2;
constexpr uint16_t kUsageKeyboard = 6;
} // namespace

bool CMessageWindow::RegisterClass(const char* className, WindowProc proc)
{
    if (!className || !*className || !proc)
        return false;
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // emplace leaves an existing entry alone, so a second registration of a name fails and the
    // first procedure stays.
    return registry.classes.emplace(className, proc).second;
}

void CMessageWindow::UnregisterClass(const char* className)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Windows already created carry their own copy of the procedure and go on working after their
    // class is gone.
    registry.classes.erase(className ? className : "");
}

CMessageWindow* CMessageWindow::Create(const char* className, const char* title)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto found = registry.classes.find(className ? className : "");
    if (found == registry.classes.end())
        return nullptr;
    // Titles are not checked for duplicates. The caller holds a plain pointer and gives it back
    // through Destroy.
    auto* window = new CMessageWindow(title ? title : "", found->second);
    registry.windows.push_back(window);
    return window;
}

void CMessageWindow::Destroy(CMessageWindow* window)
{
    if (!window)
        return;
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The list, the queue and the targets are all cleared under the same lock as the delete, so no
    // post can slip a message for this window in between.
    std::erase(registry.windows, window);
    std::erase_if(registry.queue,
                  [window](const WindowMessage& message) { return message.window == window; });
    if (registry.keyboardTarget == window)
        registry.keyboardTarget = nullptr;
    if (registry.mouseTarget == window)
        registry.mouseTarget = nullptr;
    delete window;
}

CMessageWindow* CMessageWindow::Find(const char* title)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Windows stand in creation order, so of several with one title the oldest is found; a null
    // title matches none.
    for (CMessageWindow* window : registry.windows)
        if (title && window->m_title == title)
            return window;
    return nullptr;
}

bool CMessageWindow::Post(CMessageWindow* window, WindowMessage message)
{
    if (!window)
        return false;
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The pointer is only compared, not followed, so a window already destroyed and off the list
    // is refused without touching its memory.
    if (std::find(registry.windows.begin(), registry.windows.end(), window) == registry.windows.end())
        return false;
    message.window = window;
    registry.queue.push_back(message);
    return true;
}

bool CMessageWindow::PostPointerMove(CMessageWindow* window, int x, int y)
{
    WindowMessage move;
    move.message = kWmMouseMove;
    move.wParam = static_cast<uintptr_t>(PackPoint(x, y));
    move.lParam = PackPoint(x, y);
    return Post(window, move);
}

void CMessageWindow::PostQuit()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    WindowMessage message;
    message.message = kWmQuit;
    // Quit joins the back of the queue, so messages posted earlier are still taken first.
    registry.queue.push_back(message);
}

bool CMessageWindow::Peek(WindowMessage& message)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (registry.queue.empty())
        return false;
    message = registry.queue.front();
    registry.queue.pop_front();
    return true;
}

intptr_t CMessageWindow::Dispatch(const WindowMessage& message)
{
    if (!message.window)
        return 0;
    // The procedure is copied out under the lock and called after its release: the mutex is not
    // recursive, so a procedure that posts, creates or destroys a window would otherwise lock it
    // again on the same thread.
    WindowProc proc = nullptr;
    {
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        if (std::find(registry.windows.begin(), registry.windows.end(), message.window) ==
            registry.windows.end())
            return 0;
        proc = message.window->m_proc;
    }
    return proc(message.window, message);
}

bool CMessageWindow::RegisterRawInput(uint16_t usagePage, uint16_t usage, CMessageWindow* target)
{
    if (usagePage != kUsagePageGeneric || !target)
        return false;
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // There is one target per device; a later registration replaces the earlier one.
    if (usage == kUsageKeyboard)
        registry.keyboardTarget = target;
    else if (usage == kUsageMouse)
        registry.mouseTarget = target;
    else
        return false;
    return true;
}

bool CMessageWindow::PostRawInput(const RawInput& raw)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The target is picked and the message queued under one lock, so Destroy cannot free the
    // target between the two steps.
    CMessageWindow* target = raw.type == RawInput::kKeyboard ? registry.keyboardTarget
                             : raw.type == RawInput::kMouse  ? registry.mouseTarget
                                                             : nullptr;
    if (!target)
        return false;
    WindowMessage message;
    message.window = target;
    message.message = kWmInput;
    message.raw = raw;
    registry.queue.push_back(message);
    return true;
}

bool CMessageWindow::PostKeyboardText(uint16_t unit)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (!registry.keyboardTarget)
        return false;
    WindowMessage message;
    message.window = registry.keyboardTarget;
    message.message = kWmTextInput;
    message.wParam = unit;
    registry.queue.push_back(message);
    return true;
}
} // namespace Platform
