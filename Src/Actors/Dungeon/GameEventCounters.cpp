// The achievement counters of a dungeon and the game-event hub.
#include "Src/Actors/Dungeon/GameEventCounters.h"

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"

namespace Gnar
{
// Tracks how far a dungeon has come with its achievements. After Init, AddCounter fills the rows;
// RecordGameEvent finds the dungeon's counters and Record adds the event to the open ones that
// match. Init also drops the counters of an earlier use, so it has to come before AddCounter.
void CGameEventCounters::Init(int8_t dungeon, int32_t style)
{
    m_iDungeon = dungeon;
    m_iStyle = style;
    Clear();
}

bool CGameEventCounters::AddCounter(int32_t row, int32_t type, int32_t param, int32_t count, bool distinct)
{
    if (row < 0 || row >= kRows)
        return false;
    SCounter& counter = m_aRows[row].Add();
    counter.m_iType = type;
    counter.m_iParam = param;
    counter.m_iCount = count;
    counter.m_bDistinct = distinct;
    return true;
}

void CGameEventCounters::Record(int32_t row, int32_t type, int32_t amount, uint32_t key, int32_t param)
{
    if (row < 0 || row >= kRows)
        return;
    for (SCounter& counter : m_aRows[row])
    {
        if (counter.m_bCompleted || counter.m_iType != type || counter.m_iParam != param)
            continue;
        if (counter.m_bDistinct)
        {
            // With amount 1, the keys 7, 7, 9 bring a distinct counter to 2, not 3.
            if (counter.m_aKeys.Find(key) >= 0)
                continue;
            counter.m_aKeys.Add(key);
        }
        // The sum is made unsigned because signed overflow is undefined; this one wraps.
        counter.m_iTotal =
            static_cast<int32_t>(static_cast<uint32_t>(counter.m_iTotal) + static_cast<uint32_t>(amount));
        // A completed counter is skipped from then on, so its total stays put: 4 of 5 plus 3 ends
        // at 7.
        if (counter.m_iTotal >= counter.m_iCount)
            counter.m_bCompleted = true;
    }
}

void CGameEventCounters::Clear()
{
    for (Common::TArray<SCounter>& row : m_aRows)
        row.Clear();
}

const Common::TArray<CGameEventCounters::SCounter>& CGameEventCounters::GetRow(int32_t row) const
{
    // Static, so the reference returned for a row out of range outlives the call.
    static const Common::TArray<SCounter> s_none;
    return row >= 0 && row < kRows ? m_aRows[row] : s_none;
}

void RecordGameEvent(CActorSession& session, int32_t category, int32_t event, int8_t dungeon, int32_t amount,
                     uint32_t key, int32_t extra)
{
    session.Trace("RecordGameEvent", static_cast<float>(event));
    const CActorDungeon* owner = session.GetDungeon(dungeon);
    CGameEventCounters* counters = owner ? owner->GetGameEventCounters() : nullptr;
    if (counters)
        counters->Record(category, event, amount, key, extra);
}
} // namespace Gnar
