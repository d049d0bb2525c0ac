// GameClock: the game's scaled clock as the renderer reads it. The game installs the reader of
// its own microsecond counter; without one the clock stands at 0.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class GameClock
{
public:
    using Reader = uint64_t (*)();

    // Null uninstalls.
    static void Install(Reader reader);
    static uint64_t GetMicroseconds();
    // The counter times 0.000001.
    static float GetSeconds();
};
} // namespace ZorRenderer
