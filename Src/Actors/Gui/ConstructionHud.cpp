// The construction screen: the local player's restriction decal.
#include "Src/Actors/Gui/ConstructionHud.h"

#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Session/ActorSession.h"

namespace Gnar
{
void CConstructionHud::ShowDecal(CActorSession* session, bool shown)
{
    // A world without a local player dungeon (a replay) has no decal to show.
    const auto* dungeon =
        session
            ? dynamic_cast<const CActorPlayerDungeon*>(session->GetDungeon(session->GetLocalDungeonIndex()))
            : nullptr;
    if (CDungeonScenario* scenario = dungeon ? dungeon->GetScenario() : nullptr)
        scenario->ShowRestrictionDecal(shown);
}
} // namespace Gnar
