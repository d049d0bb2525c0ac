// CGameSound: the game's front to sound. It owns the sound manager and the GUI sound player,
// starts the manager from the configuration (driver, category volumes), registers the sounds
// of the six sound-group sheets, installs the GUI sound player, and plays sounds by name,
// keeping 3D sounds out of other players' dungeons. The main loop calls Init once, Update
// every frame with the raw frame time in milliseconds, and Shutdown before deleting it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Common/Math/FixedVector3.h"
#include "Platform/Audio/Output.h"

namespace Gnar
{
class CConfig;
class CSoundManagerImpl;
class CSoundStopListener;
class CSoundWorldLink;
class CUISoundPlayer;
class DataSheetManager;

class CGameSound
{
public:
    // The sound-group sheets in registration order, with their load type and loop flag.
    struct CSoundGroupSheet
    {
        const char* name;
        int loadType;
        bool loop;
    };
    static const CSoundGroupSheet kSoundGroups[6];

    // Creates the manager on the output (SDL's devices when empty) and the GUI sound player.
    explicit CGameSound(Audio::OutputFactory output = {}, CSoundWorldLink* world = nullptr);
    // Runs over a manager of the caller's.
    CGameSound(std::unique_ptr<CSoundManagerImpl> manager, CSoundWorldLink* world);
    ~CGameSound();
    CGameSound(const CGameSound&) = delete;
    CGameSound& operator=(const CGameSound&) = delete;

    // Starts sound from the configuration (its Device is written back when it changes) and the
    // sound-group sheets of the manager. Always true.
    bool Init(CConfig& config, DataSheetManager* sheets);
    // The per-frame step with the raw frame time in milliseconds.
    void Update(float rawFrameTimeMs);
    // Shuts the manager down and takes the GUI sound player out of the toolkit (once after Init).
    void Shutdown();

    bool IsStarted() const { return m_bStarted; }
    float GetLastUpdateMs() const { return m_fLastUpdateMs; }
    // The raw milliseconds of every update since construction.
    double GetTotalUpdateMs() const { return m_dTotalUpdateMs; }
    CSoundManagerImpl* GetSoundManager() const { return m_pManager.get(); }
    CUISoundPlayer* GetUISoundPlayer() const { return m_pUISoundPlayer.get(); }
    void SetWorldLink(CSoundWorldLink* world) { m_pWorld = world; }

    // Crc32String (name, 0xFFFFFFFF); 0 for a null name.
    static uint32_t GetSoundId(const char* name);

    void PlayMusic(const char* name, bool event, bool loop, float fadeSeconds);
    void PlayGuiSound(const char* name);
    void Play2DSound(const char* name);
    // The channel index, or -1 when nothing plays (another player's dungeon, no manager).
    int Play3DSound(const char* name, int octree, const Common::FixedVector3& position, bool loop,
                    float volumeFactor, float fadeSeconds, float minDistance, float maxDistance,
                    int category);
    int PlayAttached3DSoundByName(const char* name, int octree, const Common::FixedVector3* position,
                                  bool loop, float volumeFactor, float fadeSeconds, float minDistance,
                                  float maxDistance);
    int PlayAttached3DSound(uint32_t soundId, int octree, const Common::FixedVector3* position, bool loop,
                            float volumeFactor, float fadeSeconds, float minDistance, float maxDistance);
    int PlayVoice(const char* name, uint32_t* lengthMs, CSoundStopListener* listener);
    int Play3DVoice(const char* name, uint32_t* lengthMs, int octree, const Common::FixedVector3* position,
                    float volumeFactor, float minDistance, float maxDistance);
    // The length of a voice of the voice sheets as its file gives it, whatever the audio device
    // does (the same on every peer); 0 for a name without a readable file.
    uint32_t GetVoiceLengthMs(const char* name) const;

private:
    void SelectDriver(CConfig& config);
    void RegisterSoundGroup(DataSheetManager* sheets, const CSoundGroupSheet& group);
    // True for an octree of another player's dungeon while a game world runs.
    bool IsOtherPlayersDungeon(int octree) const;

    std::unique_ptr<CSoundManagerImpl> m_pManager;
    // The files of the voice sheets' sounds by sound id.
    std::map<uint32_t, std::string> m_kVoiceFiles;
    std::unique_ptr<CUISoundPlayer> m_pUISoundPlayer;
    CSoundWorldLink* m_pWorld;
    bool m_bStarted = false;
    float m_fLastUpdateMs = 0.0f;
    double m_dTotalUpdateMs = 0.0;
};
} // namespace Gnar
