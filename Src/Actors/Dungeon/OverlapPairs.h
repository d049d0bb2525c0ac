// The separation of a dungeon's overlapping characters, inside its step: one push record per
// pair of characters that may be pushed, the push of every record, four at a time, and the
// pushes added to the characters'. Every operation is float arithmetic in a fixed order, so
// every peer computes the same bits.
#pragma once

#include "Common/Utils/Array.h"

namespace Gnar
{
class CActorCharacter;
class CPushRecordArray;
struct SPushRecord;

// Radius every character of a pair is given, and the push per unit of overlap.
constexpr float kOverlapRadius = 50.0f;
constexpr float kOverlapPush = 3.0f;

// Empties the records, then one record for each pair A before B of the list of which neither
// is immune to pushing nor dead and which stand near enough to push (pairs farther apart would
// push by 0): offset = B - A in world units plus 10 x (n.y, -n.x), n the unit vector from A to B
// ((1, 0) for two characters at one point), each component snapped to the fixed-point grid; a
// zero offset gives no record. The records keep the order of the list (by A, then by B), so
// every push adds up as if all pairs were made. Fillers pad the records.
void BuildOverlapPairs(const Common::TArray<CActorCharacter*>& characters, CPushRecordArray& records);
// A maker of the records as above; a world steps by BuildOverlapPairs unless a test sets another.
using OverlapPairBuilder = void (*)(const Common::TArray<CActorCharacter*>& characters,
                                    CPushRecordArray& records);
// Neither immune to pushing nor dead.
bool IsOverlapPushable(const CActorCharacter& character);
// The offset of the pair A, B into the record as above; false when it is zero.
bool MakeOverlapRecord(const CActorCharacter& a, const CActorCharacter& b, SPushRecord& record);
// push = offset / d x 3 x (radii - min(d, radii)) for d = |offset| above 0, else 0.
void ResolveOverlapPairs(CPushRecordArray& records);
// Each record but the fillers takes its push from A's push and adds it to B's.
void ApplyOverlapPairs(const Common::TArray<CActorCharacter*>& characters, const CPushRecordArray& records);
} // namespace Gnar
