// The window messages the game handles, with the numbers the game's window procedures know, and
// the raw keyboard and mouse reports that the window thread hands to the input window.
#pragma once

#include <cstdint>

namespace Platform
{
class CMessageWindow;

enum : uint32_t
{
    kWmDestroy = 0x0002,
    kWmActivate = 0x0006,
    kWmQuit = 0x0012,
    kWmInput = 0x00FF,
    kWmChar = 0x0102,
    kWmMouseMove = 0x0200,
    kWmUser = 0x0400,
    // The character of the last key press, from the window's text input (word: one UTF-16 unit).
    kWmTextInput = kWmUser + 21,
};

// Activation states in the low word of an activation message.
enum : uint16_t
{
    kWaInactive = 0,
    kWaActive = 1,
    kWaClickActive = 2,
};

// A keyboard report: the virtual key and the break flag (bit 0: the key went up).
struct RawKeyboard
{
    uint16_t virtualKey = 0;
    uint16_t flags = 0;
};
constexpr uint16_t kRawKeyBreak = 0x0001;

// A mouse report: relative (flags 0) or absolute motion, button transitions, the wheel step.
struct RawMouse
{
    uint16_t flags = 0;
    uint16_t buttonFlags = 0;
    int16_t wheelDelta = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    // The pointer in client coordinates of the render window when the report was made.
    int32_t cursorX = 0;
    int32_t cursorY = 0;
};

enum : uint16_t
{
    kRawMouseLeftDown = 0x0001,
    kRawMouseLeftUp = 0x0002,
    kRawMouseRightDown = 0x0004,
    kRawMouseRightUp = 0x0008,
    kRawMouseMiddleDown = 0x0010,
    kRawMouseMiddleUp = 0x0020,
    kRawMouseButton4Down = 0x0040,
    kRawMouseButton4Up = 0x0080,
    kRawMouseButton5Down = 0x0100,
    kRawMouseButton5Up = 0x0200,
    kRawMouseWheel = 0x0400,
};

struct RawInput
{
    enum Type : uint8_t
    {
        kNone,
        kMouse,
        kKeyboard
    };
    Type type = kNone;
    RawKeyboard keyboard;
    RawMouse mouse;
};

// One message: its target window (null for a thread message), number, word and long
// parameters, and the raw report of an input message.
struct WindowMessage
{
    CMessageWindow* window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    RawInput raw;
};

// (y << 16) | x, the packing of a pointer position in a long parameter.
inline intptr_t PackPoint(int x, int y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                 static_cast<uint32_t>(x & 0xFFFF));
}
inline int LowWord(intptr_t value)
{
    return static_cast<int>(static_cast<uint32_t>(value) & 0xFFFF);
}
inline int HighWord(intptr_t value)
{
    return static_cast<int>((static_cast<uint32_t>(value) >> 16) & 0xFFFF);
}
} // namespace Platform
