// The application object's services for the game world.
#include "Src/Actors/Session/GameSessionHost.h"

#include "Common/Logger.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/States/StateGameMenus.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSound.h"
#include "Src/Game/NoticeBoard.h"
#include "Src/Game/Profile.h"
#include "Src/Level/Level.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Replay/ReplayManager.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/Sound/SoundManagerImpl.h"
#include "Src/SteamAPI/SteamAPI.h"
#include "Src/SteamAPI/SteamStats.h"
#include "ZorGui/StringTable.h"
#include "ZorGui/System.h"

namespace Gnar
{
// Carries out the game world's requests by passing them to the game object, the game actor and a
// few process-wide managers. The helpers are looked up again on every call instead of being
// cached, because many of them can be absent; a method then returns -1, 0, false or null, or does
// nothing, so the world needs no checks of its own. The methods here keep one piece of state,
// m_voicePosition, which Play3DVoice and PlayDialogVoice share. The host holds plain references,
// so the game and its actor must outlive it.
CGameSessionHost::CGameSessionHost(CGame& game, CActorGame& gameActor) : m_game(game), m_gameActor(gameActor)
{
}

Common::CRandom& CGameSessionHost::GetRandom()
{
    return m_game.GetGameRandom();
}

// Uses another generator than GetRandom, so draws made for presentation do not advance the
// sequence that the world's rolls depend on.
Common::CRandom& CGameSessionHost::GetCosmeticRandom()
{
    return m_game.GetInterfaceRandom();
}

void CGameSessionHost::PlayCharacterSound(const char* name, int32_t octree,
                                          const Common::FixedVector3& position)
{
    // Not looped, full volume, no fade, heard from 250 to 2500 units, in the sound category 2.
    constexpr float kMinDistance = 250.0f;
    constexpr float kMaxDistance = 2500.0f;
    constexpr int kCategory = 2;
    if (CGameSound* sound = m_game.GetSound())
        sound->Play3DSound(name, octree, position, false, 1.0f, 0.0f, kMinDistance, kMaxDistance, kCategory);
}

// Starts a looping sound and returns its channel, which the caller keeps for StopSound; -1 means
// there is no sound object. The position goes on as a pointer, unlike the value PlayCharacterSound
// takes.
int32_t CGameSessionHost::PlayLoopSound(uint32_t soundId, int32_t octree,
                                        const Common::FixedVector3* position)
{
    constexpr float kMinDistance = 250.0f;
    constexpr float kMaxDistance = 2500.0f;
    CGameSound* sound = m_game.GetSound();
    return sound ? sound->PlayAttached3DSound(soundId, octree, position, true, 1.0f, 0.0f, kMinDistance,
                                              kMaxDistance)
                 : -1;
}

// Works as PlayLoopSound does, with the same looping and range, but finds the sound by name
// instead of by id.
int32_t CGameSessionHost::PlayAttachedSound(const char* name, int32_t octree,
                                            const Common::FixedVector3* position)
{
    constexpr float kMinDistance = 250.0f;
    constexpr float kMaxDistance = 2500.0f;
    CGameSound* sound = m_game.GetSound();
    return sound ? sound->PlayAttached3DSoundByName(name, octree, position, true, 1.0f, 0.0f, kMinDistance,
                                                    kMaxDistance)
                 : -1;
}

// The channel is not checked here: a -1 from a play call that found no sound object still reaches
// StopChannel once a sound manager exists.
void CGameSessionHost::StopSound(int32_t channel)
{
    CGameSound* sound = m_game.GetSound();
    if (sound && sound->GetSoundManager())
        sound->GetSoundManager()->StopChannel(channel);
}

// Returns the length of the line, not its channel, so a caller cannot stop the voice with this
// result; 0 stands for a line that did not start.
uint32_t CGameSessionHost::Play3DVoice(const char* name, int32_t octree, const Common::FixedVector3& position,
                                       float volume, float minDistance, float maxDistance)
{
    CGameSound* sound = m_game.GetSound();
    uint32_t length = 0;
    // The argument may be gone when the call returns, while the sound goes on reading the
    // position, so it gets the address of the host's own copy. There is one copy for all lines:
    // starting a second one also moves a first that still plays.
    m_voicePosition = position;
    // Only a negative result is a failure; 0 counts as a started voice.
    if (!sound ||
        sound->Play3DVoice(name, &length, octree, &m_voicePosition, volume, minDistance, maxDistance) < 0)
        return 0;
    return length;
}

// Always gives the caller something to write to. The fallback is a static, shared by all hosts and
// not reset here, so its contents mean nothing.
NetSyncCrcs& CGameSessionHost::GetSums()
{
    static NetSyncCrcs s_unsent; // no driver: the sums go nowhere
    CNetCommandManager* manager = m_game.GetCommandManager();
    return manager ? manager->GetCurrentSums() : s_unsent;
}

// Asks for the active manager at each call, so a caller sees a change of the active sheets the
// next time it asks.
DataSheetManager* CGameSessionHost::GetSheets()
{
    return DataSheetManager::GetActive();
}

CLevel* CGameSessionHost::GetLevel()
{
    return CLevel::GetCurrent();
}

bool CGameSessionHost::IsReplayPlaying()
{
    const CReplayManager* replays = m_gameActor.GetReplayManager();
    return replays && replays->IsPlaying();
}

// Reads the header whether or not the replay is playing, so a caller that needs the count of a
// running replay tests IsReplayPlaying too.
int32_t CGameSessionHost::GetReplayPlayerCount()
{
    const CReplayManager* replays = m_gameActor.GetReplayManager();
    return replays ? replays->GetHeader().m_uPlayerCount : 0;
}

bool CGameSessionHost::IsGuiInPlay()
{
    const CActorGui* gui = m_gameActor.GetGuiActor();
    // The cast yields null both for another state and for no state at all, so either one gives
    // false.
    return gui && dynamic_cast<const CStateGuiPlay*>(gui->GetCurrentState()) != nullptr;
}

CActorGui* CGameSessionHost::GetGuiActor()
{
    return m_gameActor.GetGuiActor();
}

void CGameSessionHost::ClearPanelDisplayFlags()
{
    if (CActorGui* gui = m_gameActor.GetGuiActor())
        gui->ClearPanelDisplayFlags();
}

// Returns -1 when there is no GUI or when its current state is not the play state; otherwise the
// play state supplies the number.
int32_t CGameSessionHost::GetGuiGameplayState()
{
    const CActorGui* gui = m_gameActor.GetGuiActor();
    const auto* play = gui ? dynamic_cast<const CStateGuiPlay*>(gui->GetCurrentState()) : nullptr;
    return play ? play->GetGameplayState() : -1;
}

void CGameSessionHost::ShowScenarioDialog(const char* text, const char* talker)
{
    const CActorGui* gui = m_gameActor.GetGuiActor();
    // One test covers both a missing GUI and a GUI without a scenario HUD; in either case the text
    // is dropped, not queued.
    if (CScenarioHud* hud = gui ? gui->GetScenarioHud() : nullptr)
        hud->ShowDialog(text, talker);
}

void CGameSessionHost::HideScenarioDialog()
{
    const CActorGui* gui = m_gameActor.GetGuiActor();
    if (CScenarioHud* hud = gui ? gui->GetScenarioHud() : nullptr)
        hud->HideDialog();
}

// Voices end through the same StopChannel call as StopSound uses, so both kinds of channel number
// belong to the one sound manager.
void CGameSessionHost::StopVoice(int32_t channel)
{
    CGameSound* sound = m_game.GetSound();
    if (CSoundManagerImpl* manager = sound ? sound->GetSoundManager() : nullptr)
        manager->StopChannel(channel);
}

uint32_t CGameSessionHost::GetVoiceLengthMs(const char* key)
{
    const CGameSound* sound = m_game.GetSound();
    return sound ? sound->GetVoiceLengthMs(key) : 0;
}

// Returns a channel for StopVoice, where Play3DVoice returns a length. Without a talker the line
// plays with no position; with one it plays from where the talker stands now and does not follow
// later movement.
int32_t CGameSessionHost::PlayDialogVoice(const char* key, const CActorCharacter* talker)
{
    CGameSound* sound = m_game.GetSound();
    if (!sound)
        return -1;
    // The play calls fill this in, but the value is dropped: a caller that wants the duration asks
    // GetVoiceLengthMs.
    uint32_t length = 0;
    if (!talker)
        return sound->PlayVoice(key, &length, nullptr);
    // The talker may be in no dungeon the session knows; the octree index is then -1 and the line
    // still plays.
    const CActorDungeon* dungeon = talker->GetSession().GetDungeon(talker->GetCurrentDungeon());
    m_voicePosition = talker->GetPosition();
    // Dialogue carries further than character sounds: 500 to 10000 units here against 250 to 2500
    // there.
    return sound->Play3DVoice(key, &length, dungeon ? dungeon->GetOctreeIndex() : -1, &m_voicePosition, 1.0f,
                              500.0f, 10000.0f);
}

int32_t CGameSessionHost::GetMemberCount()
{
    return m_gameActor.GetScenarioMemberCount();
}

// Asks the driver at the time of the call and returns -1 without one, whereas GetMemberCount goes
// through the game actor.
int32_t CGameSessionHost::GetLocalMemberId()
{
    CNetCommandManager* manager = m_game.GetCommandManager();
    return manager ? manager->GetLocalMemberId() : -1;
}

void CGameSessionHost::RecordMemberDungeon(int32_t memberId, uint8_t dungeonIndex)
{
    if (CNetCommandManager* manager = m_game.GetCommandManager())
        manager->RecordMemberDungeon(memberId, dungeonIndex);
}

CProfile* CGameSessionHost::GetProfile()
{
    return m_gameActor.GetProfile();
}

// Slots 0 to 3 give a reference into the game actor's own setups, so a later SetPlayerSetup on
// that slot shows through it. Any other slot, such as -1 or 4, gives a shared default setup.
const PlayerSetup& CGameSessionHost::GetPlayerSetup(int slot)
{
    static const PlayerSetup s_free;
    return slot >= 0 && slot < 4 ? m_gameActor.GetPlayerSetups()[static_cast<size_t>(slot)] : s_free;
}

void CGameSessionHost::SetPlayerSetup(int slot, const PlayerSetup& setup)
{
    // The range is tested before the cast: -1 as a size_t would become a huge index. A setup for a
    // slot out of range is ignored.
    if (slot >= 0 && slot < 4)
        m_gameActor.GetPlayerSetups()[static_cast<size_t>(slot)] = setup;
}

// Returns -1 if there is no profile or no current campaign, so a stored -1 cannot be told from a
// missing record.
int32_t CGameSessionHost::GetCampaignValue(int32_t key)
{
    const CProfile* profile = m_gameActor.GetProfile();
    const CCampaignInfo* campaign = profile ? profile->GetCurrentCampaign() : nullptr;
    return campaign ? campaign->GetInterScenarioData(key) : -1;
}

bool CGameSessionHost::HasScriptCoroutines()
{
    const CLuaManager* lua = CLuaManager::GetInstance();
    return lua && lua->HasCoroutines();
}

void CGameSessionHost::ResetScriptCoroutines()
{
    if (CLuaManager* lua = CLuaManager::GetInstance())
        lua->ResetCoroutines();
}

bool CGameSessionHost::LoadScriptFile(const char* file)
{
    CLuaManager* lua = CLuaManager::GetInstance();
    return lua && lua->LoadFile(file, nullptr, true);
}

// Note the order: ExecMethod takes the parameters first and the function name second. Without a
// script host the call is skipped and the caller is not told.
void CGameSessionHost::CallScript(const char* function, CLuaParams* params)
{
    if (CLuaManager* lua = CLuaManager::GetInstance())
        lua->ExecMethod(params, function);
}

// Also requires the script host to be started, which LoadScriptFile and CallScript do not test;
// false means no coroutine was begun.
bool CGameSessionHost::StartScriptCoroutine(const char* function, CLuaParams* params, CLuaCoroutine* record)
{
    CLuaManager* lua = CLuaManager::GetInstance();
    return lua && lua->IsStarted() && lua->StartCoroutine(function, params, record);
}

// Both branches must move the stream by the same amount, or everything serialized after this field
// would be misread.
void CGameSessionHost::SerializeScriptCounters(ZorRenderer::Serializer& s)
{
    if (CLuaManager* lua = CLuaManager::GetInstance())
    {
        lua->SerializeCounters(s);
        return;
    }
    int32_t none = 0; // no script host: the field is kept, its value dropped
    s.SerializeInteger(&none);
}

bool CGameSessionHost::IsLoadingSave()
{
    return CSaveManager::IsLoadingNow();
}

// A missing save manager counts as a failed load. On false the change to the menus has already
// been requested, so the caller must not go on with the session.
bool CGameSessionHost::ReadSave(CActorSession& session)
{
    CSaveManager* saves = CSaveManager::GetInstance();
    if (saves && saves->LoadSession(session))
        return true;
    // Nothing of the save was kept: the game goes back to the menus instead of playing an
    // empty world.
    m_gameActor.ChangeState(new CStateGameMenus());
    return false;
}

Gfx::CWorld* CGameSessionHost::GetGraphicsWorld()
{
    return m_game.GetWorld();
}

void CGameSessionHost::DeliverNotice(int notice, const NoticeParams& params)
{
    if (CNoticeBoard* board = m_game.GetNoticeBoard())
        board->Deliver(notice, &params);
}

void CGameSessionHost::SetSoundGroupVolume(int group, float volume)
{
    CGameSound* sound = m_game.GetSound();
    if (CSoundManagerImpl* manager = sound ? sound->GetSoundManager() : nullptr)
        manager->SetGroupVolume(group, volume);
}

// Category 2 is the one PlayCharacterSound gives its sounds.
void CGameSessionHost::StopSoundCategory(int category)
{
    CGameSound* sound = m_game.GetSound();
    if (CSoundManagerImpl* manager = sound ? sound->GetSoundManager() : nullptr)
        manager->StopCategory(category);
}

void CGameSessionHost::SetSpeedFactor(int factor, float value)
{
    // The factor indexes a fixed array in the game object directly, so a value outside it must be
    // dropped here.
    if (factor >= 0 && factor < CGame::SPEED_FACTOR_COUNT)
        m_game.m_afSpeedFactors[factor] = value;
}

bool CGameSessionHost::IsGameLoading()
{
    return m_gameActor.IsWaiting();
}

namespace
{
// Formats into a string used as a buffer of the given size, with a null table when the GUI system
// does not exist. T is passed straight to Sprintf, so it has to match what the text of the key
// expects.
template <typename T> std::string FormatWithTable(const char* key, T value, size_t size)
{
    std::string text(size, '\0');
    ZorGui::System* system = ZorGui::System::GetInstance();
    const size_t length = ZorGui::StringTable::Sprintf(system ? &system->GetStringTable() : nullptr,
                                                       text.data(), size, key, value);
    // Cuts the unused zeros: a 5-character result in a buffer of 64 leaves a string of length 5,
    // not 64.
    text.resize(length);
    return text;
}
} // namespace

std::string CGameSessionHost::FormatText(const char* key, int32_t value, size_t size)
{
    return FormatWithTable(key, value, size);
}

std::string CGameSessionHost::FormatText(const char* key, const char* text, size_t size)
{
    return FormatWithTable(key, text, size);
}

void CGameSessionHost::AddEventLabel(const char* text, SColourARGB colour, int32_t value, void* userData,
                                     bool localized)
{
    CActorGui* gui = m_gameActor.GetGuiActor();
    if (CScenarioHud* hud = gui ? gui->GetScenarioHud() : nullptr)
        hud->AddEvent(text, colour, value, userData, localized);
}

void CGameSessionHost::OnGameEvent(int32_t type, int32_t amount, int32_t key, int32_t filter)
{
    // The amount comes before the type in this call, the reverse of this method's own order.
    if (CSteamStats* stats = CSteamAPI::GetInstance().GetStats())
        stats->OnGameEvent(amount, static_cast<EAchType>(type), key, filter);
}

// Reads the current value and writes it back plus one, so 4 becomes 5.
void CGameSessionHost::RaiseStatistic(int stat)
{
    if (CSteamStats* stats = CSteamAPI::GetInstance().GetStats())
        stats->SetStatValue(stat, stats->GetStatValue(stat) + 1);
}

// Sets the statistic to the number RecordDistinct returns instead of adding to it. Both objects
// are needed: without the statistics, the value is not recorded in the profile either.
void CGameSessionHost::CountDistinctStatistic(int32_t key, int32_t value, int stat)
{
    CSteamStats* stats = CSteamAPI::GetInstance().GetStats();
    CProfile* profile = m_gameActor.GetProfile();
    if (stats && profile)
        stats->SetStatValue(stat, profile->RecordDistinct(key, value));
}

void CGameSessionHost::SetAchievement(int index)
{
    if (CSteamStats* stats = CSteamAPI::GetInstance().GetStats())
        stats->SetAchievement(index, true);
}

// The methods above change statistics without calling StoreStats themselves, so a caller runs this
// after a group of changes.
void CGameSessionHost::StoreStatistics()
{
    if (CSteamStats* stats = CSteamAPI::GetInstance().GetStats())
        stats->StoreStats();
}
} // namespace Gnar
