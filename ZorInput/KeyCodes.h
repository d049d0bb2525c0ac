// The input library's key codes 0..144 and the virtual keys that produce them.
#pragma once

#include <cstdint>

namespace ZorInput
{
constexpr int32_t kKeyCodeCount = 145;
// The code of every key the table does not name.
constexpr int32_t kNoKeyCode = 144;
// The code of a character event.
constexpr int32_t kCharacterCode = -1;

// The key code of a virtual key (kNoKeyCode for any key without one).
int32_t KeyCodeFromVirtualKey(uint16_t virtualKey);
} // namespace ZorInput
