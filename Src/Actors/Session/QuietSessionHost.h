// CQuietSessionHost: a host for a game world outside the game (benchmarks, fuzz targets): its
// own generator and sums and free player slots; no sheets, level, scripts, saves or
// presentation. Users override what their world needs.
#pragma once

#include "Common/Random.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
// Lets a world run with no game object behind it by giving each request a fixed, neutral result.
// Pointers come back null, lookups without a value give -1, 0 or false, and presentation calls do
// nothing. What the world can really change is held in the two generators, the sums and the player
// slots, reached through returned references and SetPlayerSetup. These are protected, so a derived
// host can prepare them before the world runs.
class CQuietSessionHost : public ISessionHost
{
public:
    static constexpr int kSlots = 4;

    // Seeds only the cosmetic generator, so its draws are the same in each run; m_random stays as
    // its own constructor leaves it, and a user who needs a given sequence seeds it.
    CQuietSessionHost() { m_cosmetic.Seed(1); }

    Common::CRandom& GetRandom() override { return m_random; }
    NetSyncCrcs& GetSums() override { return m_sums; }
    DataSheetManager* GetSheets() override { return nullptr; }
    CLevel* GetLevel() override { return nullptr; }
    bool IsReplayPlaying() override { return false; }
    int32_t GetReplayPlayerCount() override { return 0; }
    int32_t GetMemberCount() override { return 0; }
    int32_t GetLocalMemberId() override { return -1; }
    void RecordMemberDungeon(int32_t, uint8_t) override {}
    // A slot outside 0 to 3 reads slot 0, so the reference always points into the array; once slot
    // 0 is set, slot 4 shows that setup too.
    const PlayerSetup& GetPlayerSetup(int slot) override
    {
        return m_setups[slot >= 0 && slot < kSlots ? slot : 0];
    }
    void SetPlayerSetup(int slot, const PlayerSetup& setup) override
    {
        if (slot >= 0 && slot < kSlots)
            m_setups[slot] = setup;
    }
    int32_t GetCampaignValue(int32_t) override { return -1; }
    bool HasScriptCoroutines() override { return false; }
    void ResetScriptCoroutines() override {}
    bool LoadScriptFile(const char*) override { return false; }
    void CallScript(const char*, CLuaParams*) override {}
    bool StartScriptCoroutine(const char*, CLuaParams*, CLuaCoroutine*) override { return false; }
    // No script host: the field keeps its place in a save, its value is 0.
    void SerializeScriptCounters(ZorRenderer::Serializer& s) override
    {
        // When reading, the stored number lands in this local and is dropped.
        int32_t none = 0;
        s.SerializeInteger(&none);
    }
    bool IsLoadingSave() override { return false; }
    bool ReadSave(CActorSession&) override { return false; }
    Gfx::CWorld* GetGraphicsWorld() override { return nullptr; }
    CActorCamera* GetCamera() override { return nullptr; }
    void DeliverNotice(int, const NoticeParams&) override {}
    void SetSoundGroupVolume(int, float) override {}
    void StopSoundCategory(int) override {}
    void SetSpeedFactor(int, float) override {}
    void SetCutSceneFlag(bool) override {}
    void ClearInGameTexts() override {}
    void ClearPanelDisplayFlags() override {}
    void SetAmbientColour(const Common::Vector3&) override {}
    bool IsGameLoading() override { return false; }
    // The key itself is the text, without lookup, value or size limit. The null test is needed
    // because a std::string must not be built from a null pointer.
    std::string FormatText(const char* key, int32_t, size_t) override { return key ? key : ""; }
    std::string FormatText(const char* key, const char*, size_t) override { return key ? key : ""; }
    void AddEventLabel(const char*, SColourARGB, int32_t, void*, bool) override {}
    void OnGameEvent(int32_t, int32_t, int32_t, int32_t) override {}
    void AddCharacterText(const CActorCharacter&, const char*, uint32_t) override {}
    void QueueVoiceMessage(const char*, float) override {}
    Common::CRandom& GetCosmeticRandom() override { return m_cosmetic; }

protected:
    Common::CRandom m_random;
    Common::CRandom m_cosmetic;
    NetSyncCrcs m_sums;
    PlayerSetup m_setups[kSlots];
};
} // namespace Gnar
