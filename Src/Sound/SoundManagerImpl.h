// CSoundManagerImpl: the one sound manager of the game behind an abstract interface. Sounds
// are known by their sound id (Crc32String (name, 0xFFFFFFFF)) and play in volume categories:
// 0 music, 1 ambient, 2 effects, 3 voices in 2D, 4 voices in 3D, 5 interface, 6 master.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"

namespace Gnar
{
class CSoundStopListener;

class CSoundManagerImpl
{
public:
    static constexpr int kCategoryCount = 7;
    static constexpr int kMasterCategory = 6;
    static constexpr int kDriverNameSize = 256;

    virtual ~CSoundManagerImpl() = default;
    // Starts the sound system; false only when it is too old. Called before anything else.
    virtual bool Init() = 0;
    // Stops every channel, frees every sound and group, and the system.
    virtual void Shutdown() = 0;
    // The per-frame step: mutes, waits and fades, then the system's update.
    virtual void Update(float frameTimeMs) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual float GetMasterVolume() = 0;
    // Group 0 is the music sound group, group 2 the effect sound group (at half the volume).
    virtual void SetGroupVolume(int group, float volume) = 0;
    virtual void SetCategoryVolume(int category, float volume) = 0;
    virtual float GetCategoryVolume(int category) = 0;
    // The id playing on a live channel; 0 otherwise.
    virtual uint32_t GetChannelSoundId(int channel) = 0;
    virtual void SetListener(const Common::Vector3& position, const Common::Vector3& direction,
                             const Common::Vector3& ignored, int listener) = 0;
    // Registers a sound under its id by load type (0 music ... 5 interface); nothing when known.
    virtual void LoadSound(uint32_t soundId, const char* fileName, int loadType, bool loop,
                           uint32_t loopStartMs, uint32_t loopEndMs) = 0;
    // Stops every channel of a category at once, -1 for all.
    virtual void StopCategory(int category) = 0;
    virtual void PauseVoices() = 0;
    virtual void ResumeVoices() = 0;
    virtual void PlayMusic(uint32_t soundId, bool event, bool loop, float fadeSeconds) = 0;
    virtual void StopMusic(bool event) = 0;
    virtual void PauseMusic(bool event) = 0;
    virtual void ResumeMusic(bool event) = 0;
    virtual void PlayGuiSound(uint32_t soundId) = 0;
    virtual void Play2DSound(uint32_t soundId) = 0;
    // The channel index, or -1 when nothing plays.
    virtual int Play3DSound(uint32_t soundId, int octree, const Common::FixedVector3& position, bool loop,
                            float volumeFactor, float fadeSeconds, float minDistance, float maxDistance,
                            int category) = 0;
    // As Play3DSound, the channel following the position (which must outlive the sound).
    virtual int PlayAttached3DSound(uint32_t soundId, int octree, const Common::FixedVector3* position,
                                    bool loop, float volumeFactor, float fadeSeconds, float minDistance,
                                    float maxDistance, int category) = 0;
    virtual int PlayVoice(uint32_t soundId, uint32_t* lengthMs, CSoundStopListener* listener) = 0;
    virtual int Play3DVoice(uint32_t soundId, uint32_t* lengthMs, int octree,
                            const Common::FixedVector3* position, float volumeFactor, float minDistance,
                            float maxDistance) = 0;
    // Fades a channel out (or stops it at the next update when it has no fade).
    virtual void StopChannel(int channel) = 0;
    virtual void SetChannelPaused(int channel, bool paused) = 0;
    virtual void SetChannelPosition(int channel, const Common::FixedVector3& position) = 0;
    // Does nothing; kept in the interface's order.
    virtual void Reserved() {}
    virtual int GetDriverCount() = 0;
    virtual bool SetDriver(int driver) = 0;
    virtual int GetDriver() = 0;
    virtual bool GetDriverName(int driver, char* name) = 0;
};
} // namespace Gnar
