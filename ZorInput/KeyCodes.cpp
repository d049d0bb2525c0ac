// The table from virtual keys to the library's key codes.
#include "ZorInput/KeyCodes.h"

#include <array>

#include "Platform/Window/VirtualKeys.h"

namespace ZorInput
{
namespace
{
using namespace Platform;

// Translates virtual keys to key codes through a 256-entry table that is built once and then only
// read. Loops fill the regular runs of keys, and a list of these pairs supplies the codes that
// follow no run. The lookup answers every 16-bit input with a code from 0 to 144, so the keyboard
// can index its key-state array with the result directly.
struct CodePair
{
    uint16_t virtualKey;
    int32_t code;
};

// Codes with a virtual key of their own, beyond the runs of digits, letters, F-keys and keypad.
constexpr CodePair kCodes[] = {
    {VK_RETURN, 61},
    {0x92, 62},
    {VK_ESCAPE, 64},
    {VK_TAB, 65},
    {VK_OEM_PLUS, 66},
    {VK_BACK, 67},
    {VK_OEM_MINUS, 68},
    {VK_OEM_4, 69},
    {VK_OEM_6, 70},
    {VK_SPACE, 71},
    {VK_SHIFT, 73},
    {VK_CONTROL, 75},
    {VK_MENU, 77},
    {VK_LWIN, 79},
    {VK_RWIN, 80},
    {VK_OEM_1, 81},
    {VK_OEM_7, 82},
    {VK_OEM_3, 83},
    {VK_OEM_5, 84},
    {VK_OEM_COMMA, 85},
    {VK_OEM_PERIOD, 86},
    {VK_OEM_2, 87},
    {VK_ADD, 91},
    {VK_SUBTRACT, 92},
    {VK_MULTIPLY, 93},
    {VK_DIVIDE, 94},
    {VK_CAPITAL, 95},
    {VK_NUMLOCK, 96},
    {VK_SCROLL, 97},
    {VK_DECIMAL, 98},
    {VK_HOME, 99},
    {VK_END, 100},
    {VK_INSERT, 101},
    {VK_DELETE, 102},
    {VK_LEFT, 103},
    {VK_RIGHT, 104},
    {VK_UP, 105},
    {VK_DOWN, 106},
    {VK_APPS, 107},
    {VK_SLEEP, 109},
    {VK_BROWSER_SEARCH, 111},
    {VK_BROWSER_FAVORITES, 112},
    {VK_BROWSER_REFRESH, 113},
    {VK_BROWSER_STOP, 114},
    {VK_BROWSER_FORWARD, 115},
    {VK_BROWSER_BACK, 116},
    {VK_BROWSER_HOME, 117},
    {VK_OEM_102, 118},
    {VK_KANA, 119},
    {VK_CONVERT, 121},
    {VK_NONCONVERT, 122},
    {VK_MEDIA_PREV_TRACK, 125},
    {VK_KANJI, 126},
    {VK_OEM_AX, 128},
    {VK_MEDIA_NEXT_TRACK, 130},
    {VK_PAUSE, 132},
    {VK_PRIOR, 133},
    {VK_NEXT, 134},
    {VK_LAUNCH_MAIL, 136},
    {VK_LAUNCH_MEDIA_SELECT, 137},
    {VK_VOLUME_MUTE, 138},
    {VK_MEDIA_PLAY_PAUSE, 140},
    {VK_MEDIA_STOP, 141},
    {VK_VOLUME_DOWN, 142},
    {VK_VOLUME_UP, 143},
};

std::array<int32_t, 256> BuildTable()
{
    std::array<int32_t, 256> table;
    // The fill has to come first: the array starts uninitialised, and an entry that no later step
    // writes must read as kNoKeyCode.
    table.fill(kNoKeyCode);
    // The runs join without gaps: digits take 0 to 9, letters 10 to 35, F1 to F15 36 to 50 and the
    // keypad 51 to 60. VK_A + 2, for instance, gets 12.
    for (int i = 0; i < 10; ++i)
        table[VK_0 + i] = i;
    for (int i = 0; i < 26; ++i)
        table[VK_A + i] = 10 + i;
    for (int i = 0; i < 15; ++i)
        table[VK_F1 + i] = 36 + i;
    for (int i = 0; i < 10; ++i)
        table[VK_NUMPAD0 + i] = 51 + i;
    for (const CodePair& pair : kCodes)
        table[pair.virtualKey] = pair.code;
    return table;
}
} // namespace

int32_t KeyCodeFromVirtualKey(uint16_t virtualKey)
{
    static const std::array<int32_t, 256> table = BuildTable();
    // A 16-bit key can exceed the table, so 256 and above get kNoKeyCode instead of an index.
    return virtualKey < table.size() ? table[virtualKey] : kNoKeyCode;
}
} // namespace ZorInput
