// CDungeonScenario: a player dungeon's scenario state: the dialog shown with the coroutine
// that waits for its end, the script coroutine waiting for the player's click, the build
// restriction with its footprint decal, the player's quests and the coroutine running a
// quest's script. Coroutines are named by their id in the script host's table (-1 for none).
// Clicks, cancels and skips arrive as commands executed on every peer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/Utils/Map.h"
#include "ZorGui/TextFormat.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
namespace Gfx
{
class CDecal;
}
class CActorSession;
class CLevelNodeRoom;
class CLuaCoroutine;
class CQuest;

class CDungeonScenario
{
public:
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kDialogLength = 1024;
    // The room sheet's play state in which the restriction's decal shows.
    static constexpr int32_t kConstructionState = 4;

    CDungeonScenario() = default;
    CDungeonScenario(CActorSession* session, int8_t dungeon) : m_pSession(session), m_iDungeon(dungeon) {}
    ~CDungeonScenario();
    CDungeonScenario(const CDungeonScenario&) = delete;
    CDungeonScenario& operator=(const CDungeonScenario&) = delete;

    void SetSession(CActorSession* session) { m_pSession = session; }
    int8_t GetDungeon() const { return m_iDungeon; }
    // One step: the quest script, then the dialog timer (its end ends the dialog).
    void Step(float stepMs);
    // Deletes the decal and every quest.
    void Clear();
    void Serialize(ZorRenderer::Serializer s);

    // Dialogs. The text of the key, formatted with the values when there are any (cut to
    // 1024 characters), shown on the local player's HUD. With a duration above 0 the dialog
    // runs on a timer, and a waiting coroutine is held until its end (true: it must yield).
    bool PlayDialog(const char* key, const ZorGui::TextFormat::Argument* values, size_t count, float seconds,
                    int32_t voice, CLuaCoroutine* waiting, const char* talker);
    // The same dialog registered alike on every player dungeon's scenario of the world, so that
    // every peer holds the same state (each HUD shows its local one); the waiting coroutine is
    // held once. Its end on any of them ends it on all and releases the coroutine once. Unshown,
    // it holds alike but this machine's HUD shows nothing (another player's dialog).
    bool PlaySharedDialog(const char* key, const ZorGui::TextFormat::Argument* values, size_t count,
                          float seconds, int32_t voice, CLuaCoroutine* waiting, const char* talker,
                          bool shown = true);
    // Hides the panel, stops the voice; no dialog runs.
    void HideDialog();
    // Releases the coroutine waiting for the dialog (when it still exists), then hides it.
    void EndDialog();
    const char* GetDialogText() const { return m_szDialogText; }
    float GetDialogTimer() const { return m_fDialogTimer; }
    bool IsDialogActive() const { return m_bDialogActive; }
    int32_t GetDialogCoroutine() const { return m_iDialogCoroutine; }
    int32_t GetDialogVoice() const { return m_iDialogVoice; }

    // Waits for a click: a pending wait is cancelled first.
    void WaitForClick(int32_t coroutine, int16_t target, int32_t kind, int32_t value);
    // Releases the waiting coroutine's thread and forgets it.
    void CancelWaitForClick();
    // Resumes the waiting coroutine at once with (b sign-extended, i1, i2, s), then forgets it.
    void ResumeWaitForClick(uint8_t b, int32_t i1, int16_t s, int32_t i2);
    int32_t GetClickWait() const { return m_iWaitCoroutine; }
    int16_t GetWaitTarget() const { return m_iWaitTarget; }
    int32_t GetWaitKind() const { return m_iWaitKind; }
    int32_t GetWaitValue() const { return m_iWaitValue; }

