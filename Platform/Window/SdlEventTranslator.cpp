// SDL keys to virtual keys, and SDL events to window messages and raw reports.
#include "Platform/Window/SdlEventTranslator.h"

#include "Platform/Window/VirtualKeys.h"

namespace Platform
{
namespace
{
// Turns one SDL event into up to three results: a window message, a raw keyboard or mouse report,
// and a text unit, each with its own flag telling the caller whether it is filled. Translate picks
// the case by event type and leaves the details to the helpers. Key presses go through VirtualKey,
// while text comes either from SDL's text events or, for control characters, from the key press
// itself. No state is kept between events, so the caller passes in the last pointer position for
// events that carry none.
struct KeyPair
{
    SDL_Keycode key;
    uint16_t virtualKey;
};

// Keys outside the ranges that VirtualKey works out by arithmetic. Left and right Shift, Control
// and Alt share one virtual key each, as do the three Return keys.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_SLEEP, VK_SLEEP},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_KP_EQUALS, VK_OEM_NEC_EQUAL},
    {SDLK_AC_BACK, VK_BROWSER_BACK},
    {SDLK_AC_FORWARD, VK_BROWSER_FORWARD},
    {SDLK_AC_REFRESH, VK_BROWSER_REFRESH},
    {SDLK_AC_STOP, VK_BROWSER_STOP},
    {SDLK_AC_SEARCH, VK_BROWSER_SEARCH},
    {SDLK_AC_BOOKMARKS, VK_BROWSER_FAVORITES},
    {SDLK_AC_HOME, VK_BROWSER_HOME},
    {SDLK_AUDIOMUTE, VK_VOLUME_MUTE},
    {SDLK_VOLUMEDOWN, VK_VOLUME_DOWN},
    {SDLK_VOLUMEUP, VK_VOLUME_UP},
    {SDLK_AUDIONEXT, VK_MEDIA_NEXT_TRACK},
    {SDLK_AUDIOPREV, VK_MEDIA_PREV_TRACK},
    {SDLK_AUDIOSTOP, VK_MEDIA_STOP},
    {SDLK_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE},
    {SDLK_MAIL, VK_LAUNCH_MAIL},
    {SDLK_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT},
    {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

// An unknown button gives 0; its report still goes out with the pointer position but no button
// change.
uint16_t MouseButtonFlag(uint8_t button, bool down)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return down ? kRawMouseLeftDown : kRawMouseLeftUp;
    case SDL_BUTTON_RIGHT:
        return down ? kRawMouseRightDown : kRawMouseRightUp;
    case SDL_BUTTON_MIDDLE:
        return down ? kRawMouseMiddleDown : kRawMouseMiddleUp;
    case SDL_BUTTON_X1:
        return down ? kRawMouseButton4Down : kRawMouseButton4Up;
    case SDL_BUTTON_X2:
        return down ? kRawMouseButton5Down : kRawMouseButton5Up;
    default:
        return 0;
    }
}

void SetWindowMessage(SdlTranslation& out, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    out.hasWindowMessage = true;
    out.windowMessage.message = message;
    out.windowMessage.wParam = wParam;
    out.windowMessage.lParam = lParam;
}

void TranslateWindowEvent(const SDL_WindowEvent& event, SdlTranslation& out)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        SetWindowMessage(out, kWmDestroy, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SetWindowMessage(out, kWmActivate, kWaActive, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        SetWindowMessage(out, kWmActivate, kWaInactive, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The high word carries 1 to mark the minimised state, and the low word says inactive, so
        // a reader of the low word alone sees a plain loss of focus.
        SetWindowMessage(out, kWmActivate, static_cast<uintptr_t>(1) << 16 | kWaInactive, 0);
        break;
    default:
        break;
    }
}

// The character a key press types where SDL sends no text: Return, Backspace, Tab and Escape, and
// Control with a letter (1 to 26, as the window's keyboard layout gives them; not with Alt,
// which makes Control and Alt the Alt Gr of a layout).
uint16_t ControlCharacter(const SDL_Keysym& keysym)
{
    // These keys are settled before the modifiers are looked at, so Control with Return still
    // gives 13.
    switch (keysym.sym)
    {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2:
        return 13;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_ESCAPE:
        return 27;
    default:
        break;
    }
    const bool control = (keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (keysym.mod & KMOD_ALT) != 0;
    // Control with C gives 1 + 2 = 3. The key symbol does not change with Shift, so Control, Shift
    // and C give 3 too.
    if (control && !alt && keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        return static_cast<uint16_t>(1 + (keysym.sym - SDLK_a));
    return 0;
}

// Fills only the kind of report and the pointer position; motion, buttons and wheel are left to
// the caller.
void SetMouseReport(SdlTranslation& out, int cursorX, int cursorY)
{
    out.hasRaw = true;
    out.raw.type = RawInput::kMouse;
    out.raw.mouse.cursorX = cursorX;
    out.raw.mouse.cursorY = cursorY;
}
} // namespace

uint16_t CSdlEventTranslator::VirtualKey(SDL_Keycode key, SDL_Scancode scancode)
{
    // SDL's letter and digit key codes are their ASCII values and run without gaps, so an offset
    // is enough: c lies 2 after a and gives VK_A + 2.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<uint16_t>(VK_A + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<uint16_t>(VK_0 + (key - SDLK_0));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<uint16_t>(VK_NUMPAD0 + 1 + (key - SDLK_KP_1));
    // SDL numbers keypad 0 after keypad 9, not before keypad 1, so it cannot join the range above.
    if (key == SDLK_KP_0)
        return VK_NUMPAD0;
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<uint16_t>(VK_F1 + (key - SDLK_F1));
    // SDL's codes for F13 to F24 do not follow on from F12, while the virtual keys do: F15 gives
    // VK_F1 + 12 + 2.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return static_cast<uint16_t>(VK_F1 + 12 + (key - SDLK_F13));
    // This key is known by its place on the keyboard, since its key code changes with the layout.
    // The test stands before the table, which could otherwise match that code to another key.
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH)
        return VK_OEM_102;
    for (const KeyPair& pair : kKeys)
        if (pair.key == key)
            return pair.virtualKey;
    return VK_NONE;
}

uint16_t CSdlEventTranslator::FirstUtf16Unit(const char* text)
{
    if (!text)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = bytes[0];
    // Empty text returns its terminator here, and the caller reads that 0 as no text.
    if (lead < 0x80)
        return lead;
    int length = 0;
    uint32_t code = 0;
    // The lead byte's high bits give the sequence length and its low bits start the code. For E2
    // 82 AC the length is 3 and the code goes 0x2, 0x82, 0x20AC.
    if ((lead & 0xE0) == 0xC0)
        length = 2, code = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, code = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, code = lead & 0x07;
    else
        return 0;
    for (int i = 1; i < length; ++i)
    {
        // The terminator is no continuation byte either, so a sequence cut short ends here before
        // anything past the string is read.
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (bytes[i] & 0x3F);
    }
    // Codes beyond 16 bits need a surrogate pair, of which this is the first half: 0x1F600 leaves
    // 0xF600, shifted to 0x3D, giving 0xD83D.
    if (code >= 0x10000)
        return static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10));
    return static_cast<uint16_t>(code);
}

