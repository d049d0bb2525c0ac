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

// Radius every character of a pair is given, and the push per unit of overlap.
constexpr float kOverlapRadius = 50.0f;
constexpr float kOverlapPush = 3.0f;

// Empties the records, then one record for each pair A before B of the list of which neither
// is immune to pushing nor dead: offset = B - A in world units plus 10 x (n.y, -n.x), n the
// unit vector from A to B ((1, 0) for two characters at one point), each component snapped
// to the fixed-point grid; a zero offset gives no record. Fillers pad the records.
void BuildOverlapPairs(const Common::TArray<CActorCharacter*>& characters, CPushRecordArray& records);
// push = offset / d x 3 x (radii - min(d, radii)) for d = |offset| above 0, else 0.
void ResolveOverlapPairs(CPushRecordArray& records);
// Each record but the fillers takes its push from A's push and adds it to B's.
void ApplyOverlapPairs(const Common::TArray<CActorCharacter*>& characters, const CPushRecordArray& records);
} // namespace Gnar
