// System: the audio stand-in's centre. It lists the output's drivers, creates sounds, sound
// groups and channel groups, plays sounds on its channels, holds the 3D listener and the
// reverb instances, and mixes every playing channel into interleaved stereo floats: linear
// resampling to the mixer rate, channel, sound-group, channel-group and master volumes, 3D
// roll-off and panning, and the reverb sends. One lock guards all of it, so the output's
// thread may mix while the game thread calls.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Audio/AudioTypes.h"
#include "Platform/Audio/Channel.h"
#include "Platform/Audio/ChannelGroup.h"
#include "Platform/Audio/Output.h"
#include "Platform/Audio/Reverb.h"
#include "Platform/Audio/Sound.h"
#include "Platform/Audio/SoundGroup.h"

namespace Audio
{
class System;

// Creates a system on the output the factory makes (SDL's devices when none is given).
RESULT System_Create(System** system, const OutputFactory& output = OutputFactory());

class System
{
public:
    static constexpr unsigned int kVersion = 0x00044200;
    static constexpr int kMaxChannels = 128;
    static constexpr int kDefaultRate = 48000;
    static constexpr int kDefaultBufferFrames = 1024;

    RESULT getVersion(unsigned int* version) const;
    RESULT getNumDrivers(int* count);
    RESULT getDriverInfo(int driver, char* name, int nameLength);
    RESULT getDriverCaps(int driver, CAPS* caps, int* minFrequency, int* maxFrequency, SPEAKERMODE* mode);
    RESULT getDriver(int* driver) const;
    // Before init it picks the driver init opens; after it, the output moves to that driver.
    RESULT setDriver(int driver);
    RESULT setOutput(OUTPUTTYPE output);
    RESULT getOutput(OUTPUTTYPE* output) const;
    RESULT setSpeakerMode(SPEAKERMODE mode);
    RESULT getSpeakerMode(SPEAKERMODE* mode) const;
    RESULT setDSPBufferSize(unsigned int length, int count);
    RESULT getDSPBufferSize(unsigned int* length, int* count) const;
    RESULT setSoftwareFormat(int rate, SOUND_FORMAT format, int outputChannels, int maxInputChannels,
                             DSP_RESAMPLER resampler);
    RESULT getSoftwareFormat(int* rate, SOUND_FORMAT* format, DSP_RESAMPLER* resampler) const;
    RESULT init(int maxChannels, INITFLAGS flags, void* driverData);
    RESULT getInitFlags(INITFLAGS* flags) const;
    RESULT set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    RESULT get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const;
    RESULT set3DListenerAttributes(int listener, const VECTOR* position, const VECTOR* velocity,
                                   const VECTOR* forward, const VECTOR* up);
    RESULT get3DListenerAttributes(int listener, VECTOR* position, VECTOR* forward, VECTOR* up) const;
    // The instance named by properties->Instance (0..3).
    RESULT setReverbProperties(const REVERB_PROPERTIES* properties);
    RESULT getReverbProperties(int instance, REVERB_PROPERTIES* properties) const;

    // Loads a file: whole as a sample, or opened as a stream with MODE_CREATESTREAM. A missing,
    // damaged or unsupported file fails and creates nothing.
    RESULT createSound(const char* path, MODE mode, void* extraInfo, Sound** sound);
    RESULT createSoundGroup(const char* name, SoundGroup** group);
    RESULT createChannelGroup(const char* name, ChannelGroup** group);
    RESULT getMasterChannelGroup(ChannelGroup** group);
    // Starts a sound on the lowest free channel (CHANNEL_FREE) or on the given one.
    RESULT playSound(int channelIndex, Sound* sound, bool paused, Channel** channel);
    RESULT getChannel(int index, Channel** channel);
    RESULT getChannelsPlaying(int* count) const;
    RESULT update();
    // Stops the output and frees everything the system made.
    RESULT release();

    // Mixes the next frames into out (interleaved stereo). The output's thread calls it; with
    // no device the caller does, and reads the mix.
    void Mix(float* out, int frames);
    int GetRate() const { return m_rate; }
    bool IsDeviceRunning() const { return m_bDeviceRunning; }
    std::recursive_mutex& GetLock() const { return m_lock; }

private:
    friend class Channel;
    friend class ChannelGroup;
    friend class Sound;
    friend class SoundGroup;
    friend RESULT System_Create(System** system, const OutputFactory& output);

    explicit System(std::unique_ptr<Output> output);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    RESULT StartOutput();
    void StopOutput();
    void MixChannel(Channel& channel, float* out, int frames);
    void PanGains(const Channel& channel, float& left, float& right) const;
    void ReleaseSound(Sound* sound);
    void ReleaseSoundGroup(SoundGroup* group);
    void ReleaseChannelGroup(ChannelGroup* group);

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<Output> m_pOutput;
    bool m_bInitialised = false;
    bool m_bDeviceRunning = false;
    int m_driver = 0;
    OUTPUTTYPE m_outputType = OUTPUTTYPE_AUTODETECT;
    SPEAKERMODE m_speakerMode = SPEAKERMODE_STEREO;
    unsigned int m_bufferLength = kDefaultBufferFrames;
    int m_bufferCount = 4;
    int m_rate = kDefaultRate;
    SOUND_FORMAT m_format = SOUND_FORMAT_PCM16;
    DSP_RESAMPLER m_resampler = DSP_RESAMPLER_LINEAR;
    INITFLAGS m_initFlags = INIT_NORMAL;
    float m_dopplerScale = 1.0f;
    float m_distanceFactor = 1.0f;
    float m_rolloffScale = 1.0f;
    VECTOR m_listenerPosition;
    VECTOR m_listenerForward{0.0f, 0.0f, 1.0f};
    VECTOR m_listenerUp{0.0f, 1.0f, 0.0f};
    Reverb m_reverbs[kReverbInstances];

    std::vector<std::unique_ptr<Channel>> m_channels;
    std::vector<std::unique_ptr<Sound>> m_sounds;
    std::vector<std::unique_ptr<SoundGroup>> m_soundGroups;
    std::vector<std::unique_ptr<ChannelGroup>> m_channelGroups;
    std::unique_ptr<ChannelGroup> m_pMaster;
    std::vector<float> m_reverbInput[kReverbInstances];
};
} // namespace Audio
