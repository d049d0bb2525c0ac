// The saved body of a player dungeon: the dungeon base, then the player dungeon's own fields in
// their saved order.
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"

namespace Gnar
{
void CActorPlayerDungeon::Serialize(ZorRenderer::Serializer s)
{
    CActorDungeon::Serialize(s);
    s.SerializeInteger(&m_iStyle);
    s.SerializeInt16(&m_uAvatarId);
}
} // namespace Gnar