SdlTranslation CSdlEventTranslator::Translate(const SDL_Event& event, int cursorX, int cursorY)
{
    SdlTranslation out;
    switch (event.type)
    {
    case SDL_QUIT:
        SetWindowMessage(out, kWmDestroy, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.hasRaw = true;
        out.raw.type = RawInput::kKeyboard;
        out.raw.keyboard.virtualKey = VirtualKey(event.key.keysym.sym, event.key.keysym.scancode);
        out.raw.keyboard.flags = event.type == SDL_KEYUP ? kRawKeyBreak : 0;
        // Only the press can type a character. Repeated presses from a held key are not filtered,
        // so each one reports and types again.
        if (event.type == SDL_KEYDOWN)
        {
            out.textUnit = ControlCharacter(event.key.keysym);
            out.hasText = out.textUnit != 0;
        }
        break;
    case SDL_TEXTINPUT:
        out.textUnit = FirstUtf16Unit(event.text.text);
        out.hasText = out.textUnit != 0;
        break;
    case SDL_MOUSEMOTION:
        SetMouseReport(out, event.motion.x, event.motion.y);
        out.raw.mouse.lastX = event.motion.xrel;
        out.raw.mouse.lastY = event.motion.yrel;
        // Motion fills two results: the raw report carries the relative movement, the window
        // message the position.
        SetWindowMessage(out, kWmMouseMove, 0, PackPoint(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        SetMouseReport(out, event.button.x, event.button.y);
        out.raw.mouse.buttonFlags = MouseButtonFlag(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
    {
        // A wheel event's x and y are scroll amounts, so the caller's last position is passed
        // through; CRenderWindow stores the reported position back and would otherwise lose the
        // pointer.
        SetMouseReport(out, cursorX, cursorY);
        // One notch counts 120, the Windows wheel unit, and a flipped direction is turned back
        // first: y of -2 when flipped gives 240.
        const int step =
            (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y) * 120;
        out.raw.mouse.buttonFlags = kRawMouseWheel;
        out.raw.mouse.wheelDelta = static_cast<int16_t>(step);
        break;
    }
    default:
        break;
    }
    return out;
}
} // namespace Platform
