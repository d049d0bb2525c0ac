// ISessionHost: the services of the program that the game world of a running game calls. The
// application object stands behind it in the game (CGameSessionHost); tests give a world a
// host of their own, so that several worlds can run side by side in one process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"
#include "Src/Actors/Gui/ColourARGB.h"

namespace Common
{
class CRandom;
}

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
namespace Gfx
{
class CWorld;
}
class CActorCamera;
class CActorGui;
class CActorCharacter;
class CActorDungeon;
class CActorSession;
class CLevel;
class CLuaCoroutine;
class CLuaParams;
class CProfile;
class DataSheetManager;
struct NetSyncCrcs;
struct NoticeParams;
struct PlayerSetup;

class ISessionHost
{
public:
    virtual ~ISessionHost() = default;

    // Lockstep state: everything here is the same on every peer.
    // The shared generator that the scenario-start command seeded.
    virtual Common::CRandom& GetRandom() = 0;
    // The sums of the current simulation step.
    virtual NetSyncCrcs& GetSums() = 0;
    // The data sheets of the game; null when none are loaded.
    virtual DataSheetManager* GetSheets() = 0;
    // The level loader of the running game; null when there is none.
    virtual CLevel* GetLevel() = 0;

    // Players of the match.
    virtual bool IsReplayPlaying() = 0;
    // The player count of the replay being played back.
    virtual int32_t GetReplayPlayerCount() = 0;
    // The members of the network session.
    virtual int32_t GetMemberCount() = 0;
    // The local member id; -1 when not connected.
    virtual int32_t GetLocalMemberId() = 0;
    // Hands the lockstep driver the dungeon a member plays.
    virtual void RecordMemberDungeon(int32_t memberId, uint8_t dungeonIndex) = 0;
    // The game actor's player slot 0 to 3.
    virtual const PlayerSetup& GetPlayerSetup(int slot) = 0;
    // Stores a player slot 0 to 3 read from a save.
    virtual void SetPlayerSetup(int slot, const PlayerSetup& setup) = 0;
    // The inter-scenario value of the current campaign record under key; -1 without a record.
    virtual int32_t GetCampaignValue(int32_t key) = 0;

    // Scripts.
    // Whether the script host still holds coroutines.
    virtual bool HasScriptCoroutines() = 0;
    // Empties the script host's coroutine table and sets its next coroutine id to 0.
    virtual void ResetScriptCoroutines() = 0;
    // Loads a script file (forced); false when it could not be run.
    virtual bool LoadScriptFile(const char* file) = 0;
    // Runs a global script function with the arguments (null for none).
    virtual void CallScript(const char* function, CLuaParams* params) = 0;
    // Starts a global script function as a coroutine held by the record, on the world's own
    // script host; false when it could not start.
    virtual bool StartScriptCoroutine(const char* function, CLuaParams* params, CLuaCoroutine* record) = 0;
    // The script host's piece of the world's save: its next coroutine id (reading also
    // empties the coroutine table to that many slots).
    virtual void SerializeScriptCounters(ZorRenderer::Serializer& s) = 0;
    // Told after a dungeon's script was started; the game does nothing more here (a test
    // gives a dungeon its units).
    virtual void OnDungeonStarted(CActorDungeon&) {}

    // Saves.
    virtual bool IsLoadingSave() = 0;
    // Lets the save manager read the save into the world; false when it failed.
    virtual bool ReadSave(CActorSession& session) = 0;