    // Build restriction: one room, cell and angle the player may build on, with its decal.
    void SetBuildRestriction(int32_t room, int32_t cell, int32_t angle);
    void RemoveBuildRestriction();
    // The decal shows only while the local player is in construction.
    void UpdateRestrictionDecalVisibility();
    // The construction screen shows the decal as the player enters it and hides it after.
    void ShowRestrictionDecal(bool shown);
    int32_t GetRestrictedRoom() const { return m_iRestrictedRoom; }
    int32_t GetRestrictedCell() const { return m_iRestrictedCell; }
    int32_t GetRestrictedAngle() const { return m_iRestrictedAngle; }
    const Gfx::CDecal* GetRestrictionDecal() const { return m_pRestrictionDecal; }

    // Quests: ids grow over the whole game from 1. -1 for a refused or unknown quest.
    int32_t StartQuest(int32_t type, const char* title, const char* scriptFunction);
    void StopQuest(int32_t questId);
    int32_t AddQuestObjective(int32_t questId, const char* text, const char* details, const char* callback);
    int32_t AddPlayerToQuest(int32_t questId, const char* playerName, const uint8_t colour[3]);
    void UpdateQuestObjective(int32_t questId, int32_t objectiveId, const char* text);
    void SetObjectiveCounter(int32_t questId, int32_t objectiveId, const char* counter);
    void RemoveQuestObjective(int32_t questId, int32_t objectiveId);
    CQuest* FindQuest(int32_t questId) const;
    const CQuest* GetMainQuest() const { return m_pMainQuest; }
    const Common::TMap<int32_t, CQuest*>& GetSubQuests() const { return m_kSubQuests; }
    int32_t GetNextQuestId() const { return m_iNextQuestId; }

    // Runs the quest's script (objective -1) or the callback of its objective at that position,
    // on this machine at once, with the local dungeon's index.
    void RunQuestScript(int32_t questId, int32_t objectiveIndex);
    void StopQuestScript();
    const CLuaCoroutine* GetQuestCoroutine() const { return m_pQuestCoroutine; }

private:
    bool IsLocal() const;
    void ShowDialog(const char* key, const ZorGui::TextFormat::Argument* values, size_t count, int32_t voice,
                    const char* talker);
    void StartDialogTimer(float seconds, int32_t coroutine);
    // Wait count down, wait timer 0, resume asked: the script goes on at its next update.
    static void ResumeWaiter(int32_t coroutine);
    void ReleaseReplacedWaiter(int32_t next);
    static void HoldCoroutine(CLuaCoroutine& waiting);
    // Ends the dialogs of the other player dungeons that hold the same coroutine.
    void EndSharedDialogs(int32_t coroutine);
    template <typename Visit> void ForEachPlayerScenario(Visit visit) const;
    void DeleteDecal();
    const CLevelNodeRoom* FindRoomPrefab(int32_t room) const;
    void CreateRestrictionDecal(const CLevelNodeRoom& prefab, int32_t cell, int32_t angle);
    void DeleteQuests();
    void SerializeQuests(ZorRenderer::Serializer& s);

    CActorSession* m_pSession = nullptr; // not owned
    char m_szDialogText[kDialogLength] = {};
    int8_t m_iDungeon = -1;
    int32_t m_iRestrictedRoom = kNone;
    int32_t m_iRestrictedCell = kNone;
    int32_t m_iRestrictedAngle = kNone;
    Gfx::CDecal* m_pRestrictionDecal = nullptr; // owned
    int32_t m_iWaitCoroutine = kNone;
    int16_t m_iWaitTarget = 0;
    int32_t m_iWaitKind = 0;
    int32_t m_iWaitValue = 0;
    float m_fDialogTimer = 0.0f;
    bool m_bDialogActive = false;
    // -1 when none: coroutine ids start at 0.
    int32_t m_iDialogCoroutine = kNone;
    int32_t m_iDialogVoice = kNone;
    Common::TMap<int32_t, CQuest*> m_kSubQuests; // owned
    CQuest* m_pMainQuest = nullptr;              // owned
    CLuaCoroutine* m_pQuestCoroutine = nullptr;  // owned
    int32_t m_iNextQuestId = 1;
};
} // namespace Gnar
