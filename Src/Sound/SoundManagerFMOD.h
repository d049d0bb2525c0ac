// CSoundManagerFMOD: the sound manager over the audio system (Platform/Audio). It keeps the
// table of sounds by id, 128 channel slots (slot i is the system's channel i) with their
// small state machine of delayed starts and fades, one channel group per octree (muted while
// the octree is not displayed), the normal and the event music, seven category volumes, the
// "music" and "effect" sound groups, two reverb instances, and the text of the last error.
#pragma once

#include <cstdint>
#include <string>

#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"
#include "Platform/Audio/System.h"
#include "Src/Sound/SoundManagerImpl.h"

namespace Gnar
{
class CSoundWorldLink;

class CSoundManagerFMOD : public CSoundManagerImpl
{
public:
    static constexpr unsigned int kRequiredVersion = 0x44200;
    static constexpr int kChannelCount = 128;
    static constexpr int kNameSize = 64;
    static constexpr float kWaitSeconds = 0.5f;
    static constexpr uint32_t kNoSound = 0xFFFFFFFFu;

    enum EChannelState
    {
        STATE_PLAYING = 0,
        STATE_FREE = 1,
        STATE_PAUSED = 2,
        STATE_FADE_IN = 3,
        STATE_FADE_OUT = 4,
        STATE_START = 5,
        STATE_WAIT_START = 6,
        STATE_WAIT_FADE_OUT = 7,
        STATE_STOP = 8,
        STATE_PAUSE = 9,
    };

    struct CSoundEntry
    {
        Audio::Sound* pSound = nullptr; // null for a stream created on demand, until played
        Audio::MODE mode = 0;
        uint32_t loopStart = 0; // ms
        uint32_t loopEnd = 0;   // ms; an on-demand stream's length once created
        char szFileName[kNameSize] = {};
    };

    struct CChannelSlot
    {
        const Common::FixedVector3* pFollowed = nullptr;
        Audio::Channel* pChannel = nullptr;
        uint32_t loopStart = 0;
        uint32_t loopEnd = 0;
        bool bLoop = false;
        float startVolume = 0.0f;
        float targetVolume = 1.0f;
        float elapsed = 0.0f;  // seconds
        float duration = 0.0f; // seconds
        int category = -1;
        int state = STATE_FREE;
        int stateAfterFadeOut = STATE_FREE;
        CSoundStopListener* pStopListener = nullptr;
        uint32_t soundId = 0;
    };

    // The system is made on the output the factory gives (SDL's devices when empty).
    explicit CSoundManagerFMOD(Audio::OutputFactory output = {}, CSoundWorldLink* world = nullptr);
    ~CSoundManagerFMOD() override;
    CSoundManagerFMOD(const CSoundManagerFMOD&) = delete;
    CSoundManagerFMOD& operator=(const CSoundManagerFMOD&) = delete;

    void SetWorldLink(CSoundWorldLink* world) { m_pWorld = world; }

