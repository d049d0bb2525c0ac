// A host for game worlds under test: its own shared generator, sums, player slots, graphics
// world and camera, with every script call, notice, sound and speed change written to one call
// log beside the world's own trace, so a test reads the order of everything a step or frame did.
// Given a script host, the world's script files and calls run there as well.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Random.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Game/GameNotice.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Net/PlayerSetup.h"
#include "Src/SteamAPI/SteamStats.h"
#include "ZorGui/StringTable.h"
#include "lauxlib.h"
#include "lualib.h"

namespace SessionTest
{
struct SCellText
{
    int8_t m_iDungeon;
    int32_t m_iCell;
    std::string m_kText;
    uint32_t m_uColour;
};

struct SNotice
{
    int m_iNotice;
    int32_t m_iValue;
    int16_t m_iId;
};

class CTestHost : public Gnar::ISessionHost
{
public:
    explicit CTestHost(uint32_t seed = 1234) : m_pLua(luaL_newstate())
    {
        m_random.Seed(seed);
        m_cosmetic.Seed(seed + 1);
        // Two players: members 11 (local) and 22, teams 1 and 2, team colours 0 and 1.
        m_kSetups[0].m_iMemberId = 11;
        m_kSetups[0].m_uTeam = 1;
        m_kSetups[0].m_uTeamColour = 0;
        m_kSetups[1].m_iMemberId = 22;
        m_kSetups[1].m_uTeam = 2;
        m_kSetups[1].m_uTeamColour = 1;
    }
    ~CTestHost() override { lua_close(m_pLua); }

    // The world's trace goes into the same log.
    void Attach(Gnar::CActorSession& session)
    {
        session.SetTrace([this](const char* what, float value) { Log(what, value); });
    }
    void Log(const std::string& what, float value = 0.0f)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        m_log.push_back(what + "(" + text + ")");
    }
    // The names of the log entries, without their values, starting with prefix.
    std::vector<std::string> Names(const std::string& prefix = "") const
    {
        std::vector<std::string> names;
        for (const std::string& entry : m_log)
            if (entry.compare(0, prefix.size(), prefix) == 0)
                names.push_back(entry.substr(0, entry.find('(')));
        return names;
    }

    Common::CRandom& GetRandom() override { return m_random; }
    Gnar::NetSyncCrcs& GetSums() override { return m_sums; }
    Gnar::DataSheetManager* GetSheets() override { return m_pSheets; }
    Gnar::CLevel* GetLevel() override { return m_pLevel; }
    bool IsReplayPlaying() override { return m_bReplay; }
    int32_t GetReplayPlayerCount() override { return m_iReplayPlayers; }
    int32_t GetMemberCount() override { return m_iMembers; }
    int32_t GetLocalMemberId() override { return m_iLocalMember; }
    void RecordMemberDungeon(int32_t memberId, uint8_t dungeonIndex) override
    {
        m_kMemberDungeons.push_back({memberId, dungeonIndex});
    }
    const Gnar::PlayerSetup& GetPlayerSetup(int slot) override
    {
        return m_kSetups[static_cast<size_t>(slot)];
    }
    void SetPlayerSetup(int slot, const Gnar::PlayerSetup& setup) override
    {
        m_kSetups[static_cast<size_t>(slot)] = setup;
    }
    int32_t GetCampaignValue(int32_t key) override { return key == 204 ? m_iCampaignStyleValue : -1; }
    // The script host the world's scripts run on (not owned). Without one, script files and
    // calls are only logged: the world tests read which scripts the world asks for, and with
    // what, not what the scripts do.
    void SetScripts(Gnar::CLuaManager* scripts) { m_pScripts = scripts; }
    Gnar::CLuaManager* GetScripts() const { return m_pScripts; }

