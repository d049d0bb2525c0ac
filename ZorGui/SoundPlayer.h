// SoundPlayer: the interface the GUI toolkit plays its named sounds through, and the one
// installed player (null when none), kept here until the GUI system owns it.
#pragma once

namespace ZorGui
{
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Plays the sound of that name; true when the request was taken.
    virtual bool PlaySound(const char* name) = 0;
    // Does nothing; kept in the interface's order.
    virtual void Reserved() {}
};

void SetSoundPlayer(SoundPlayer* player);
SoundPlayer* GetSoundPlayer();
} // namespace ZorGui
