// The list of loading render objects.
#include "Src/Gfx/Object.h"

namespace Gnar::Gfx
{
void UpdateLoadingObjects() {}
} // namespace Gnar::Gfx
