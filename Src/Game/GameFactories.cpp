// The registration of the game's saved classes.
#include "Src/Game/GameFactories.h"

namespace Gnar
{
void RegisterGameFactories() {}
} // namespace Gnar