    bool HasScriptCoroutines() override { return m_pScripts ? m_pScripts->HasCoroutines() : m_bCoroutines; }
    void ResetScriptCoroutines() override
    {
        Log("Lua::ResetCoroutines");
        if (m_pScripts)
            m_pScripts->ResetCoroutines();
    }
    bool LoadScriptFile(const char* file) override
    {
        m_kScriptFiles.push_back(file);
        if (!m_pScripts)
            return true;
        Gnar::CLuaManager::CScopedCurrent current(m_pScripts);
        return m_pScripts->LoadFile(file, nullptr, true);
    }
    // Logs "Script:<name>(<arguments joined by ,>)", then runs the function on the script host,
    // unless the test stands in for it.
    void CallScript(const char* function, Gnar::CLuaParams* params) override
    {
        LogCall(function, params);
        if (!m_pScripts || m_kStoodIn.count(function) != 0)
            return;
        Gnar::CLuaManager::CScopedCurrent current(m_pScripts);
        m_pScripts->ExecMethod(params, function);
    }
    // Logs the start as a call, then starts the coroutine on the script host, when there is
    // one (a function stood in for is only logged).
    bool StartScriptCoroutine(const char* function, Gnar::CLuaParams* params,
                              Gnar::CLuaCoroutine* record) override
    {
        LogCall(function, params);
        if (!m_pScripts || m_kStoodIn.count(function) != 0)
            return false;
        Gnar::CLuaManager::CScopedCurrent current(m_pScripts);
        return m_pScripts->StartCoroutine(function, params, record);
    }
    void LogCall(const char* function, Gnar::CLuaParams* params)
    {
        std::string text = std::string("Script:") + function + "(";
        if (params)
        {
            params->Push(m_pLua);
            for (int i = 1; i <= params->GetCount(); ++i)
            {
                if (i > 1)
                    text += ",";
                text += lua_isboolean(m_pLua, i) ? (lua_toboolean(m_pLua, i) ? "true" : "false")
                                                 : lua_tostring(m_pLua, i);
            }
            lua_settop(m_pLua, 0);
        }
        m_kScripts.push_back(text + ")");
        m_log.push_back(m_kScripts.back());
    }
    void SerializeScriptCounters(ZorRenderer::Serializer& s) override
    {
        if (m_pScripts)
            m_pScripts->SerializeCounters(s);
        else
            s.SerializeInteger(&m_iNextCoroutine);
    }
    void OnDungeonStarted(Gnar::CActorDungeon& dungeon) override
    {
        Log("Host::DungeonStarted", static_cast<float>(dungeon.GetIndex()));
    }
    bool IsLoadingSave() override { return m_bLoadingSave; }
    int32_t GetGuiGameplayState() override { return m_iGameplayState; }
    // The voice lengths a test gives by text key; "DialogVoice:<key>" for each dialog voice
    // played, on channels 40, 41 ...; the channels of the voices stopped.
    uint32_t GetVoiceLengthMs(const char* key) override
    {
        const auto found = m_kVoiceLengths.find(key ? key : "");
        if (found != m_kVoiceLengths.end())
            return found->second;
        return m_fnVoiceLength ? m_fnVoiceLength(key) : 0;
    }
    // The game's own length query when a test gives one (a CGameSound on the sample sheets).
    std::function<uint32_t(const char*)> m_fnVoiceLength;
    // The dialog panel of the small HUD, and every text it showed as "<text>|<talker>".
    void ShowScenarioDialog(const char* text, const char* talker) override
    {
        m_kDialogTexts.push_back(std::string(text ? text : "") + "|" + (talker ? talker : ""));
        m_hud.ShowDialog(text, talker);
    }
    void HideScenarioDialog() override { m_hud.HideDialog(); }
    std::vector<std::string> m_kDialogTexts;
    int32_t PlayDialogVoice(const char* key, const Gnar::CActorCharacter* talker) override
    {
        m_kDialogVoices.push_back(std::string(key ? key : "") +
                                  (talker ? "@" + std::to_string(talker->GetId()) : ""));
        return 39 + static_cast<int32_t>(m_kDialogVoices.size());
    }
    void StopVoice(int32_t channel) override { m_kStoppedVoices.push_back(channel); }
    std::vector<int32_t> m_kStoppedVoices;
    std::map<std::string, uint32_t> m_kVoiceLengths;
    std::vector<std::string> m_kDialogVoices;
    // The GUI actor a test gives (its fade screen, play screen and HUD), else none.
    Gnar::CActorGui* GetGuiActor() override { return m_pGui; }
    Gnar::CActorGui* m_pGui = nullptr;
    // Runs the test's stand-in for the saved body, when it gives one.
    bool ReadSave(Gnar::CActorSession& session) override
    {
        Log("Save::Read");
        if (m_fnReadSave)
            m_fnReadSave(session);
        return true;
    }
    Gnar::Gfx::CWorld* GetGraphicsWorld() override { return &m_world; }
    Gnar::CActorCamera* GetCamera() override { return &m_camera; }
    void DeliverNotice(int notice, const Gnar::NoticeParams& params) override
    {
        m_kNotices.push_back({notice, params.m_iValue, params.m_iId});
        Log("Notice", static_cast<float>(notice));
    }
    void SetSoundGroupVolume(int group, float volume) override { m_kVolumes.push_back({group, volume}); }
    void StopSoundCategory(int category) override
    {
        Log("Sound::StopCategory", static_cast<float>(category));
    }
    void SetSpeedFactor(int factor, float value) override { m_afSpeed[factor] = value; }
    void SetCutSceneFlag(bool running) override { m_bCutScene = running; }
    bool IsInGamePanelShown() override { return m_bInGamePanel; }
    bool IsGuiInPlay() override { return m_bGuiInPlay; }
    void ClearInGameTexts() override { Log("Gui::ClearInGameTexts"); }
    void ClearPanelDisplayFlags() override
    {
        Log("Gui::ClearPanelDisplayFlags");
        if (m_pGui)
            m_pGui->ClearPanelDisplayFlags();
    }
    void SetAmbientColour(const Common::Vector3& colour) override { m_ambient = colour; }
    void AddCellInGameText(int8_t dungeon, int32_t cell, const char* text, uint32_t colour) override
    {
        m_kCellTexts.push_back({dungeon, cell, text ? text : "", colour});
    }
    bool IsGameLoading() override { return m_bGameLoading; }
    // Formats through the host's own text table (texts a test sets), as the game's does.
    std::string FormatText(const char* key, int32_t value, size_t size) override
    {
        return Format(key, value, size);
    }
    std::string FormatText(const char* key, const char* text, size_t size) override
    {
        return Format(key, text, size);
    }
    // The small HUD records every label while the test gives it one.
    void AddEventLabel(const char* text, Gnar::SColourARGB colour, int32_t value, void* userData,
                       bool localized) override
    {
        if (m_bHud)
            m_hud.AddEvent(text, colour, value, userData, localized);
    }
    // "Stats:<type>,<amount>,<key>,<filter>" for each game event the statistics hear of.
    void OnGameEvent(int32_t type, int32_t amount, int32_t key, int32_t filter) override
    {
        m_kStats.push_back(std::to_string(type) + "," + std::to_string(amount) + "," + std::to_string(key) +
                           "," + std::to_string(filter));
        Log("Stats", static_cast<float>(type));
        if (m_pStats)
            m_pStats->OnGameEvent(amount, static_cast<Gnar::EAchType>(type), key, filter);
    }
    // "Raise:<stat>", "Distinct:<key>,<value>,<stat>" and "Store" for the statistics the rules
    // change.
    void RaiseStatistic(int stat) override { m_kStats.push_back("Raise:" + std::to_string(stat)); }
    void CountDistinctStatistic(int32_t key, int32_t value, int stat) override
    {
        m_kStats.push_back("Distinct:" + std::to_string(key) + "," + std::to_string(value) + "," +
                           std::to_string(stat));
    }
    void StoreStatistics() override { m_kStats.push_back("Store"); }
    // "Achievement:<index>" for each achievement set.
    void SetAchievement(int index) override { m_kStats.push_back("Achievement:" + std::to_string(index)); }
    template <typename T> std::string Format(const char* key, T value, size_t size)
    {
        std::string text(size, '\0');
        text.resize(ZorGui::StringTable::Sprintf(&m_texts, text.data(), size, key, value));
        return text;
    }
    void AddCharacterText(const Gnar::CActorCharacter& character, const char* text, uint32_t colour) override
    {
        m_kTexts.push_back({character.GetId(), text, colour});
        Log("Gui::CharacterText", static_cast<float>(character.GetId()));
    }
    Gnar::CProfile* GetProfile() override { return m_pProfile; }
    void QueueVoiceMessage(const char* key, float seconds) override
    {
        m_kVoices.push_back({key, seconds});
        Log("Gui::VoiceMessage", seconds);
    }
    Common::CRandom& GetCosmeticRandom() override { return m_cosmetic; }
    // "Sound:<name>" for each unit sound played.
    void PlayCharacterSound(const char* name, int32_t octree, const Common::FixedVector3&) override
    {
        m_kSounds.push_back(name ? name : "");
        Log(std::string("Sound:") + (name ? name : ""), static_cast<float>(octree));
    }

