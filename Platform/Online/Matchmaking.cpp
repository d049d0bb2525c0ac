// The local-network lobbies: owner authority, states, lists, joins, leaves, data and chat.
#include "Platform/Online/Matchmaking.h"

#include <algorithm>
#include <cstring>

#include "Common/Logger.h"

namespace Platform
{
namespace
{
// Runs lobbies between loopback peers, where one member, the owner, decides and the others hold
// copies of its state. Start supplies the link, the peers and the clock. Requests send packets,
// and Pump drains the link and passes each decoded packet to the handler for its type. Handlers
// update the lobby map and post records to the callback queue, so the outcome of a list or join
// request arrives as a callback. An owner's change goes out as a whole state, which members take
// only from the owner they already know. Pump has to be called regularly, since replies and the
// list deadline are handled there.
bool HasMember(const LobbyState& state, uint64_t id)
{
    return std::any_of(state.members.begin(), state.members.end(),
                       [id](const LobbyMember& m) { return m.id == id; });
}
} // namespace

void CMatchmaking::Start(ILobbyLink* link, uint64_t userId, std::vector<LobbyAddress> peers, Clock clock)
{
    m_pLink = link;
    m_uUserId = userId;
    m_kPeers = std::move(peers);
    m_fnClock = std::move(clock);
}

void CMatchmaking::Stop()
{
    // Lobbies are left while the link is still set, because Send does nothing without one and the
    // other members would get neither the leave nor the new owner's state. LeaveLobby erases the
    // entry, which ends the loop.
    while (!m_kLobbies.empty())
        LeaveLobby(m_kLobbies.begin()->first);
    m_pLink = nullptr;
    m_bListPending = false;
    m_uJoining = 0;
}

CMatchmaking::Lobby* CMatchmaking::FindLobby(uint64_t lobbyId)
{
    const auto found = m_kLobbies.find(lobbyId);
    return found == m_kLobbies.end() ? nullptr : &found->second;
}

const CMatchmaking::Lobby* CMatchmaking::FindLobby(uint64_t lobbyId) const
{
    const auto found = m_kLobbies.find(lobbyId);
    return found == m_kLobbies.end() ? nullptr : &found->second;
}

const LobbyMember* CMatchmaking::FindMember(const Lobby& lobby, uint64_t id) const
{
    for (const LobbyMember& member : lobby.state.members)
        if (member.id == id)
            return &member;
    return nullptr;
}

// Compares the sender with the address stored for the owner in our own copy, not with anything in
// the packet. If the owner isn't among the members, the answer is false.
bool CMatchmaking::FromOwner(const Lobby& lobby, const LobbyAddress& from) const
{
    const LobbyMember* owner = FindMember(lobby, lobby.state.ownerId);
    return owner && owner->address == from;
}

// Encodes a trial STATE packet, so the answer follows the same per-field and total limits as a
// real send.
bool CMatchmaking::FitsDatagram(const LobbyState& state) const
{
    LobbyPacket packet;
    packet.type = LobbyPacket::STATE;
    packet.lobbyId = state.lobbyId;
    packet.state = state;
    return !packet.Encode().empty();
}

void CMatchmaking::Send(const LobbyAddress& to, const LobbyPacket& packet)
{
    // Gives the caller no sign when nothing is sent, whether for lack of a link, for an address
    // outside loopback or for a packet that Encode refuses.
    if (!m_pLink || !to.IsLoopback())
        return;
    const std::vector<uint8_t> bytes = packet.Encode();
    if (!bytes.empty())
        m_pLink->Send(to, bytes);
}

void CMatchmaking::BroadcastState(const Lobby& lobby)
{
    LobbyPacket packet;
    packet.type = LobbyPacket::STATE;
    packet.lobbyId = lobby.state.lobbyId;
    packet.state = lobby.state;
    for (const LobbyMember& member : lobby.state.members)
        if (member.id != m_uUserId)
            Send(member.address, packet);
}

void CMatchmaking::Drop(const LobbyAddress& from, const char* why)
{
    ++m_iDropped;
    LogMessage(LOG_POS, "Lobby datagram from %s dropped: %s", from.ToString().c_str(), why);
}

void CMatchmaking::CreateLobby(int maxMembers)
{
    if (!m_pLink || maxMembers < 1)
    {
        m_rCallbacks.Post(LobbyCreated_t{2, 0});
        return;
    }
    // The id built below has the creator's low 40 bits above a 12-bit counter: user 5 with the
    // counter at 1 gives 0x1860000000005001.
    Lobby lobby;
    // Lobby ids: the lobby type bits, then the creator's id and a counter, so two creators never
    // make the same id.
    lobby.state.lobbyId =
        (0x0186ull << 52) | ((m_uUserId & 0xFFFFFFFFFFull) << 12) | (++m_uLobbyCounter & 0xFFF);
    lobby.state.ownerId = m_uUserId;
    // Clamped before the cast to one byte: 300 becomes 16, where casting alone would give 44.
    lobby.state.memberLimit = static_cast<uint8_t>(std::min<int>(maxMembers, LobbyPacket::kMaxMembers));
    lobby.state.members.push_back(LobbyMember{m_uUserId, m_pLink->GetLocalAddress()});
    const uint64_t id = lobby.state.lobbyId;
    m_kLobbies[id] = std::move(lobby);
    // Posted after the lobby is in the map, so a handler can look it up at once. The creator is a
    // member from the start and so gets an enter record too, after the created one.
    m_rCallbacks.Post(LobbyCreated_t{1, id});
    m_rCallbacks.Post(LobbyEnter_t{id, 0, false, kEnterSuccess});
}

void CMatchmaking::RequestLobbyList()
{
    // A new request replaces a pending one: the old results go and the deadline starts again.
    m_kListResults.clear();
    m_kListAwaiting.clear();
    m_bListPending = true;
    m_uListDeadline = Now() + kListWaitMs;
    LobbyPacket request;
    request.type = LobbyPacket::LIST_REQUEST;
    request.userId = m_uUserId;
    for (const LobbyAddress& peer : m_kPeers)
    {
        // This process doesn't ask itself, so its own lobbies don't appear in the results.
        if (m_pLink && peer == m_pLink->GetLocalAddress())
            continue;
        m_kListAwaiting.push_back(peer);
        Send(peer, request);
    }
    // With nobody to wait for, the empty result is posted now instead of at the deadline.
    if (m_kListAwaiting.empty())
        FinishList();
}

// Reached when there is no peer to ask, when the last awaited peer has answered, or when the
// deadline passes in Pump. Clearing m_bListPending makes OnListReply drop later answers, while the
// results stay for GetLobbyByIndex.
void CMatchmaking::FinishList()
{
    m_bListPending = false;
    m_kListAwaiting.clear();
    m_rCallbacks.Post(LobbyMatchList_t{static_cast<uint32_t>(m_kListResults.size())});
}

uint64_t CMatchmaking::GetLobbyByIndex(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_kListResults.size())
        return 0;
    return m_kListResults[static_cast<size_t>(index)].lobbyId;
}

