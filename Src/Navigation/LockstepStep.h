// The lockstep step counter as the grid reads it when it stamps flag changes. The game actor
// owns the real counter; it installs a reader here, and tests install their own.
#pragma once

#include <cstdint>

namespace Gnar
{
using LockstepStepReader = int32_t (*)();

// The current lockstep step counter (0 while no reader is installed).
int32_t GetLockstepStep();
// Installs the function that reads the counter; null goes back to the constant 0.
void SetLockstepStepReader(LockstepStepReader reader);
} // namespace Gnar
