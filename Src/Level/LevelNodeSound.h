// CLevelNodeSound (type 27): a looping positioned ambient sound. Its file name is declared to
// the sound manager as a sound; activation starts it once in the node's octree, at the node's
// position, between its minimum and maximum distance, at its volume.
#pragma once

#include <cstdint>

#include "Src/Level/LevelNode.h"

namespace Gnar
{
class CSoundManagerImpl;

class CLevelNodeSound : public CLevelNode
{
public:
    static constexpr int32_t kType = 27;
    static constexpr int kFileNameSize = 128;

    // FileName (at most 126 characters), Enable (false), MinDist (300), MaxDist (3000),
    // Volume (1.0); then the sound is declared.
    CLevelNodeSound(const TiXmlElement& element, int32_t type);
    // The values and the file name of source, no channel; the octree when 0 or more.
    CLevelNodeSound(const CLevelNodeSound& source, int32_t octree, int32_t type);

    // Moves the playing sound, then stores the position.
    void SetPosition(const Common::Vector3& position) override;
    // FileName, Enable, MinDist, MaxDist, Volume after the common children.
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;
    // Plays in the stored octree when it is 0 or more.
    void Activate() override;
    // Only stores the octree.
    void Instantiate(int32_t octree) override;
    void PauseSound(bool paused) override { Pause(paused); }

    // Keeps the name (at most 127 characters) and declares it to the sound manager, if any.
    virtual void SetSoundFile(const char* name);
    // Pauses or resumes the node's channel.
    virtual void Pause(bool paused);
    // Starts the looping 3D ambient sound unless the node already has a channel.
    virtual void Play(int32_t octree);

    const char* GetFileName() const { return m_szFileName; }
    uint32_t GetSoundId() const { return m_uSoundId; }
    int32_t GetChannel() const { return m_iChannel; }
    bool IsEnabled() const { return m_bEnabled; }
    float GetMinDistance() const { return m_fMinDistance; }
    float GetMaxDistance() const { return m_fMaxDistance; }
    float GetVolume() const { return m_fVolume; }
    int32_t GetOctree() const { return m_iOctree; }

private:
    // The sound manager of the node's game sound, or null.
    CSoundManagerImpl* SoundManager() const;

    char m_szFileName[kFileNameSize] = {};
    uint32_t m_uSoundId = 0;
    int32_t m_iChannel = -1;
    bool m_bEnabled = false;
    float m_fMinDistance = 300.0f;
    float m_fMaxDistance = 3000.0f;
    float m_fVolume = 1.0f;
    int32_t m_iOctree = -1;
};
} // namespace Gnar
