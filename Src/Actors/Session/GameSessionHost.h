// CGameSessionHost: the services of the application object as the game world reaches them: the
// game generator, the driver's sums and members, the data sheets, the script host, the game
// actor's player slots, level and campaign record, sound, speed factors and the camera actor.
#pragma once

#include "Src/Actors/Session/SessionHost.h"

namespace Gnar
{
class CActorGame;
class CGame;

class CGameSessionHost : public ISessionHost
{
public:
    CGameSessionHost(CGame& game, CActorGame& gameActor);

    // The camera actor the world gives its bounds and follow mode (not owned; may be null).
    void SetCamera(CActorCamera* camera) { m_pCamera = camera; }

    Common::CRandom& GetRandom() override;
    NetSyncCrcs& GetSums() override;
    DataSheetManager* GetSheets() override;
    CLevel* GetLevel() override;
    bool IsReplayPlaying() override;
    int32_t GetReplayPlayerCount() override;
    // The driver's member count when the scenario started.
    int32_t GetMemberCount() override;
    int32_t GetLocalMemberId() override;
    void RecordMemberDungeon(int32_t memberId, uint8_t dungeonIndex) override;
    const PlayerSetup& GetPlayerSetup(int slot) override;
    void SetPlayerSetup(int slot, const PlayerSetup& setup) override;
    int32_t GetCampaignValue(int32_t key) override;
    bool HasScriptCoroutines() override;
    void ResetScriptCoroutines() override;
    bool LoadScriptFile(const char* file) override;
    void CallScript(const char* function, CLuaParams* params) override;
    bool StartScriptCoroutine(const char* function, CLuaParams* params, CLuaCoroutine* record) override;
    void SerializeScriptCounters(ZorRenderer::Serializer& s) override;
    bool IsLoadingSave() override;
    bool ReadSave(CActorSession& session) override;
    Gfx::CWorld* GetGraphicsWorld() override;
    CActorCamera* GetCamera() override { return m_pCamera; }
    void DeliverNotice(int notice, const NoticeParams& params) override;
    void SetSoundGroupVolume(int group, float volume) override;
    void StopSoundCategory(int category) override;
    void SetSpeedFactor(int factor, float value) override;
    void SetCutSceneFlag(bool running) override { m_bCutScene = running; }
    bool IsCutSceneRunning() const { return m_bCutScene; }
    bool IsGuiInPlay() override;
    void ShowScenarioDialog(const char* text, const char* talker) override;
    void HideScenarioDialog() override;
    void StopVoice(int32_t channel) override;
    uint32_t GetVoiceLengthMs(const char* key) override;
    int32_t PlayDialogVoice(const char* key, const CActorCharacter* talker) override;
    CActorGui* GetGuiActor() override;
    int32_t GetGuiGameplayState() override;
    void ClearInGameTexts() override {}
    void ClearPanelDisplayFlags() override;
    void SetAmbientColour(const Common::Vector3&) override {}
    bool IsGameLoading() override;
    std::string FormatText(const char* key, int32_t value, size_t size) override;
    std::string FormatText(const char* key, const char* text, size_t size) override;
    void AddEventLabel(const char* text, SColourARGB colour, int32_t value, void* userData,
                       bool localized) override;
    void OnGameEvent(int32_t type, int32_t amount, int32_t key, int32_t filter) override;
    void RaiseStatistic(int stat) override;
    void CountDistinctStatistic(int32_t key, int32_t value, int stat) override;
    void StoreStatistics() override;
    void SetAchievement(int index) override;
    // The HUD's floating texts and voice queue are not there yet: nothing is shown.
    void AddCharacterText(const CActorCharacter&, const char*, uint32_t) override {}
    void QueueVoiceMessage(const char*, float) override {}
    CProfile* GetProfile() override;
    Common::CRandom& GetCosmeticRandom() override;
    void PlayCharacterSound(const char* name, int32_t octree, const Common::FixedVector3& position) override;
    int32_t PlayLoopSound(uint32_t soundId, int32_t octree, const Common::FixedVector3* position) override;
    int32_t PlayAttachedSound(const char* name, int32_t octree,
                              const Common::FixedVector3* position) override;
    void StopSound(int32_t channel) override;
    uint32_t Play3DVoice(const char* name, int32_t octree, const Common::FixedVector3& position, float volume,
                         float minDistance, float maxDistance) override;

private:
    CGame& m_game;
    // Where the last voice line plays: the sound reads it while the line lasts.
    Common::FixedVector3 m_voicePosition;
    CActorGame& m_gameActor;
    CActorCamera* m_pCamera = nullptr;
    bool m_bCutScene = false;
};
} // namespace Gnar
