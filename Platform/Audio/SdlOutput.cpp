// SDL2 audio devices as the mixer's output.
#include "Platform/Audio/SdlOutput.h"

namespace Audio
{
// Plays the mix through an SDL audio device. The first driver query starts SDL's audio subsystem,
// and the outcome, success or failure, is remembered. Start opens the named device, and from then
// on SDL calls Callback on its own thread to fill each buffer. The device must be closed before
// the subsystem quits and before this object goes, since the callback holds a pointer to it.
SdlOutput::~SdlOutput()
{
    Stop();
    if (m_bAudioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlOutput::EnsureAudio()
{
    if (m_bAudioStarted)
        return true;
    if (m_bAudioFailed)
        return false;
    // SDL picks the system's sound server; SDL_AUDIODRIVER chooses another (e.g. "disk").
    m_bAudioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    m_bAudioFailed = !m_bAudioStarted;
    return m_bAudioStarted;
}

int SdlOutput::GetDriverCount()
{
    if (!EnsureAudio())
        return 0;
    const int count = SDL_GetNumAudioDevices(0);
    return count < 0 ? 0 : count;
}

bool SdlOutput::GetDriverName(int driver, std::string& name)
{
    if (driver < 0 || driver >= GetDriverCount())
        return false;
    const char* text = SDL_GetAudioDeviceName(driver, 0);
    if (!text)
        return false;
    name = text;
    return true;
}

void SdlOutput::Callback(void* user, Uint8* stream, int bytes)
{
    auto* self = static_cast<SdlOutput*>(user);
    // A frame is two floats, 8 bytes, so 4096 bytes are 512 frames.
    const int frames = bytes / int(2 * sizeof(float));
    self->m_mix(reinterpret_cast<float*>(stream), frames);
}

RESULT SdlOutput::Start(int driver, int rate, int bufferFrames, MixCallback mix)
{
    // The old device has to be closed before m_mix is replaced, since its callback may be calling
    // it.
    Stop();
    std::string name;
    if (!GetDriverName(driver, name))
        return ERR_OUTPUT_INIT;
    m_mix = std::move(mix);
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = Uint16(bufferFrames);
    wanted.callback = &SdlOutput::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    m_device = SDL_OpenAudioDevice(name.c_str(), 0, &wanted, &obtained, 0);
    if (m_device == 0)
        return ERR_OUTPUT_CREATEBUFFER;
    // SDL opens devices paused, so the callback begins here.
    SDL_PauseAudioDevice(m_device, 0);
    return OK;
}

void SdlOutput::Stop()
{
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    m_device = 0;
}
} // namespace Audio
