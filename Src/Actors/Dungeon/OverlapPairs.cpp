// The overlap pairs of a dungeon's characters: building, resolving and applying the pushes.
#include "Src/Actors/Dungeon/OverlapPairs.h"

#include <algorithm>
#include <cmath>

#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/PushRecordArray.h"

namespace Gnar
{
namespace
{
constexpr float kTurnOffset = 10.0f;

bool IsPushable(const CActorCharacter& character)
{
    return (character.GetStatus() & (ECharacterStatus::SPHImmune | ECharacterStatus::DeadMask)) == 0;
}

// A world-unit value on the fixed-point grid.
float Snap(float value)
{
    return Common::FixedVector3::ToWorld(Common::FixedVector3::FromWorld(value));
}

// The record of the pair, false when the offset is zero.
bool MakeRecord(const CActorCharacter& a, const CActorCharacter& b, SPushRecord& record)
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

void BuildOverlapPairs(const Common::TArray<CActorCharacter*>& characters, CPushRecordArray& records)
{
    records.Clear();
    const int32_t count = characters.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const CActorCharacter& a = *characters[i];
        if (!IsPushable(a))
            continue;
        for (int32_t j = i + 1; j < count; ++j)
        {
            const CActorCharacter& b = *characters[j];
            SPushRecord record{{}, {}, kOverlapRadius, kOverlapRadius, i, j};
            if (IsPushable(b) && MakeRecord(a, b, record))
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
