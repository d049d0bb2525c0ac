// Fuzz target of the lobby datagram reader: any bytes from any loopback sender are decoded and
// handled by a lobby service that owns a lobby, or dropped, without a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Online/CallbackQueue.h"
#include "Platform/Online/Matchmaking.h"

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
