// The game's sound entry points.
#include "Src/Game/GameSound.h"

#include "Common/Crc32.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "Platform/Audio/SoundFile.h"
#include "Src/Config/Config.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Sound.h"
#include "Src/Database/Sheets/DataSheet_SoundGroup.h"
#include "Src/Database/Sheets/DataSheet_WeaponSounds.h"
#include "Src/Game/UISoundPlayer.h"
#include "Src/Sound/SoundManagerFMOD.h"
#include "Src/Sound/SoundWorldLink.h"
#include "ZorGui/System.h"

namespace Gnar
{
// Loads the sounds of six sheet groups under ids hashed from their names, then serves play
// requests by hashing the given name the same way and passing the id to the sound manager. Init
// has to come first, since it starts the manager, picks the driver, sets the volumes and registers
// the groups below. Requests that carry an octree are dropped with -1 when the world link places
// it in another player's dungeon. Voice file names are also kept by id, so a voice's length can be
// read from its file without the manager.
const CGameSound::CSoundGroupSheet CGameSound::kSoundGroups[6] = {
    {"UI.soundgroup", 5, false},   {"MusicDefault.soundgroup", 0, true}, {"Weapons.soundgroup", 2, false},
    {"Misc.soundgroup", 2, false}, {"Voice.soundgroup", 4, false},       {"Ambient.soundgroup", 1, false},
};

namespace
{
bool HasText(const CSheetText& text)
{
    // The null test has to come first, because the second test reads the first character.
    return !text.IsNull() && text.Get()[0] != '\0';
}

void LoadSheetSound(CSoundManagerImpl& manager, const CDataSheet_Sound& sound, int loadType, bool loop,
                    bool withLoopPoints)
{
    // Only a null file name is stopped here; an empty one passes on to LoadSound, so a caller that
    // must exclude it tests HasText first.
    if (sound.File.IsNull())
        return;
    // Without loop points the sheet's values are ignored and both ends go out as 0. The weapon
    // sounds are loaded that way, a group's own sounds with their points.
    const uint32_t start = withLoopPoints ? uint32_t(sound.LoopStart) : 0;
    const uint32_t end = withLoopPoints ? uint32_t(sound.LoopEnd) : 0;
    manager.LoadSound(CGameSound::GetSoundId(sound.Name.Get()), sound.File.Get(), loadType, loop, start, end);
}

void LoadSheetSounds(CSoundManagerImpl& manager, const TSheetRecords<CDataSheet_Sound>& sounds, int loadType,
                     bool loop, bool withLoopPoints)
{
    for (int i = 0; i < sounds.Count(); ++i)
        if (const CDataSheet_Sound* sound = sounds.GetAt(i))
            LoadSheetSound(manager, *sound, loadType, loop, withLoopPoints);
}
} // namespace

// Delegates so that both constructors set up the members alike. The world link goes to the manager
// as well as to this object; SetWorldLink later replaces only the pointer held here.
CGameSound::CGameSound(Audio::OutputFactory output, CSoundWorldLink* world)
    : CGameSound(std::make_unique<CSoundManagerFMOD>(std::move(output), world), world)
{
}

CGameSound::CGameSound(std::unique_ptr<CSoundManagerImpl> manager, CSoundWorldLink* world)
    : m_pManager(std::move(manager)), m_pUISoundPlayer(std::make_unique<CUISoundPlayer>()), m_pWorld(world)
{
}

CGameSound::~CGameSound()
{
    // Must run while the members still exist: it compares the toolkit's player with
    // m_pUISoundPlayer and detaches it before the unique_ptr frees it. After an earlier Shutdown,
    // or without Init, it does nothing.
    Shutdown();
}

uint32_t CGameSound::GetSoundId(const char* name)
{
    return name ? Common::Crc32String(name, 0xFFFFFFFFu) : 0;
}

bool CGameSound::Init(CConfig& config, DataSheetManager* sheets)
{
    m_bStarted = true;
    m_pManager->Init();
    SelectDriver(config);
    // Each volume is paired with its category number explicitly, as the numbers do not follow the
    // row order: voice is 4 and second voice is 3.
    const struct
    {
        int category;
        float volume;
    } volumes[] = {{0, config.m_fMusicVolume},       {1, config.m_fAmbientVolume},
                   {2, config.m_fEffectsVolume},     {4, config.m_fVoiceVolume},
                   {3, config.m_fSecondVoiceVolume}, {5, config.m_fInterfaceVolume},
                   {6, config.m_fMasterVolume}};
    for (const auto& v : volumes)
        m_pManager->SetCategoryVolume(v.category, v.volume);
    // The owner is set before the toolkit receives the player, so a GUI sound requested right
    // afterwards already has one.
    m_pUISoundPlayer->SetOwner(this);
    if (ZorGui::System* gui = ZorGui::System::GetInstance())
        gui->SetSoundPlayer(m_pUISoundPlayer.get());
    for (const CSoundGroupSheet& group : kSoundGroups)
        RegisterSoundGroup(sheets, group);
    return true;
}

// Maps the configured device to a driver index. 0 or less becomes 0 in both; 1 and 2 use driver 0
// and keep their setting; from 3 up the driver is device - 2, so 3 gives 1 and 4 gives 2.
void CGameSound::SelectDriver(CConfig& config)
{
    const int device = config.m_iSoundDevice;
    int driver = 0;
    if (device <= 0)
        config.m_iSoundDevice = 0;
    else if (device >= 3)
        driver = device - 2;
    // Valid drivers run from 0 to the count - 1. With two drivers, device 4 asks for driver 2, so
    // driver 0 is used and the setting is reset to 0.
    if (driver >= m_pManager->GetDriverCount())
    {
        driver = 0;
        config.m_iSoundDevice = 0;
    }
    m_pManager->SetDriver(driver);
}

void CGameSound::RegisterSoundGroup(DataSheetManager* sheets, const CSoundGroupSheet& group)
{
    const CDataSheet_SoundGroup* sheet = GetSheet<CDataSheet_SoundGroup>(sheets, group.name);
    // A missing sheet skips just this group; Init carries on with the next one.
    if (!sheet)
        return;
    LoadSheetSounds(*m_pManager, sheet->Sounds, group.loadType, group.loop, true);
    // Of the six groups only the voice group, with load type 4, gets here. HasText keeps a null
    // pointer out of the std::string, and emplace keeps the first file when an id occurs twice.
    if (group.loadType == 3 || group.loadType == 4)
        for (int i = 0; i < sheet->Sounds.Count(); ++i)
            if (const CDataSheet_Sound* sound = sheet->Sounds.GetAt(i); sound && HasText(sound->File))
                m_kVoiceFiles.emplace(GetSoundId(sound->Name.Get()), sound->File.Get());
    for (int i = 0; i < sheet->WeaponSounds.Count(); ++i)
    {
        const CDataSheet_WeaponSounds* weapon = sheet->WeaponSounds.GetAt(i);
        if (!weapon)
            continue;
        LoadSheetSounds(*m_pManager, weapon->Sounds, group.loadType, group.loop, false);
        LoadSheetSounds(*m_pManager, weapon->Sounds2, group.loadType, group.loop, false);
        // MainSound is a single record inside the weapon sheet, not a list, and is skipped when
        // its file is null or empty.
        if (HasText(weapon->MainSound.File))
            LoadSheetSound(*m_pManager, weapon->MainSound, group.loadType, group.loop, false);
    }
}

void CGameSound::Update(float rawFrameTimeMs)
{
    m_fLastUpdateMs = rawFrameTimeMs;
    // The sum is a double because a float would stop growing: near 268,435,456 ms, about three
    // days, its steps are 32 ms wide and a 15 ms frame would be lost.
    m_dTotalUpdateMs += rawFrameTimeMs;
    if (m_pManager)
        m_pManager->Update(rawFrameTimeMs);
}

void CGameSound::Shutdown()
{
    if (!m_bStarted)
        return;
    // Cleared at once, so a second call, such as the destructor's, returns at the test above.
    m_bStarted = false;
    if (m_pManager)
        m_pManager->Shutdown();
    m_pUISoundPlayer->SetOwner(nullptr);
    ZorGui::System* gui = ZorGui::System::GetInstance();
    // The toolkit's player is removed only if it is still this object's; one installed by someone
    // else stays.
    if (gui && gui->GetSoundPlayer() == m_pUISoundPlayer.get())
        gui->SetSoundPlayer(nullptr);
}

bool CGameSound::IsOtherPlayersDungeon(int octree) const
{
    if (!m_pWorld || !m_pWorld->HasGameWorld())
        return false;
    const int local = m_pWorld->GetLocalPlayerIndex();
    const int players = m_pWorld->GetPlayerCount();
    // Rejects an index outside the player range, such as the 255 that CGameSoundWorld returns
    // without a session. No sound is held back then.
    if (local < 0 || local > players)
        return false;
    if (octree == m_pWorld->GetDungeonOctree(local))
        return false;
    // Players count from 1. With the local player 1 in octree 10 and player 2 in octree 20, octree
    // 20 gives true, while 10 and an unrelated 30 give false.
    for (int player = 1; player <= players; ++player)
        if (octree == m_pWorld->GetDungeonOctree(player))
            return true;
    return false;
}

void CGameSound::PlayMusic(const char* name, bool event, bool loop, float fadeSeconds)
{
    const uint32_t id = GetSoundId(name);
    // The world is told of the music even when there is no manager to play it.
    if (m_pWorld && m_pWorld->HasGameWorld())
        m_pWorld->SetCurrentMusic(id, event);
    if (m_pManager)
        m_pManager->PlayMusic(id, event, loop, fadeSeconds);
}

void CGameSound::PlayGuiSound(const char* name)
{
    if (m_pManager)
        m_pManager->PlayGuiSound(GetSoundId(name));
}

void CGameSound::Play2DSound(const char* name)
{
    if (m_pManager)
        m_pManager->Play2DSound(GetSoundId(name));
}

int CGameSound::Play3DSound(const char* name, int octree, const Common::FixedVector3& position, bool loop,
                            float volumeFactor, float fadeSeconds, float minDistance, float maxDistance,
                            int category)
{
    if (!m_pManager || IsOtherPlayersDungeon(octree))
        return -1;
    return m_pManager->Play3DSound(GetSoundId(name), octree, position, loop, volumeFactor, fadeSeconds,
                                   minDistance, maxDistance, category);
}

int CGameSound::PlayAttached3DSoundByName(const char* name, int octree, const Common::FixedVector3* position,
                                          bool loop, float volumeFactor, float fadeSeconds, float minDistance,
                                          float maxDistance)
{
    return PlayAttached3DSound(GetSoundId(name), octree, position, loop, volumeFactor, fadeSeconds,
                               minDistance, maxDistance);
}

int CGameSound::PlayAttached3DSound(uint32_t soundId, int octree, const Common::FixedVector3* position,
                                    bool loop, float volumeFactor, float fadeSeconds, float minDistance,
                                    float maxDistance)
{
    if (!m_pManager || IsOtherPlayersDungeon(octree))
        return -1;
    // The category is fixed at 2, the one Init sets to the effects volume, whereas Play3DSound
    // lets the caller choose.
    return m_pManager->PlayAttached3DSound(soundId, octree, position, loop, volumeFactor, fadeSeconds,
                                           minDistance, maxDistance, 2);
}

int CGameSound::PlayVoice(const char* name, uint32_t* lengthMs, CSoundStopListener* listener)
{
    if (!m_pManager)
        return -1;
    return m_pManager->PlayVoice(GetSoundId(name), lengthMs, listener);
}

int CGameSound::Play3DVoice(const char* name, uint32_t* lengthMs, int octree,
                            const Common::FixedVector3* position, float volumeFactor, float minDistance,
                            float maxDistance)
{
    // On this early return lengthMs is not written, so the caller should test for -1 before using
    // it.
    if (!m_pManager || IsOtherPlayersDungeon(octree))
        return -1;
    return m_pManager->Play3DVoice(GetSoundId(name), lengthMs, octree, position, volumeFactor, minDistance,
                                   maxDistance);
}

uint32_t CGameSound::GetVoiceLengthMs(const char* name) const
{
    const auto found = m_kVoiceFiles.find(GetSoundId(name));
    if (found == m_kVoiceFiles.end())
        return 0;
    char path[Common::kDataPathSize];
    if (Common::GetDataPath(path, found->second.c_str(), Common::DATA_KIND_ANY) == 0)
        return 0;
    Audio::SoundFile file;
    // The rate test also guards the division below against zero.
    if (file.OpenFile(path) != Audio::OK || file.Rate() <= 0)
        return 0;
    // Multiplying before dividing keeps the part below a second: 66150 frames at 44100 per second
    // give 1500 ms, where whole-number division first would give 1000.
    return static_cast<uint32_t>(file.Frames() * 1000 / file.Rate());
}
} // namespace Gnar
