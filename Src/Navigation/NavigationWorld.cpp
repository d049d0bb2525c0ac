// The global access point of the navigation world.
#include "Src/Navigation/NavigationWorld.h"

namespace Gnar
{
namespace
{
INavigationWorld* s_pWorld = nullptr;
}

INavigationWorld* GetNavigationWorld()
{
    return s_pWorld;
}

void SetNavigationWorld(INavigationWorld* world)
{
    s_pWorld = world;
}
} // namespace Gnar