    // Presentation: nothing of this is read back by the rules.
    virtual Gfx::CWorld* GetGraphicsWorld() = 0;
    virtual CActorCamera* GetCamera() = 0;
    virtual void DeliverNotice(int notice, const NoticeParams& params) = 0;
    virtual void SetSoundGroupVolume(int group, float volume) = 0;
    virtual void StopSoundCategory(int category) = 0;
    virtual void SetSpeedFactor(int factor, float value) = 0;
    virtual void SetCutSceneFlag(bool running) = 0;
    // Whether the interface is in its in-game state with its panel shown.
    virtual bool IsInGamePanelShown() { return false; }
    // Whether the interface's current state is the play screen.
    virtual bool IsGuiInPlay() { return false; }
    // Deletes the floating in-game texts of the interface.
    virtual void ClearInGameTexts() = 0;
    // Clears the display flag of the GUI actor's current panel and of its two held panels.
    virtual void ClearPanelDisplayFlags() = 0;
    // The ambient colour of the deferred lighting.
    virtual void SetAmbientColour(const Common::Vector3& colour) = 0;
    // A floating label over a cell of a dungeon, shown while that dungeon is on screen (in the
    // central zone not over a fogged cell); colour 0xAARRGGBB.
    virtual void AddCellInGameText(int8_t /*dungeon*/, int32_t /*cell*/, const char* /*text*/,
                                   uint32_t /*colour*/)
    {
    }
    // The game actor's loading flag: set while a new or saved game is being prepared.
    virtual bool IsGameLoading() = 0;
    // The localized text of a key formatted with one integer or one text, in size characters
    // with the terminator (the string table's Sprintf); the key stands for a key without text.
    virtual std::string FormatText(const char* key, int32_t value, size_t size) = 0;
    virtual std::string FormatText(const char* key, const char* text, size_t size) = 0;
    // An in-game event label on the scenario HUD (the text a localisation key when localized);
    // nothing while there is no HUD.
    virtual void AddEventLabel(const char* text, SColourARGB colour, int32_t value, void* userData,
                               bool localized) = 0;
    // The local player's statistics and achievements hear of a game event.
    virtual void OnGameEvent(int32_t type, int32_t amount, int32_t key, int32_t filter) = 0;
    // The local player's statistic (a CSteamStats entry) rises by one; the caller stores.
    virtual void RaiseStatistic(int /*stat*/) {}
    // The profile counts the value among the distinct values of its key, and the count
    // becomes the statistic; the caller stores.
    virtual void CountDistinctStatistic(int32_t /*key*/, int32_t /*value*/, int /*stat*/) {}
    // Pushes and stores the local player's statistics.
    virtual void StoreStatistics() {}
    // The local player's achievement of that index is set, when it is not yet, and stored.
    virtual void SetAchievement(int /*index*/) {}
    // A floating text above a unit, in the colour 0xAARRGGBB (the local player's only).
    virtual void AddCharacterText(const CActorCharacter& character, const char* text, uint32_t colour) = 0;
    // Queues a voice message of the local player's HUD for that many seconds, unless one is
    // pending.
    virtual void QueueVoiceMessage(const char* key, float seconds) = 0;
    // The cosmetic generator: sound and voice variants and idle picks, never a rule.
    virtual Common::CRandom& GetCosmeticRandom() = 0;
    // A unit's 3-D sound at a position of a dungeon's octree (not in other players' dungeons).
    virtual void PlayCharacterSound(const char* /*name*/, int32_t /*octree*/,
                                    const Common::FixedVector3& /*position*/)
    {
    }
    // A prop's looping 3-D sound of that id following the position (which outlives the sound),
    // at full volume, heard from 250 to 2500 units: its channel, -1 when nothing plays.
    virtual int32_t PlayLoopSound(uint32_t /*soundId*/, int32_t /*octree*/,
                                  const Common::FixedVector3* /*position*/)
    {
        return -1;
    }
    // A unit's looping 3-D sound following the position, at full volume, heard from 250 to
    // 2500 units: its channel, -1 when nothing plays.
    virtual int32_t PlayAttachedSound(const char* /*name*/, int32_t /*octree*/,
                                      const Common::FixedVector3* /*position*/)
    {
        return -1;
    }
    // A voice line at a position of a dungeon's octree, at the volume and heard between the two
    // distances: its length in milliseconds, 0 when nothing played (another player's dungeon).
    virtual uint32_t Play3DVoice(const char* /*name*/, int32_t /*octree*/,
                                 const Common::FixedVector3& /*position*/, float /*volume*/,
                                 float /*minDistance*/, float /*maxDistance*/)
    {
        return 0;
    }
    // Stops the sound playing on a channel.
    virtual void StopSound(int32_t /*channel*/) {}
    // The local player's scenario dialog on the HUD (nothing without one), and the voice
    // channel a dialog speaks on.
    virtual void ShowScenarioDialog(const char* /*text*/, const char* /*talker*/) {}
    virtual void HideScenarioDialog() {}
    virtual void StopVoice(int32_t /*channel*/) {}
    // The length of the voice line of a text key as its sound file gives it, the same on every
    // peer whatever its audio device does; 0 without such a line.
    virtual uint32_t GetVoiceLengthMs(const char* /*key*/) { return 0; }
    // Plays a dialog's voice line, at the talker when there is one: its channel, -1 when nothing
    // plays.
    virtual int32_t PlayDialogVoice(const char* /*key*/, const CActorCharacter* /*talker*/) { return -1; }
    // The GUI actor whose record the scenario saves; null without one.
    virtual CActorGui* GetGuiActor() { return nullptr; }
    // The gameplay state of the interface's play state, -1 outside play.
    virtual int32_t GetGuiGameplayState() { return -1; }
    // The local player's profile, whose model replacements change what units look like here
    // (never what they do); null without one.
    virtual CProfile* GetProfile() { return nullptr; }
};
} // namespace Gnar
