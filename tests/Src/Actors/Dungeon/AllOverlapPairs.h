// The dungeons' push records as they were made before the step looked only at near pairs: one
// record for every pair of pushable units of the list, however far apart. Kept for the tests
// that prove both ways push every unit alike.
#pragma once

#include "Common/Utils/Array.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/OverlapPairs.h"
#include "Src/Actors/Dungeon/PushRecordArray.h"

namespace DungeonTest
{
inline void BuildAllOverlapPairs(const Common::TArray<Gnar::CActorCharacter*>& characters,
                                 Gnar::CPushRecordArray& records)
{
    records.Clear();
    const int32_t count = characters.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const Gnar::CActorCharacter& a = *characters[i];
        if (!Gnar::IsOverlapPushable(a))
            continue;
        for (int32_t j = i + 1; j < count; ++j)
        {
            const Gnar::CActorCharacter& b = *characters[j];
            Gnar::SPushRecord record{{}, {}, Gnar::kOverlapRadius, Gnar::kOverlapRadius, i, j};
            if (Gnar::IsOverlapPushable(b) && Gnar::MakeOverlapRecord(a, b, record))
                records.Add(record);
        }
    }
    records.PadWithFillers();
}
} // namespace DungeonTest
