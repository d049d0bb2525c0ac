// The installed reader of the lockstep step counter.
#include "Src/Navigation/LockstepStep.h"

namespace Gnar
{
namespace
{
LockstepStepReader s_reader = nullptr;
}

int32_t GetLockstepStep()
{
    return s_reader ? s_reader() : 0;
}

void SetLockstepStepReader(LockstepStepReader reader)
{
    s_reader = reader;
}
} // namespace Gnar
