// Socket helpers on POSIX: getaddrinfo for names, getifaddrs for the local address list.
#include "ZorNet/Core/SocketUtils.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include "ZorNet/Core/Logger.h"

namespace ZorNet
{
namespace
{
// Wraps the POSIX address and descriptor calls in bool results and dotted strings. Both lookups
// deal in IPv4 alone: entries of other families are skipped, and each address is copied out as
// text before the system's list is freed. The dotted test builds on the splitter, which keeps
// empty pieces, so a missing number still counts as a piece and is then refused.
std::atomic<bool> g_socketsStarted{false};

bool ReadsAsOctet(const std::string& piece)
{
    const char* begin = piece.c_str();
    char* end = nullptr;
    // strtol leaves errno alone on success, so an ERANGE from an earlier call would otherwise
    // refuse a good piece.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE)
        return false;
    return value >= 0 && value <= 255;
}
} // namespace

bool InitWinsock()
{
    g_socketsStarted = true;
    return true;
}

bool IsDottedAddress(const std::string& text)
{
    std::vector<std::string> pieces;
    SplitString(text, ".", pieces);
    // "1.2.3.4." gives five pieces and fails here; "1..2.3" gives four, and its empty one fails as
    // an octet.
    if (pieces.size() != 4)
        return false;
    for (const std::string& piece : pieces)
    {
        if (!ReadsAsOctet(piece))
            return false;
    }
    return true;
}

bool ResolveHost(const std::string& name, std::string& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || !result)
        return false;
    bool found = false;
    for (const addrinfo* entry = result; entry && !found; entry = entry->ai_next)
    {
        if (entry->ai_family != AF_INET || !entry->ai_addr)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)))
        {
            address = text;
            found = true;
        }
    }
    freeaddrinfo(result);
    return found;
}

bool GetLocalAddresses(std::vector<std::string>& addresses)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        LogError(LogCategory::Sockets, "Socket error resolving local ip : %d", errno);
        return false;
    }
    // The caller's list may already hold entries, so success is judged by growth, not by size.
    const size_t before = addresses.size();
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)))
            addresses.emplace_back(text);
    }
    freeifaddrs(list);
    if (addresses.size() == before)
    {
        LogError(LogCategory::Sockets, "Socket error resolving local - got no response");
        return false;
    }
    return true;
}

void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces)
{
    // An empty separator would be found at the same position for ever, so the loop below must not
    // see it.
    if (separator.empty())
    {
        pieces.push_back(text);
        return;
    }
    size_t start = 0;
    for (size_t found = text.find(separator); found != std::string::npos; found = text.find(separator, start))
    {
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    pieces.push_back(text.substr(start));
}

void CloseSocket(int& handle)
{
    if (handle != kNoSocket)
        close(handle);
    // The caller's variable is reset, so a second call closes nothing.
    handle = kNoSocket;
}
} // namespace ZorNet
