// The ground distance between two units.
#include "Src/Actors/Character/CharacterDistance.h"

#include <cmath>

#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Character/ActorCharacter.h"

namespace Gnar
{
// The subtraction comes before the conversion to world units, so the float rounding falls on the
// difference and not on two coordinates that may be far larger.
float GetCharacterDistance(const CActorCharacter& a, const CActorCharacter& b)
{
    const Common::FixedVector3 difference = b.GetPosition().Subtract(a.GetPosition());
    const float dx = Common::FixedVector3::ToWorld(difference.x);
    const float dy = Common::FixedVector3::ToWorld(difference.y);
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace Gnar
