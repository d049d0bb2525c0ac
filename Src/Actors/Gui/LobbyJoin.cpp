// Joining a lobby by its id.
#include "Src/Actors/Gui/LobbyJoin.h"

#include "Common/Logger.h"
#include "Src/SteamAPI/SteamAPI.h"

namespace Gnar
{
void JoinLobbyById(uint64_t lobbyId)
{
    LogMessage(LOG_POS, "Joining lobby %llu", static_cast<unsigned long long>(lobbyId));
    CSteamAPI::GetInstance().GetClient().GetMatchmaking().JoinLobby(lobbyId);
}
} // namespace Gnar
