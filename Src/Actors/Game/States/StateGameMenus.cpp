// The menu state: back in the lobbies, the session takes joiners again.
#include "Src/Actors/Game/States/StateGameMenus.h"

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Net/NetManager.h"

namespace Gnar
{
void CStateGameMenus::Enter(CState* /*pPrevious*/)
{
    const auto* game = dynamic_cast<CActorGame*>(GetOwner());
    if (CNetManager* net = game ? game->GetNetManager() : nullptr)
        net->SetAdmissionOpen(true);
}
} // namespace Gnar
