// CGameEventCounters: a player dungeon's five rows of achievement counters, and
// RecordGameEvent, the hub every rule reports its game events to. A counter of a row adds the
// amount of each event of its type and parameter (once per object key when it counts distinct
// objects) until its total reaches its count. Lockstep state.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace Gnar
{
class CActorSession;

class CGameEventCounters
{
public:
    static constexpr int kRows = 5;

    struct SCounter
    {
        int32_t m_iType = 0;
        int32_t m_iParam = 0;
        int32_t m_iCount = 0;
        bool m_bDistinct = false;
        int32_t m_iTotal = 0;
        bool m_bCompleted = false;
        Common::TArray<uint32_t> m_aKeys;
    };

    // The dungeon index and style the rows are made for; every row empty.
    void Init(int8_t dungeon, int32_t style);
    // Appends a counter to a row (0..4); false outside.
    bool AddCounter(int32_t row, int32_t type, int32_t param, int32_t count, bool distinct);
    // One event of a row: every open counter of its type and parameter adds the amount.
    void Record(int32_t row, int32_t type, int32_t amount, uint32_t key, int32_t param);
    // Empties the rows.
    void Clear();

    int8_t GetDungeon() const { return m_iDungeon; }
    int32_t GetStyle() const { return m_iStyle; }
    // The counters of a row; an empty list outside 0..4.
    const Common::TArray<SCounter>& GetRow(int32_t row) const;

private:
    int8_t m_iDungeon = -1;
    int32_t m_iStyle = 0;
    Common::TArray<SCounter> m_aRows[kRows];
};

// Reports a game event (row, type, dungeon, amount, object key, parameter) to the counters of
// the dungeon of that index, when it keeps any.
void RecordGameEvent(CActorSession& session, int32_t category, int32_t event, int8_t dungeon, int32_t amount,
                     uint32_t key, int32_t extra);
} // namespace Gnar
