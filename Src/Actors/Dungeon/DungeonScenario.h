// CDungeonScenario: a player dungeon's scenario state: the build restriction the scripts set,
// the script coroutine waiting for the player's click, and the dialogue waiting to be ended or
// skipped. Lockstep state: clicks and skips arrive as commands executed on every peer.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorSession;
class CLuaCoroutine;

class CDungeonScenario
{
public:
    static constexpr int32_t kNone = -1;

    CDungeonScenario() = default;
    CDungeonScenario(CActorSession* session, int8_t dungeon) : m_pSession(session), m_iDungeon(dungeon) {}
    ~CDungeonScenario() = default;
    CDungeonScenario(const CDungeonScenario&) = delete;
    CDungeonScenario& operator=(const CDungeonScenario&) = delete;

    void SetSession(CActorSession* session) { m_pSession = session; }
    // One step of the scenario state.
    void Step(float stepMs);
    // The restriction fields, then the waiting indices.
    void Serialize(ZorRenderer::Serializer s);

    // Build restriction: one room, cell and angle (or second cell) the player may build on.
    void SetBuildRestriction(int32_t room, int32_t cell, int32_t angle);
    void RemoveBuildRestriction();
    int32_t GetRestrictedRoom() const { return m_iRestrictedRoom; }
    int32_t GetRestrictedCell() const { return m_iRestrictedCell; }
    int32_t GetRestrictedAngle() const { return m_iRestrictedAngle; }

    // A coroutine (by index, above 0) waits for a click or a trap placement.
    void WaitForClick(int32_t coroutine, CLuaCoroutine* record);
    int32_t GetClickWait() const { return m_iClickWait; }
    // Resumes the waiting coroutine with (dungeon, cell, extra, order kind) and sets the index
    // to -1; nothing when none waits.
    void DeliverClick(int32_t dungeon, int32_t cell, int32_t orderKind, int32_t extra);
    // Resumes the waiting coroutine without a click and forgets its index.
    void CancelWaitForClick();

    // A dialogue shown, and the coroutine that waits for its end.
    void ShowDialog(int32_t coroutine, CLuaCoroutine* record);
    bool IsDialogShown() const { return m_bDialogShown; }
    bool WasDialogSkipped() const { return m_bDialogSkipped; }
    // Marks the waiting coroutine to resume as skipped and hides the dialogue.
    void SkipDialog();
    // Ends the running dialogue and releases the coroutine that waits on it.
    void EndDialog();

private:
    CActorSession* m_pSession = nullptr; // not owned
    int8_t m_iDungeon = -1;
    int32_t m_iRestrictedRoom = kNone;
    int32_t m_iRestrictedCell = kNone;
    int32_t m_iRestrictedAngle = kNone;
    int32_t m_iClickWait = 0;
    CLuaCoroutine* m_pClickWait = nullptr; // not owned
    int32_t m_iDialogWait = 0;
    CLuaCoroutine* m_pDialogWait = nullptr; // not owned
    bool m_bDialogShown = false;
    bool m_bDialogSkipped = false;
};
} // namespace Gnar