void CMatchmaking::JoinLobby(uint64_t lobbyId)
{
    if (!m_pLink || lobbyId == 0 || FindLobby(lobbyId))
    {
        m_rCallbacks.Post(LobbyEnter_t{lobbyId, 0, false, kEnterError});
        return;
    }
    // Only one join is tracked at a time; another call replaces this id, and answers for the
    // earlier lobby are then dropped.
    m_uJoining = lobbyId;
    LobbyPacket request;
    request.type = LobbyPacket::JOIN_REQUEST;
    request.lobbyId = lobbyId;
    request.userId = m_uUserId;
    const auto owner = m_kKnownOwners.find(lobbyId);
    // Port 0 marks an unknown owner. The request then goes to each peer, and OnState and
    // OnJoinRefused can't compare the sender with a target.
    m_kJoinTarget = owner != m_kKnownOwners.end() ? owner->second : LobbyAddress();
    if (m_kJoinTarget.port != 0)
    {
        Send(m_kJoinTarget, request);
        return;
    }
    for (const LobbyAddress& peer : m_kPeers)
        Send(peer, request);
}

void CMatchmaking::LeaveLobby(uint64_t lobbyId)
{
    Lobby* lobby = FindLobby(lobbyId);
    if (!lobby)
        return;
    if (!IsOwner(*lobby))
    {
        LobbyPacket leave;
        leave.type = LobbyPacket::LEAVE;
        leave.lobbyId = lobbyId;
        leave.userId = m_uUserId;
        if (const LobbyMember* owner = FindMember(*lobby, lobby->state.ownerId))
            Send(owner->address, leave);
        // Erased after the send, because lobby and owner both point into this map entry.
        m_kLobbies.erase(lobbyId);
        return;
    }
    // The owner hands the lobby to the next member, whose state copy makes it the new owner.
    std::erase_if(lobby->state.members, [this](const LobbyMember& member) { return member.id == m_uUserId; });
    if (!lobby->state.members.empty())
    {
        // With members A, B and C and owner A leaving, B becomes owner and both B and C get the
        // state. They accept it from A because their own copies still name A as the owner.
        lobby->state.ownerId = lobby->state.members.front().id;
        LobbyPacket packet;
        packet.type = LobbyPacket::STATE;
        packet.lobbyId = lobbyId;
        packet.state = lobby->state;
        for (const LobbyMember& member : lobby->state.members)
            Send(member.address, packet);
    }
    m_kLobbies.erase(lobbyId);
}

