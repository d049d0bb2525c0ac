// CSdlEventTranslator: turns one SDL event of the render window into what the game's window
// procedures expect: a window message for the render window's queue, a raw keyboard or mouse
// report for the input window, or the character of a key press (from SDL's text, or, for the
// keys SDL types nothing for, Return, Backspace, Tab, Escape and Control letters, from the key).
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

#include "Platform/Window/WindowMessage.h"

namespace Platform
{
struct SdlTranslation
{
    bool hasWindowMessage = false;
    WindowMessage windowMessage;
    bool hasRaw = false;
    RawInput raw;
    bool hasText = false;
    uint16_t textUnit = 0;
};

class CSdlEventTranslator
{
public:
    // The virtual key an SDL key stands for; VK_NONE for keys the game does not know. Both
    // Shift, Control and Alt keys give the one virtual key of their kind.
    static uint16_t VirtualKey(SDL_Keycode key, SDL_Scancode scancode);
    // The first UTF-16 unit of a UTF-8 text; 0 for an empty or broken text.
    static uint16_t FirstUtf16Unit(const char* text);
    // Translates the event. The pointer of a mouse report comes from the event itself, that of
    // a wheel report (which has none) from the given last known position.
    static SdlTranslation Translate(const SDL_Event& event, int cursorX, int cursorY);
};
} // namespace Platform
