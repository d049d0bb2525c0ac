// Fuzz target of the lobby datagram reader: any bytes from any loopback sender are decoded and
// handled by a lobby service that owns a lobby, or dropped, without a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Online/CallbackQueue.h"
#include "Platform/Online/Matchmaking.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// A list request, a join, a state with data and a chat line, as the lobbies write them.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Platform::LobbyPacket list;
    list.type = Platform::LobbyPacket::LIST_REQUEST;
    list.userId = 2002;
    seeds.Add("list", list.Encode());
    Platform::LobbyPacket join;
    join.type = Platform::LobbyPacket::JOIN_REQUEST;
    join.lobbyId = 77;
    join.userId = 2002;
    seeds.Add("join", join.Encode());
    Platform::LobbyPacket state;
    state.type = Platform::LobbyPacket::STATE;
    state.lobbyId = 77;
    state.state.ownerId = 1001;
    state.state.memberLimit = 4;
    state.state.members = {{1001, {0x7F000001u, 4000}}, {2002, {0x7F000001u, 4001}}};
    state.state.data = {{"map", "Caverns"}};
    seeds.Add("state", state.Encode());
    Platform::LobbyPacket chat;
    chat.type = Platform::LobbyPacket::CHAT;
    chat.lobbyId = 77;
    chat.userId = 2002;
    chat.text = "hello";
    seeds.Add("chat", chat.Encode());
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Platform::CCallbackQueue callbacks;
    Platform::CMatchmaking lobbies(callbacks);
    lobbies.Start(nullptr, 1001, {}, [] { return uint64_t(0); });
    const std::vector<uint8_t> bytes(data, data + size);
    lobbies.HandleDatagram(Platform::LobbyAddress{0x7F000001u, 4000}, bytes);
    Platform::LobbyPacket packet;
    Platform::LobbyPacket::Decode(data, size, packet);
    callbacks.Run();
    return 0;
}