uint64_t CMatchmaking::GetLobbyOwner(uint64_t lobbyId) const
{
    const Lobby* lobby = FindLobby(lobbyId);
    return lobby ? lobby->state.ownerId : 0;
}

int CMatchmaking::GetNumLobbyMembers(uint64_t lobbyId) const
{
    const Lobby* lobby = FindLobby(lobbyId);
    return lobby ? static_cast<int>(lobby->state.members.size()) : 0;
}

uint64_t CMatchmaking::GetLobbyMemberByIndex(uint64_t lobbyId, int index) const
{
    const Lobby* lobby = FindLobby(lobbyId);
    if (!lobby || index < 0 || static_cast<size_t>(index) >= lobby->state.members.size())
        return 0;
    return lobby->state.members[static_cast<size_t>(index)].id;
}

int CMatchmaking::GetLobbyMemberLimit(uint64_t lobbyId) const
{
    const Lobby* lobby = FindLobby(lobbyId);
    return lobby ? lobby->state.memberLimit : 0;
}

// A limit below the present member count removes nobody; it only makes OnJoinRequest refuse
// newcomers.
bool CMatchmaking::SetLobbyMemberLimit(uint64_t lobbyId, int limit)
{
    Lobby* lobby = FindLobby(lobbyId);
    if (!lobby || !IsOwner(*lobby) || limit < 1 || limit > static_cast<int>(LobbyPacket::kMaxMembers))
        return false;
    lobby->state.memberLimit = static_cast<uint8_t>(limit);
    BroadcastState(*lobby);
    return true;
}

bool CMatchmaking::SetLobbyData(uint64_t lobbyId, const char* key, const char* value)
{
    Lobby* lobby = FindLobby(lobbyId);
    if (!lobby || !IsOwner(*lobby) || !key || !*key || !value)
        return false;
    // The change is made on a copy, so data that would no longer fit a STATE datagram is refused
    // with the lobby left as it was.
    LobbyState changed = lobby->state;
    auto entry = std::find_if(changed.data.begin(), changed.data.end(),
                              [key](const LobbyDataEntry& e) { return e.key == key; });
    if (entry == changed.data.end())
        changed.data.push_back(LobbyDataEntry{key, value});
    else
        entry->value = value;
    if (!FitsDatagram(changed))
        return false;
    lobby->state = std::move(changed);
    BroadcastState(*lobby);
    m_rCallbacks.Post(LobbyDataUpdate_t{lobbyId, lobbyId, 1});
    return true;
}

// The pointer leads into the stored entry, so it's good only until that entry changes, a new state
// arrives or the lobby is left. A missing key looks the same as an empty value.
const char* CMatchmaking::GetLobbyData(uint64_t lobbyId, const char* key) const
{
    const Lobby* lobby = FindLobby(lobbyId);
    if (!lobby || !key)
        return "";
    for (const LobbyDataEntry& entry : lobby->state.data)
        if (entry.key == key)
            return entry.value.c_str();
    return "";
}

bool CMatchmaking::SendLobbyChatMsg(uint64_t lobbyId, const void* body, int size)
{
    Lobby* lobby = FindLobby(lobbyId);
    if (!lobby || !body || size <= 0 || static_cast<size_t>(size) > LobbyPacket::kMaxChat)
        return false;
    // Built with an explicit length, so zero bytes in the body are kept.
    const std::string text(static_cast<const char*>(body), static_cast<size_t>(size));
    if (IsOwner(*lobby))
    {
        LobbyPacket own;
        own.type = LobbyPacket::CHAT;
        own.lobbyId = lobbyId;
        own.userId = m_uUserId;
        own.text = text;
        // The owner's message takes the same path as one from a member, with the local address as
        // its sender: OnChat numbers it, relays it and stores it.
        OnChat(m_pLink->GetLocalAddress(), own);
        return true;
    }
    const LobbyMember* owner = FindMember(*lobby, lobby->state.ownerId);
    if (!owner)
        return false;
    LobbyPacket chat;
    chat.type = LobbyPacket::CHAT;
    chat.lobbyId = lobbyId;
    chat.userId = m_uUserId;
    chat.text = text;
    // Nothing is stored here. The sender sees its own message once the owner's relay comes back,
    // with the chat id the owner gave it.
    Send(owner->address, chat);
    return true;
}

