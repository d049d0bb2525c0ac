// The statuses of the units the script functions never count around a cell or a unit.
#pragma once

#include <cstdint>

#include "Src/Actors/Character/CharacterTypes.h"

namespace Gnar::LuaBindings
{
// Limbo, Dead, Dying, Prisoner, Hidden, NonAttackable, Neutral.
constexpr uint32_t kUncountedMask = ECharacterStatus::DeadMask | ECharacterStatus::Hidden |
                                    ECharacterStatus::NonAttackable | ECharacterStatus::Neutral;
static_assert(kUncountedMask == 14155832u, "the statuses no one counts around");
} // namespace Gnar::LuaBindings
