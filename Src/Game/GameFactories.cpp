// The registration of the game's saved classes.
#include "Src/Game/GameFactories.h"

#include "Common/Serialization/ClassFactory.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"

namespace Gnar
{
void RegisterGameFactories()
{
    ZorRenderer::ClassFactory& factory = ZorRenderer::ClassFactory::GetInstance();
    factory.Register<CRoomBuildRequest>();
    factory.Register<CHallBuildRequest>();
}
} // namespace Gnar
