// GetCharacterDistance: how far apart two units stand on the ground, in world units. The attack
// rules, the aggro list and the script functions all measure with it, so it lives here once.
#pragma once

namespace Gnar
{
class CActorCharacter;

// The horizontal distance between the logical positions: each difference b - a of x and y in
// world units rounded to a float, then the root of the sum of their squares (the height is not
// used).
float GetCharacterDistance(const CActorCharacter& a, const CActorCharacter& b);
} // namespace Gnar