    // "LoopSound:<id>" for each looping sound started, on channels 1, 2 ...; "StopSound" with
    // the channel for each stopped.
    int32_t PlayLoopSound(uint32_t soundId, int32_t, const Common::FixedVector3*) override
    {
        m_kLoopSounds.push_back(soundId);
        Log("LoopSound:" + std::to_string(soundId), static_cast<float>(m_kLoopSounds.size()));
        return static_cast<int32_t>(m_kLoopSounds.size());
    }
    // "AttachedSound:<name>" for each attached unit sound, on channels 100, 101 ...
    int32_t PlayAttachedSound(const char* name, int32_t, const Common::FixedVector3*) override
    {
        m_kAttachedSounds.push_back(name ? name : "");
        Log(std::string("AttachedSound:") + (name ? name : ""), static_cast<float>(m_kAttachedSounds.size()));
        return 99 + static_cast<int32_t>(m_kAttachedSounds.size());
    }
    // "Voice:<name>" for each voice line, which lasts m_uVoiceLengthMs.
    uint32_t Play3DVoice(const char* name, int32_t octree, const Common::FixedVector3&, float volume,
                         float minDistance, float maxDistance) override
    {
        m_kVoiceLines.push_back({name ? name : "", octree, volume, minDistance, maxDistance});
        Log(std::string("Voice:") + (name ? name : ""), static_cast<float>(octree));
        return m_uVoiceLengthMs;
    }
    struct SVoiceLine
    {
        std::string m_name;
        int32_t m_iOctree;
        float m_fVolume;
        float m_fMinDistance;
        float m_fMaxDistance;
    };
    std::vector<SVoiceLine> m_kVoiceLines;
    uint32_t m_uVoiceLengthMs = 1500;
    void StopSound(int32_t channel) override
    {
        m_kStoppedSounds.push_back(channel);
        Log("StopSound", static_cast<float>(channel));
    }