int CMatchmaking::GetLobbyChatEntry(uint64_t lobbyId, int chatId, uint64_t* sender, void* data, int size,
                                    uint8_t* entryType) const
{
    const Lobby* lobby = FindLobby(lobbyId);
    if (!lobby || chatId < 0)
        return 0;
    const auto found = lobby->chat.find(static_cast<uint32_t>(chatId));
    if (found == lobby->chat.end())
        return 0;
    if (sender)
        *sender = found->second.sender;
    if (entryType)
        *entryType = kChatEntryMessage;
    // Cuts the text to the caller's buffer: a 400-byte message read with size 100 gives 100, and a
    // size of zero or less gives 0. No terminator is added, so the returned length is what marks
    // the end.
    const int length = static_cast<int>(std::min<size_t>(found->second.text.size(), size > 0 ? size : 0));
    if (data && length > 0)
        std::memcpy(data, found->second.text.data(), static_cast<size_t>(length));
    return length;
}

bool CMatchmaking::InviteToLobby(uint64_t lobbyId, const LobbyAddress& peer)
{
    const Lobby* lobby = FindLobby(lobbyId);
    // The address is checked here because Send would skip a bad one silently and the caller would
    // still get true.
    if (!lobby || !IsOwner(*lobby) || !peer.IsLoopback())
        return false;
    LobbyPacket invite;
    invite.type = LobbyPacket::INVITE;
    invite.lobbyId = lobbyId;
    invite.userId = m_uUserId;
    Send(peer, invite);
    return true;
}

void CMatchmaking::Pump()
{
    if (!m_pLink)
        return;
    LobbyAddress from;
    std::vector<uint8_t> bytes;
    // Waiting datagrams are handled before the deadline check, so a list answer that has already
    // arrived still counts when the deadline has just passed.
    while (m_pLink->Receive(from, bytes))
        HandleDatagram(from, bytes);
    if (m_bListPending && Now() >= m_uListDeadline)
        FinishList();
}

void CMatchmaking::HandleDatagram(const LobbyAddress& from, const std::vector<uint8_t>& bytes)
{
    LobbyPacket packet;
    if (!from.IsLoopback())
        return Drop(from, "not a loopback sender");
    if (!LobbyPacket::Decode(bytes.data(), bytes.size(), packet))
        return Drop(from, "malformed");
    // No default is needed, because Decode returns false for a type that has no case here.
    switch (packet.type)
    {
    case LobbyPacket::LIST_REQUEST:
        return OnListRequest(from);
    case LobbyPacket::LIST_REPLY:
        return OnListReply(from, packet);
    case LobbyPacket::JOIN_REQUEST:
        return OnJoinRequest(from, packet);
    case LobbyPacket::JOIN_REFUSED:
        return OnJoinRefused(from, packet);
    case LobbyPacket::STATE:
        return OnState(from, packet);
    case LobbyPacket::LEAVE:
        return OnLeave(from, packet);
    case LobbyPacket::CHAT:
        return OnChat(from, packet);
    case LobbyPacket::CHAT_RELAY:
        return OnChatRelay(from, packet);
    case LobbyPacket::INVITE:
        return OnInvite(from, packet);
    }
}

// Lists only lobbies owned here, so members' copies don't show up as extra results. A reply goes
// out even when it is empty, so the asker can stop waiting for this peer. The cap keeps the count
// within what Encode accepts.
void CMatchmaking::OnListRequest(const LobbyAddress& from)
{
    LobbyPacket reply;
    reply.type = LobbyPacket::LIST_REPLY;
    for (const auto& [id, lobby] : m_kLobbies)
        if (IsOwner(lobby) && reply.summaries.size() < LobbyPacket::kMaxSummaries)
            reply.summaries.push_back(LobbySummary{id, lobby.state.ownerId,
                                                   static_cast<uint8_t>(lobby.state.members.size()),
                                                   lobby.state.memberLimit});
    Send(from, reply);
}

