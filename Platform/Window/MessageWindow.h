// CMessageWindow: a window that has no picture, only a procedure and a place in the main
// thread's message queue. Window classes are registered by name; windows are found by title.
// Raw keyboard and mouse reports go to the window registered as their target.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Window/WindowMessage.h"

namespace Platform
{
class CMessageWindow;
using WindowProc = intptr_t (*)(CMessageWindow* window, const WindowMessage& message);

class CMessageWindow
{
public:
    // False for an empty name, a null procedure or a class already registered.
    static bool RegisterClass(const char* className, WindowProc proc);
    static void UnregisterClass(const char* className);
    // A new window of a registered class, or null.
    static CMessageWindow* Create(const char* className, const char* title);
    // Drops the window's pending messages and its raw-input registrations, then frees it.
    static void Destroy(CMessageWindow* window);
    // The window with this title, or null.
    static CMessageWindow* Find(const char* title);

    // Queues a message for the main thread (any thread); false for a null window.
    static bool Post(CMessageWindow* window, WindowMessage message);
    // Posts a pointer move to (x, y) in client coordinates, packed in both parameters.
    static bool PostPointerMove(CMessageWindow* window, int x, int y);
    // A thread message that ends the main loop.
    static void PostQuit();
    // Takes the oldest queued message; false when none is waiting.
    static bool Peek(WindowMessage& message);
    // Calls the procedure of the message's window; 0 for a thread message.
    static intptr_t Dispatch(const WindowMessage& message);

    // Makes the window the target of keyboard (usage 6) or mouse (usage 2) reports of usage page
    // 1; false for anything else.
    static bool RegisterRawInput(uint16_t usagePage, uint16_t usage, CMessageWindow* target);
    // Posts a raw report to its registered target as an input message; false without one.
    static bool PostRawInput(const RawInput& raw);
    // Posts the character of a key press (one UTF-16 unit) to the keyboard's target.
    static bool PostKeyboardText(uint16_t unit);

    const std::string& GetTitle() const { return m_title; }

private:
    CMessageWindow(std::string title, WindowProc proc) : m_title(std::move(title)), m_proc(proc) {}

    std::string m_title;
    WindowProc m_proc;
};
} // namespace Platform
