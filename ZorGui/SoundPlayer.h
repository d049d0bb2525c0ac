// SoundPlayer: what the GUI toolkit plays its named sounds through; the game installs one in the
// GUI system.
#pragma once

#include <cstdint>

namespace ZorGui
{
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Plays the sound of that name; non-zero when the request was taken.
    virtual uint8_t Play(const char* name) = 0;
    // Does nothing; kept in the interface's order.
    virtual void Reserved() {}
};
} // namespace ZorGui