void CMatchmaking::OnListReply(const LobbyAddress& from, const LobbyPacket& packet)
{
    const auto awaited = std::find(m_kListAwaiting.begin(), m_kListAwaiting.end(), from);
    if (!m_bListPending || awaited == m_kListAwaiting.end())
        return Drop(from, "list answer not asked for");
    // Each awaited peer is struck off on its first answer, so a second one from it is dropped and
    // can't add its lobbies twice.
    m_kListAwaiting.erase(awaited);
    for (const LobbySummary& summary : packet.summaries)
    {
        m_kListResults.push_back(summary);
        // Remembered so that a later JoinLobby can send straight to this address.
        m_kKnownOwners[summary.lobbyId] = from;
    }
    if (m_kListAwaiting.empty())
        FinishList();
}

void CMatchmaking::OnJoinRequest(const LobbyAddress& from, const LobbyPacket& packet)
{
    Lobby* lobby = FindLobby(packet.lobbyId);
    // Not reported as a drop, since a join with an unknown owner goes to each peer and most of
    // them needn't own the lobby.
    if (!lobby || !IsOwner(*lobby))
        return;
    LobbyState& state = lobby->state;
    const LobbyMember* known = FindMember(*lobby, packet.userId);
    if (known && known->address != from)
        return Drop(from, "join under another member's id");
    // A repeated join from a known member adds nothing and posts nothing; it just gets the state
    // sent again, even when the lobby is full.
    if (!known)
    {
        if (state.members.size() >= state.memberLimit)
        {
            LobbyPacket refused;
            refused.type = LobbyPacket::JOIN_REFUSED;
            refused.lobbyId = packet.lobbyId;
            refused.response = kEnterFull;
            return Send(from, refused);
        }
        state.members.push_back(LobbyMember{packet.userId, from});
        m_rCallbacks.Post(LobbyChatUpdate_t{state.lobbyId, packet.userId, packet.userId, kMemberEntered});
    }
    // The joiner is already in the list, so this broadcast is also its answer, the state that
    // OnState takes as entry.
    BroadcastState(*lobby);
}

void CMatchmaking::OnJoinRefused(const LobbyAddress& from, const LobbyPacket& packet)
{
    // The refusal has to match the pending join and, when the owner was known, come from the
    // address that was asked.
    if (m_uJoining == 0 || packet.lobbyId != m_uJoining || (m_kJoinTarget.port != 0 && from != m_kJoinTarget))
        return Drop(from, "refusal not asked for");
    m_uJoining = 0;
    m_rCallbacks.Post(LobbyEnter_t{packet.lobbyId, 0, false, packet.response});
}

// Compares members by id and posts arrivals before departures: going from {1, 2} to {1, 3} reports
// 3 entered, then 2 left.
void CMatchmaking::PostMemberChanges(const LobbyState& before, const LobbyState& after)
{
    for (const LobbyMember& member : after.members)
        if (!HasMember(before, member.id))
            m_rCallbacks.Post(LobbyChatUpdate_t{after.lobbyId, member.id, member.id, kMemberEntered});
    for (const LobbyMember& member : before.members)
        if (!HasMember(after, member.id))
            m_rCallbacks.Post(LobbyChatUpdate_t{after.lobbyId, member.id, member.id, kMemberLeft});
}

void CMatchmaking::OnState(const LobbyAddress& from, const LobbyPacket& packet)
{
    Lobby* lobby = FindLobby(packet.lobbyId);
    // Zero means no join is pending, so it's ruled out separately; otherwise a state with lobby id
    // 0 would match.
    const bool joining = !lobby && m_uJoining == packet.lobbyId && m_uJoining != 0;
    if (!lobby && !joining)
        return Drop(from, "state of a lobby not joined");
    // Checked against the copy held before this packet. That's why a leaving owner's last state,
    // naming someone else as owner, is accepted, and later states must then come from the new one.
    if (lobby && !FromOwner(*lobby, from))
        return Drop(from, "state not from the owner");
    if (joining)
    {
        // The first state must come from its own owner and name this user as a member.
        const auto owner = std::find_if(packet.state.members.begin(), packet.state.members.end(),
                                        [&](const LobbyMember& m) { return m.id == packet.state.ownerId; });
        const bool named = HasMember(packet.state, m_uUserId);
        if (owner == packet.state.members.end() || owner->address != from || !named ||
            (m_kJoinTarget.port != 0 && from != m_kJoinTarget))
            return Drop(from, "state not from the lobby's owner");
        m_uJoining = 0;
        Lobby entered;
        entered.state = packet.state;
        m_kLobbies[packet.lobbyId] = std::move(entered);
        m_rCallbacks.Post(LobbyEnter_t{packet.lobbyId, 0, false, kEnterSuccess});
        return;
    }
    // A state that no longer names this user ends the membership here: the copy goes, and no
    // record is posted.
    if (!HasMember(packet.state, m_uUserId))
    {
        m_kLobbies.erase(packet.lobbyId);
        return;
    }
    // Copied before the overwrite, because both the member and the data comparison need the old
    // state.
    const LobbyState before = lobby->state;
    lobby->state = packet.state;
    PostMemberChanges(before, lobby->state);
    bool dataChanged =
        before.data.size() != lobby->state.data.size() || before.memberLimit != lobby->state.memberLimit;
    // Runs only if the sizes matched, so i is valid in both lists. Entries are compared by
    // position, so a changed order counts as a change too.
    for (size_t i = 0; !dataChanged && i < before.data.size(); ++i)
        dataChanged = before.data[i].key != lobby->state.data[i].key ||
                      before.data[i].value != lobby->state.data[i].value;
    if (dataChanged)
        m_rCallbacks.Post(LobbyDataUpdate_t{packet.lobbyId, packet.lobbyId, 1});
}

