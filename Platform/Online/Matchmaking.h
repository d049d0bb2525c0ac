// CMatchmaking: lobbies on the local network. The owner of a lobby holds its members, limit and
// data and sends every change to the members as a whole state; members take states and chat only
// from the owner's address, and the owner takes a leave or a chat line only from the member's own
// address. Lists are asked of the configured peers. Everything runs on the main thread, pumped by
// the online service before its callbacks run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/Online/CallbackQueue.h"
#include "Platform/Online/LobbyPacket.h"

namespace Platform
{
class CMatchmaking
{
public:
    using Clock = std::function<uint64_t()>;
    static constexpr uint64_t kListWaitMs = 500;
    static constexpr size_t kChatEntriesKept = 64;
    static constexpr uint8_t kChatEntryMessage = 1;

    explicit CMatchmaking(CCallbackQueue& callbacks) : m_rCallbacks(callbacks) {}

    // Starts on a link (not owned) as the user, asking the peers for lists.
    void Start(ILobbyLink* link, uint64_t userId, std::vector<LobbyAddress> peers, Clock clock);
    void Stop();
    bool IsStarted() const { return m_pLink != nullptr; }

    // Creates a lobby owned by this user (513, then 504).
    void CreateLobby(int maxMembers);
    // Asks every peer for its lobbies (510 when all answered or the wait is over).
    void RequestLobbyList();
    uint64_t GetLobbyByIndex(int index) const;
    // Asks the owner (known from a list, else every peer) to join (504 either way).
    void JoinLobby(uint64_t lobbyId);
    void LeaveLobby(uint64_t lobbyId);

    uint64_t GetLobbyOwner(uint64_t lobbyId) const;
    int GetNumLobbyMembers(uint64_t lobbyId) const;
    uint64_t GetLobbyMemberByIndex(uint64_t lobbyId, int index) const;
    int GetLobbyMemberLimit(uint64_t lobbyId) const;
    // Owner only; false otherwise or when the lobby's state would no longer fit a datagram.
    bool SetLobbyMemberLimit(uint64_t lobbyId, int limit);
    bool SetLobbyData(uint64_t lobbyId, const char* key, const char* value);
    // "" when the lobby or the key is unknown.
    const char* GetLobbyData(uint64_t lobbyId, const char* key) const;
    // Sends a chat line (at most 400 bytes) through the owner; false when not a member.
    bool SendLobbyChatMsg(uint64_t lobbyId, const void* body, int size);
    // Copies up to size bytes of a chat entry; its length, 0 when unknown.
    int GetLobbyChatEntry(uint64_t lobbyId, int chatId, uint64_t* sender, void* data, int size,
                          uint8_t* entryType) const;
    // The owner invites a peer's address (333 there, which then knows where the lobby is).
    bool InviteToLobby(uint64_t lobbyId, const LobbyAddress& peer);

    // Handles every datagram waiting; finishes a list whose wait is over.
    void Pump();
    // Handles one datagram (the link's Pump calls it; tests may too).
    void HandleDatagram(const LobbyAddress& from, const std::vector<uint8_t>& bytes);
    // Datagrams dropped as malformed or not allowed from their sender.
    int GetDroppedCount() const { return m_iDropped; }

private:
    struct ChatEntry
    {
        uint64_t sender = 0;
        std::string text;
    };
    struct Lobby
    {
        LobbyState state;
        std::map<uint32_t, ChatEntry> chat;
        uint32_t nextChatId = 1;
    };

    uint64_t Now() const { return m_fnClock ? m_fnClock() : 0; }
    Lobby* FindLobby(uint64_t lobbyId);
    const Lobby* FindLobby(uint64_t lobbyId) const;
    bool IsOwner(const Lobby& lobby) const { return lobby.state.ownerId == m_uUserId; }
    const LobbyMember* FindMember(const Lobby& lobby, uint64_t id) const;
    bool FromOwner(const Lobby& lobby, const LobbyAddress& from) const;
    bool FitsDatagram(const LobbyState& state) const;
    void Send(const LobbyAddress& to, const LobbyPacket& packet);
    void BroadcastState(const Lobby& lobby);
    void Drop(const LobbyAddress& from, const char* why);
    void FinishList();
    void AddChatEntry(Lobby& lobby, uint32_t chatId, uint64_t sender, const std::string& text);

    void OnListRequest(const LobbyAddress& from);
    void OnListReply(const LobbyAddress& from, const LobbyPacket& packet);
    void OnJoinRequest(const LobbyAddress& from, const LobbyPacket& packet);
    void OnJoinRefused(const LobbyAddress& from, const LobbyPacket& packet);
    void OnState(const LobbyAddress& from, const LobbyPacket& packet);
    void OnLeave(const LobbyAddress& from, const LobbyPacket& packet);
    void OnChat(const LobbyAddress& from, const LobbyPacket& packet);
    void OnChatRelay(const LobbyAddress& from, const LobbyPacket& packet);
    void OnInvite(const LobbyAddress& from, const LobbyPacket& packet);
    void PostMemberChanges(const LobbyState& before, const LobbyState& after);

    CCallbackQueue& m_rCallbacks;
    ILobbyLink* m_pLink = nullptr;
    uint64_t m_uUserId = 0;
    std::vector<LobbyAddress> m_kPeers;
    Clock m_fnClock;
    std::map<uint64_t, Lobby> m_kLobbies;
    uint32_t m_uLobbyCounter = 0;
    // The list being asked for.
    bool m_bListPending = false;
    uint64_t m_uListDeadline = 0;
    std::vector<LobbyAddress> m_kListAwaiting;
    std::vector<LobbySummary> m_kListResults;
    std::map<uint64_t, LobbyAddress> m_kKnownOwners;
    // The lobby being joined, and where the request went (port 0: every peer).
    uint64_t m_uJoining = 0;
    LobbyAddress m_kJoinTarget;
    int m_iDropped = 0;
};
} // namespace Platform
