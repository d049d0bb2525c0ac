// SdlOutput: SDL2's audio output devices as drivers; the device pulls the mix as float
// stereo at the mixer's rate (SDL converts when the device wants another format).
#pragma once

#include <SDL.h>

#include "Platform/Audio/Output.h"

namespace Audio
{
class SdlOutput : public Output
{
public:
    SdlOutput() = default;
    ~SdlOutput() override;
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    int GetDriverCount() override;
    bool GetDriverName(int driver, std::string& name) override;
    RESULT Start(int driver, int rate, int bufferFrames, MixCallback mix) override;
    void Stop() override;

private:
    bool EnsureAudio();
    static void Callback(void* user, Uint8* stream, int bytes);

    bool m_bAudioStarted = false;
    bool m_bAudioFailed = false;
    SDL_AudioDeviceID m_device = 0;
    MixCallback m_mix;
};
} // namespace Audio