    bool Init() override;
    void Shutdown() override;
    void Update(float frameTimeMs) override;
    void SetMasterVolume(float volume) override;
    float GetMasterVolume() override;
    void SetGroupVolume(int group, float volume) override;
    void SetCategoryVolume(int category, float volume) override;
    float GetCategoryVolume(int category) override;
    uint32_t GetChannelSoundId(int channel) override;
    void SetListener(const Common::Vector3& position, const Common::Vector3& direction,
                     const Common::Vector3& ignored, int listener) override;
    void LoadSound(uint32_t soundId, const char* fileName, int loadType, bool loop, uint32_t loopStartMs,
                   uint32_t loopEndMs) override;
    void StopCategory(int category) override;
    void PauseVoices() override;
    void ResumeVoices() override;
    void PlayMusic(uint32_t soundId, bool event, bool loop, float fadeSeconds) override;
    void StopMusic(bool event) override;
    void PauseMusic(bool event) override;
    void ResumeMusic(bool event) override;
    void PlayGuiSound(uint32_t soundId) override;
    void Play2DSound(uint32_t soundId) override;
    int Play3DSound(uint32_t soundId, int octree, const Common::FixedVector3& position, bool loop,
                    float volumeFactor, float fadeSeconds, float minDistance, float maxDistance,
                    int category) override;
    int PlayAttached3DSound(uint32_t soundId, int octree, const Common::FixedVector3* position, bool loop,
                            float volumeFactor, float fadeSeconds, float minDistance, float maxDistance,
                            int category) override;
    int PlayVoice(uint32_t soundId, uint32_t* lengthMs, CSoundStopListener* listener) override;
    int Play3DVoice(uint32_t soundId, uint32_t* lengthMs, int octree, const Common::FixedVector3* position,
                    float volumeFactor, float minDistance, float maxDistance) override;
    void StopChannel(int channel) override;
    void SetChannelPaused(int channel, bool paused) override;
    void SetChannelPosition(int channel, const Common::FixedVector3& position) override;
    int GetDriverCount() override;
    bool SetDriver(int driver) override;
    int GetDriver() override;
    bool GetDriverName(int driver, char* name) override;

    // The mode a load type and loop flag give.
    static Audio::MODE ModeForLoadType(int loadType, bool loop);

    // Inspection of the manager's own state.
    Audio::System* GetSystem() const { return m_pSystem; }
    const std::string& GetLastError() const { return m_lastError; }
    const CSoundEntry* FindSound(uint32_t soundId) const { return m_sounds.Find(soundId); }
    const CChannelSlot* GetSlot(int channel) const;
    Audio::ChannelGroup* FindChannelGroup(int octree) const;
    Audio::SoundGroup* GetMusicGroup() const { return m_pMusicGroup; }
    Audio::SoundGroup* GetEffectGroup() const { return m_pEffectGroup; }
    int GetMusicChannel(bool event) const { return event ? m_eventMusicChannel : m_musicChannel; }

private:
    Audio::RESULT Check(Audio::RESULT result);
    void InitOutput();
    void CreateReverbs();
    void RunSlot(int index, float dt);
    void SetSlotVolume(CChannelSlot& slot, float volume);
    // Starts a sound paused on a free channel; -1 when no channel results.
    int StartPaused(Audio::Sound* sound);
    int Start3D(uint32_t soundId, Audio::Sound* sound, int octree, const Common::FixedVector3& position,
                float volumeFactor, float fadeSeconds, float minDistance, float maxDistance, int category);
    Audio::ChannelGroup* GetOrCreateChannelGroup(int octree);
    int ReverbInstanceFor(int category, int octree) const;
    void ApplyReverb(Audio::Channel* channel, int instance);
    // Creates an on-demand stream of the entry afresh in the mode; false when it fails.
    bool CreateOnDemand(CSoundEntry& entry, Audio::MODE mode);
    void Play2D(uint32_t soundId, int category);
    // The music slot's channel waits and fades out to a stop; the slot forgets it.
    void FadeOutMusic(bool event);
    bool IsLive(int channel) const;
    void ResetSlot(CChannelSlot& slot);

    Audio::OutputFactory m_outputFactory;
    CSoundWorldLink* m_pWorld;
    Common::TMap<uint32_t, CSoundEntry> m_sounds;
    Common::TArray<CChannelSlot> m_slots;
    Common::TMap<int, Audio::ChannelGroup*> m_channelGroups;
    std::string m_lastError;
    float m_volumes[kCategoryCount] = {};
    Audio::System* m_pSystem = nullptr;
    int m_musicChannel = -1;
    int m_eventMusicChannel = -1;
    float m_listener[3] = {};
    Audio::SoundGroup* m_pMusicGroup = nullptr;
    Audio::SoundGroup* m_pEffectGroup = nullptr;
};
} // namespace Gnar
