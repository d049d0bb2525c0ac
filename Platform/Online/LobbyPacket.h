// LobbyPacket: the datagrams of the local-network lobbies, little-endian, field by field. Every
// datagram starts with "VL", the version 1 and its type. A datagram longer than kMaxSize, shorter
// than its type needs, with a length past its end, or with bytes left over is malformed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Online/LobbyLink.h"

namespace Platform
{
struct LobbyMember
{
    uint64_t id = 0;
    LobbyAddress address;
};

struct LobbyDataEntry
{
    std::string key;
    std::string value;
};

// One lobby as its owner shows it to the members.
struct LobbyState
{
    uint64_t lobbyId = 0;
    uint64_t ownerId = 0;
    uint8_t memberLimit = 0;
    std::vector<LobbyMember> members;
    std::vector<LobbyDataEntry> data;
};

// One lobby as a list answer names it.
struct LobbySummary
{
    uint64_t lobbyId = 0;
    uint64_t ownerId = 0;
    uint8_t memberCount = 0;
    uint8_t memberLimit = 0;
};

struct LobbyPacket
{
    static constexpr size_t kMaxSize = 512;
    static constexpr size_t kMaxChat = 400;
    static constexpr size_t kMaxKey = 32;
    static constexpr size_t kMaxValue = 128;
    static constexpr size_t kMaxMembers = 16;
    static constexpr size_t kMaxDataEntries = 16;
    static constexpr size_t kMaxSummaries = 16;

    enum EType : uint8_t
    {
        LIST_REQUEST = 1,
        LIST_REPLY = 2,
        JOIN_REQUEST = 3,
        JOIN_REFUSED = 4,
        STATE = 5,
        LEAVE = 6,
        CHAT = 7,
        CHAT_RELAY = 8,
        INVITE = 9,
    };

    EType type = LIST_REQUEST;
    // The lobby (all but the list packets) and the user the packet speaks of: the requester, the
    // joiner, the leaver, the chat's sender, the inviter.
    uint64_t lobbyId = 0;
    uint64_t userId = 0;
    // JOIN_REFUSED: the enter response.
    uint8_t response = 0;
    // CHAT and CHAT_RELAY: the text bytes; CHAT_RELAY: the chat entry id.
    std::string text;
    uint32_t chatId = 0;
    LobbyState state;
    std::vector<LobbySummary> summaries;

    // The bytes of the packet; empty when a field is past its bound.
    std::vector<uint8_t> Encode() const;
    // False for a malformed datagram (out is then unspecified).
    static bool Decode(const uint8_t* bytes, size_t size, LobbyPacket& out);
};
} // namespace Platform
