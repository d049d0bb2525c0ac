// Joining a lobby by its id, as the command line asks.
#pragma once

#include <cstdint>

namespace Gnar
{
// Asks the online service to join the lobby; its answer arrives as a lobby-enter callback.
void JoinLobbyById(uint64_t lobbyId);
} // namespace Gnar