void CMatchmaking::OnLeave(const LobbyAddress& from, const LobbyPacket& packet)
{
    Lobby* lobby = FindLobby(packet.lobbyId);
    if (!lobby || !IsOwner(*lobby))
        return;
    const LobbyMember* member = FindMember(*lobby, packet.userId);
    // A member can only remove itself, from its own address. The owner's id is refused because an
    // owner leaves through LeaveLobby, which names a successor first.
    if (!member || member->address != from || member->id == m_uUserId)
        return Drop(from, "leave for another member");
    std::erase_if(lobby->state.members, [&](const LobbyMember& m) { return m.id == packet.userId; });
    m_rCallbacks.Post(LobbyChatUpdate_t{packet.lobbyId, packet.userId, packet.userId, kMemberLeft});
    BroadcastState(*lobby);
}

void CMatchmaking::AddChatEntry(Lobby& lobby, uint32_t chatId, uint64_t sender, const std::string& text)
{
    lobby.chat[chatId] = ChatEntry{sender, text};
    // Trims from the front down to kChatEntriesKept, after which GetLobbyChatEntry returns 0 for
    // the removed ids.
    while (lobby.chat.size() > kChatEntriesKept)
        lobby.chat.erase(lobby.chat.begin());
    m_rCallbacks.Post(LobbyChatMsg_t{lobby.state.lobbyId, sender, kChatEntryMessage, chatId});
}

void CMatchmaking::OnChat(const LobbyAddress& from, const LobbyPacket& packet)
{
    Lobby* lobby = FindLobby(packet.lobbyId);
    if (!lobby || !IsOwner(*lobby))
        return;
    const LobbyMember* member = FindMember(*lobby, packet.userId);
    if (!member || member->address != from)
        return Drop(from, "chat from a stranger");
    // The owner alone hands out chat ids, and the relay carries them, so members store a message
    // under the same id as the owner.
    const uint32_t chatId = lobby->nextChatId++;
    LobbyPacket relay;
    relay.type = LobbyPacket::CHAT_RELAY;
    relay.lobbyId = packet.lobbyId;
    relay.userId = packet.userId;
    relay.chatId = chatId;
    relay.text = packet.text;
    // The relay includes the author, for whom it is the only copy; the owner is skipped and stores
    // its own below.
    for (const LobbyMember& other : lobby->state.members)
        if (other.id != m_uUserId)
            Send(other.address, relay);
    AddChatEntry(*lobby, chatId, packet.userId, packet.text);
}

void CMatchmaking::OnChatRelay(const LobbyAddress& from, const LobbyPacket& packet)
{
    Lobby* lobby = FindLobby(packet.lobbyId);
    if (!lobby || !FromOwner(*lobby, from))
        return Drop(from, "chat not from the owner");
    AddChatEntry(*lobby, packet.chatId, packet.userId, packet.text);
}

void CMatchmaking::OnInvite(const LobbyAddress& from, const LobbyPacket& packet)
{
    // Remembering the sender lets a JoinLobby for this id go directly to it. The invitation itself
    // joins nothing; it only posts the record.
    m_kKnownOwners[packet.lobbyId] = from;
    m_rCallbacks.Post(GameLobbyJoinRequested_t{packet.lobbyId, packet.userId});
}
} // namespace Platform
