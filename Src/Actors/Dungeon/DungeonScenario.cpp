// The scenario state: build restriction, the wait for a click and the dialogue.
#include "Src/Actors/Dungeon/DungeonScenario.h"

#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/LuaCoroutine.h"

namespace Gnar
{
void CDungeonScenario::Step(float stepMs)
{
    if (m_pSession)
        m_pSession->Trace("Scenario::Step", stepMs);
}

void CDungeonScenario::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeByte(&m_iDungeon);
    s.SerializeInt(&m_iRestrictedRoom);
    s.SerializeInt(&m_iRestrictedCell);
    s.SerializeInt(&m_iRestrictedAngle);
    s.SerializeInt(&m_iClickWait);
    s.SerializeInt(&m_iDialogWait);
}

void CDungeonScenario::SetBuildRestriction(int32_t room, int32_t cell, int32_t angle)
{
    m_iRestrictedRoom = room;
    m_iRestrictedCell = cell;
    m_iRestrictedAngle = angle;
}

void CDungeonScenario::RemoveBuildRestriction()
{
    SetBuildRestriction(kNone, kNone, kNone);
}

void CDungeonScenario::WaitForClick(int32_t coroutine, CLuaCoroutine* record)
{
    m_iClickWait = coroutine;
    m_pClickWait = record;
}

void CDungeonScenario::DeliverClick(int32_t dungeon, int32_t cell, int32_t orderKind, int32_t extra)
{
    if (m_iClickWait <= 0)
        return;
    if (m_pSession)
        m_pSession->Trace("Scenario::DeliverClick", static_cast<float>(cell));
    CLuaCoroutine* waiting = m_pClickWait;
    m_iClickWait = -1;
    m_pClickWait = nullptr;
    if (!waiting)
        return;
    const int32_t values[4] = {dungeon, cell, extra, orderKind};
    waiting->SetPendingReturns(4, values);
    waiting->Resume();
}

void CDungeonScenario::CancelWaitForClick()
{
    CLuaCoroutine* waiting = m_pClickWait;
    m_iClickWait = 0;
    m_pClickWait = nullptr;
    if (waiting)
        waiting->Resume();
}

void CDungeonScenario::ShowDialog(int32_t coroutine, CLuaCoroutine* record)
{
    m_iDialogWait = coroutine;
    m_pDialogWait = record;
    m_bDialogShown = true;
    m_bDialogSkipped = false;
}

void CDungeonScenario::SkipDialog()
{
    if (!m_bDialogShown)
        return;
    m_bDialogSkipped = true;
    m_bDialogShown = false;
    if (m_pDialogWait)
        m_pDialogWait->SetResumeFlag(true);
}

void CDungeonScenario::EndDialog()
{
    if (m_pSession)
        m_pSession->Trace("Scenario::EndDialog");
    CLuaCoroutine* waiting = m_pDialogWait;
    m_bDialogShown = false;
    m_iDialogWait = 0;
    m_pDialogWait = nullptr;
    if (waiting)
        waiting->SetResumeFlag(true);
}
} // namespace Gnar
