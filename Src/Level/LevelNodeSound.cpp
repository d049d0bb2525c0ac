// Sound level nodes.
#include "Src/Level/LevelNodeSound.h"

#include <tinyxml.h>

#include <cstring>

#include "Common/Crc32.h"
#include "Common/Math/FixedVector3.h"
#include "Src/Game/GameSound.h"
#include "Src/Level/LevelXml.h"
#include "Src/Sound/SoundManagerImpl.h"

namespace Gnar
{
// Plays a looped-up level sound through the game's sound system, in separate steps. SetSoundFile
// stores the name, derives the id and asks the manager to load the file; Instantiate only notes
// the octree; Activate then starts the sound there. Play keeps the channel it gets, and
// SetPosition and Pause use that channel to reach the playing sound. When there is no sound
// system, the node still holds and saves its values.
CLevelNodeSound::CLevelNodeSound(const TiXmlElement& element, int32_t type)
    : CLevelNode(element, type), m_bEnabled(ReadLevelBool(element, "Enable", false)),
      m_fMinDistance(ReadLevelFloat(element, "MinDist", 300.0f)),
      m_fMaxDistance(ReadLevelFloat(element, "MaxDist", 3000.0f)),
      m_fVolume(ReadLevelFloat(element, "Volume", 1.0f))
{
    // One byte shorter than m_szFileName, so a name read into it fits there whole, with its
    // terminator.
    char name[kFileNameSize - 1] = {};
    ReadLevelText(element, "FileName", name, sizeof(name));
    SetSoundFile(name);
}

CLevelNodeSound::CLevelNodeSound(const CLevelNodeSound& source, int32_t octree, int32_t type)
    : CLevelNode(source, type), m_bEnabled(source.m_bEnabled), m_fMinDistance(source.m_fMinDistance),
      m_fMaxDistance(source.m_fMaxDistance), m_fVolume(source.m_fVolume)
{
    // Goes through SetSoundFile instead of copying the characters, so that the copy also gets its
    // id and requests the load.
    SetSoundFile(source.m_szFileName);
    if (octree >= 0)
        Instantiate(octree);
}

CSoundManagerImpl* CLevelNodeSound::SoundManager() const
{
    CGameSound* sound = GetSound();
    return sound ? sound->GetSoundManager() : nullptr;
}

void CLevelNodeSound::SetSoundFile(const char* name)
{
    // strncpy adds no terminator when the name fills the space, so the last byte is set by hand. A
    // null name is stored as an empty one.
    std::strncpy(m_szFileName, name ? name : "", kFileNameSize - 1);
    m_szFileName[kFileNameSize - 1] = '\0';
    // Made from the stored name after any cut, so that the id and m_szFileName always belong
    // together.
    m_uSoundId = Common::MakeClassId(m_szFileName);
    if (CSoundManagerImpl* manager = SoundManager())
        manager->LoadSound(m_uSoundId, m_szFileName, 1, true, 0, 0);
}

void CLevelNodeSound::SetPosition(const Common::Vector3& position)
{
    CSoundManagerImpl* manager = SoundManager();
    // Only a channel of 0 or more is moved; the node's own position is stored below in every case,
    // and Play starts from it.
    if (manager && m_iChannel >= 0)
        manager->SetChannelPosition(m_iChannel, Common::FixedVector3::FromVector3(position));
    CLevelNode::SetPosition(position);
}

TiXmlElement* CLevelNodeSound::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNode::WriteXml(origin);
    AddLevelText(*element, "FileName", m_szFileName);
    AddLevelText(*element, "Enable", m_bEnabled ? "true" : "false");
    AddLevelFloat(*element, "MinDist", m_fMinDistance);
    AddLevelFloat(*element, "MaxDist", m_fMaxDistance);
    AddLevelFloat(*element, "Volume", m_fVolume);
    return element;
}

void CLevelNodeSound::Instantiate(int32_t octree)
{
    // No sound starts here; the octree is kept until Activate, which does nothing while it is
    // negative.
    m_iOctree = octree;
}

void CLevelNodeSound::Activate()
{
    if (m_iOctree >= 0)
        Play(m_iOctree);
}

void CLevelNodeSound::Play(int32_t octree)
{
    CGameSound* sound = GetSound();
    // Lets a node hold only one channel, so repeated calls do not stack the sound. If Play3DSound
    // gives -1, the next call tries again.
    if (!sound || m_iChannel != -1)
        return;
    m_iChannel = sound->Play3DSound(m_szFileName, octree, Common::FixedVector3::FromVector3(GetPosition()),
                                    true, m_fVolume, 0.0f, m_fMinDistance, m_fMaxDistance, 1);
}

void CLevelNodeSound::Pause(bool paused)
{
    CSoundManagerImpl* manager = SoundManager();
    // Without a channel the request is lost: a pause before Play is not remembered, and the sound
    // then starts as usual.
    if (manager && m_iChannel >= 0)
        manager->SetChannelPaused(m_iChannel, paused);
}
} // namespace Gnar
