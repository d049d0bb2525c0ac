// Loopback addresses as text.
#include "Platform/Online/LobbyLink.h"

#include <arpa/inet.h>

#include <charconv>

namespace Platform
{
std::string LobbyAddress::ToString() const
{
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
           std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF) + ":" + std::to_string(port);
}

bool LobbyAddress::Parse(const std::string& text, LobbyAddress& address)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    in_addr parsed{};
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &parsed) != 1)
        return false;
    unsigned port = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, port);
    // The whole tail must be digits giving 1 to 65535, so "80x", "0" and "65536" fail before
    // address is touched.
    if (result.ec != std::errc() || result.ptr != last || port == 0 || port > 65535)
        return false;
    address.ip = ntohl(parsed.s_addr);
    address.port = static_cast<uint16_t>(port);
    return true;
}
} // namespace Platform
