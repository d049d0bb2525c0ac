// Socket helpers of the networking library: start-up, dotted-address test, name resolution,
// this machine's addresses, the text splitter and closing a socket handle.
#pragma once

#include <string>
#include <vector>

namespace ZorNet
{
// Socket start-up; POSIX sockets need none, so this only records that it ran.
bool InitWinsock();
// Exactly four pieces between dots, each a decimal number from 0 to 255 (a number followed by
// other characters reads as the number; a blank before it is skipped).
bool IsDottedAddress(const std::string& text);
// The first IPv4 address of a host name, in dotted form.
bool ResolveHost(const std::string& name, std::string& address);
// This machine's IPv4 addresses on interfaces that are up, loopback left out.
bool GetLocalAddresses(std::vector<std::string>& addresses);
// Pieces of the text between separators; the rest after the last separator comes last, even
// when empty; an empty separator gives the whole text.
void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces);
// The handle of a closed socket (descriptor 0 is a valid descriptor on POSIX).
inline constexpr int kNoSocket = -1;
// Closes the handle when it is open and marks it closed.
void CloseSocket(int& handle);
} // namespace ZorNet
