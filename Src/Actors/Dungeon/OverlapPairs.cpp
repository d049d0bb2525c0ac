// The overlap pairs of a dungeon's characters: building, resolving and applying the pushes.
#include "Src/Actors/Dungeon/OverlapPairs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/PushRecordArray.h"

namespace Gnar
{
namespace
{
constexpr float kTurnOffset = 10.0f;

// A world-unit value on the fixed-point grid.
float Snap(float value)
{
    return Common::FixedVector3::ToWorld(Common::FixedVector3::FromWorld(value));
}

// A pushable character's bucket: squares of twice the reach of a pair, so that every pair
// closer than the reach lies in neighbouring buckets. Sorted by row, column, then list index.
constexpr int kBucketShift = 27;
static_assert((int64_t(1) << kBucketShift) >= 2 * Common::FixedVector3::kCellUnits,
              "a bucket spans at least the reach of a pair");

struct SBucketEntry
{
    int64_t m_iRow;
    int64_t m_iColumn;
    int32_t m_iIndex;
    bool operator<(const SBucketEntry& other) const
    {
        if (m_iRow != other.m_iRow)
            return m_iRow < other.m_iRow;
        if (m_iColumn != other.m_iColumn)
            return m_iColumn < other.m_iColumn;
        return m_iIndex < other.m_iIndex;
    }
};

SBucketEntry BucketOf(const CActorCharacter& character, int32_t index)
{
    const Common::FixedVector3& p = character.GetPosition();
    return {p.y >> kBucketShift, p.x >> kBucketShift, index};
}

// The list indices after A's in the 3 x 3 buckets around A, ascending: the pairs A may push,
// in the order of the list. A pair farther apart would push by 0.
void NearAfter(const std::vector<SBucketEntry>& sorted, const SBucketEntry& a, std::vector<int32_t>& near)
{
    near.clear();
    for (int64_t row = a.m_iRow - 1; row <= a.m_iRow + 1; ++row)
    {
        auto it =
            std::lower_bound(sorted.begin(), sorted.end(), SBucketEntry{row, a.m_iColumn - 1, INT32_MIN});
        for (; it != sorted.end() && it->m_iRow == row && it->m_iColumn <= a.m_iColumn + 1; ++it)
            if (it->m_iIndex > a.m_iIndex)
                near.push_back(it->m_iIndex);
    }
    std::sort(near.begin(), near.end());
}

void ResolveRecord(SPushRecord& record)
{
    const float x = record.m_afOffset[0];
    const float y = record.m_afOffset[1];
    const float d = std::sqrt(x * x + y * y);
    const float reach = record.m_fRadiusA + record.m_fRadiusB;
    const float overlap = reach - std::min(std::max(d, 0.0f), reach);
    const bool apart = d > 0.0f;
    record.m_afPush[0] = apart ? x / d * kOverlapPush * overlap : 0.0f;
    record.m_afPush[1] = apart ? y / d * kOverlapPush * overlap : 0.0f;
    record.m_afPush[2] = 0.0f;
    record.m_afPush[3] = 0.0f;
}
} // namespace

bool IsOverlapPushable(const CActorCharacter& character)
{
    return (character.GetStatus() & (ECharacterStatus::SPHImmune | ECharacterStatus::DeadMask)) == 0;
}

bool MakeOverlapRecord(const CActorCharacter& a, const CActorCharacter& b, SPushRecord& record)
{
    const float dx = Common::FixedVector3::ToWorld(b.GetPosition().x - a.GetPosition().x);
    const float dy = Common::FixedVector3::ToWorld(b.GetPosition().y - a.GetPosition().y);
    const float length = std::sqrt(dx * dx + dy * dy);
    // Two characters at one point part along x rather than by a direction of no length.
    const float nx = length > 0.0f ? dx / length : 1.0f;
    const float ny = length > 0.0f ? dy / length : 0.0f;
    const float ox = Snap(dx + kTurnOffset * ny);
    const float oy = Snap(dy + kTurnOffset * -nx);
    if (ox == 0.0f && oy == 0.0f)
        return false;
    record.m_afOffset[0] = ox;
    record.m_afOffset[1] = oy;
    record.m_afOffset[2] = 0.0f;
    record.m_afOffset[3] = 0.0f;
    return true;
}

void BuildOverlapPairs(const Common::TArray<CActorCharacter*>& characters, CPushRecordArray& records)
{
    records.Clear();
    const int32_t count = characters.Count();
    std::vector<SBucketEntry> sorted;
    sorted.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        if (IsOverlapPushable(*characters[i]))
            sorted.push_back(BucketOf(*characters[i], i));
    const std::vector<SBucketEntry> inListOrder = sorted;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> near;
    for (const SBucketEntry& a : inListOrder)
    {
        NearAfter(sorted, a, near);
        const CActorCharacter& first = *characters[a.m_iIndex];
        for (const int32_t j : near)
        {
            SPushRecord record{{}, {}, kOverlapRadius, kOverlapRadius, a.m_iIndex, j};
            if (MakeOverlapRecord(first, *characters[j], record))
                records.Add(record);
        }
    }
    records.PadWithFillers();
}

void ResolveOverlapPairs(CPushRecordArray& records)
{
    // The list is a multiple of four records: one group of four at a time.
    SPushRecord* data = records.Data();
    for (int32_t group = 0; group + 4 <= records.Count(); group += 4)
        for (int32_t k = 0; k < 4; ++k)
            ResolveRecord(data[group + k]);
}

void ApplyOverlapPairs(const Common::TArray<CActorCharacter*>& characters, const CPushRecordArray& records)
{
    const int32_t used = records.Count() - records.FillerCount();
    for (int32_t i = 0; i < used; ++i)
    {
        const SPushRecord& record = records[i];
        Common::Vector3& first = characters[record.m_iFirst]->GetPush();
        Common::Vector3& second = characters[record.m_iSecond]->GetPush();
        first.x -= record.m_afPush[0];
        first.y -= record.m_afPush[1];
        second.x += record.m_afPush[0];
        second.y += record.m_afPush[1];
    }
}
} // namespace Gnar