    std::vector<uint32_t> m_kLoopSounds;
    std::vector<std::string> m_kAttachedSounds;
    std::vector<int32_t> m_kStoppedSounds;
    std::function<void(Gnar::CActorSession&)> m_fnReadSave;
    ZorGui::StringTable m_texts;
    Gnar::CScenarioHud m_hud;
    bool m_bHud = true;
    bool m_bGameLoading = false;
    std::vector<std::string> m_kStats;
    // The statistics the game events go on to, as in the game, when a test gives them.
    Gnar::CSteamStats* m_pStats = nullptr;
    // The local player's profile when a test gives one.
    Gnar::CProfile* m_pProfile = nullptr;
    Common::CRandom m_random;
    // Draws of presentation only: never the shared generator.
    Common::CRandom m_cosmetic;
    std::vector<std::string> m_kSounds;
    Gnar::NetSyncCrcs m_sums;
    Gnar::DataSheetManager* m_pSheets = nullptr;
    // The level loader dungeons load their levels with; none: dungeons stand on plain grounds.
    Gnar::CLevel* m_pLevel = nullptr;
    std::array<Gnar::PlayerSetup, 4> m_kSetups{};
    bool m_bReplay = false;
    int32_t m_iReplayPlayers = 0;
    int32_t m_iMembers = 2;
    int32_t m_iLocalMember = 11;
    int32_t m_iCampaignStyleValue = -1;
    bool m_bCoroutines = false;
    int32_t m_iNextCoroutine = 0;
    bool m_bLoadingSave = false;
    // The play screen's gameplay state, -1 outside play.
    int32_t m_iGameplayState = -1;
    bool m_bCutScene = false;
    bool m_bInGamePanel = false;
    // The interface shows the play screen (rooms' highlights reach it).
    bool m_bGuiInPlay = true;
    float m_afSpeed[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Common::Vector3 m_ambient{-1.0f, -1.0f, -1.0f};
    Gnar::Gfx::CWorld m_world;
    Gnar::CActorCamera m_camera;
    std::vector<std::pair<int32_t, uint8_t>> m_kMemberDungeons;
    std::vector<std::string> m_kScriptFiles;
    std::vector<std::string> m_kScripts;
    std::vector<SNotice> m_kNotices;
    std::vector<SCellText> m_kCellTexts;
    // The floating texts over units (id, text, colour) and the voice messages queued.
    struct SText
    {
        uint16_t m_uCharacter;
        std::string m_text;
        uint32_t m_uColour;
    };
    std::vector<SText> m_kTexts;
    std::vector<std::pair<std::string, float>> m_kVoices;
    std::vector<std::pair<int, float>> m_kVolumes;
    std::vector<std::string> m_log;
    // The script functions the test stands in for itself: logged, never run on the script
    // host (the game's script functions they would need are not there yet).
    std::set<std::string> m_kStoodIn;

private:
    lua_State* m_pLua;
    Gnar::CLuaManager* m_pScripts = nullptr;
};
} // namespace SessionTest
