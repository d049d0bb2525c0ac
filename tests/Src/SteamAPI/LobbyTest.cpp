// Two online clients on 127.0.0.1 over the game's networking: create, list, join, data, chat,
// leave; forged, truncated and oversized lobby datagrams are dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Online/LobbyPacket.h"
#include "Platform/Online/OnlineClient.h"
#include "Src/SteamAPI/ZorNetLobbyLink.h"
#include "Support/TempFolder.h"

namespace
{
using Platform::OnlineCallback;

// One client with its own user folder, link and record of callbacks.
struct Client
{
    // The raw link pointer is taken before the unique_ptr moves into Init, because owned is null
    // afterwards and the tests still need the link's address. Each registered callback captures
    // this, so a Client has to stay at the address where it was built and must not be copied or
    // moved.
    Client(const std::string& folder, uint64_t id, std::vector<Platform::LobbyAddress> peers)
    {
        auto owned = std::make_unique<Gnar::CZorNetLobbyLink>();
        EXPECT_TRUE(owned->Open(0));
        link = owned.get();
        Platform::OnlineSettings settings;
        settings.userId = id;
        settings.peers = std::move(peers);
        EXPECT_TRUE(client.Init(settings, folder, std::move(owned)));
        // Callbacks are recorded just for these numbers; Count of a number that is not in the list
        // stays 0 whatever the client does, so a test that needs another callback has to add it
        // here.
        for (int number : {333, 504, 505, 506, 507, 510, 513})
            client.GetCallbacks().Register(number, [this](const OnlineCallback& c) { heard.push_back(c); });
    }
    // Counts over the whole life of the client, since nothing empties heard. A wait for "== 1"
    // therefore means the first such callback since construction: the host's 506 count goes to 1
    // when the guest joins and to 2 when it leaves.
    int Count(int number) const
    {
        int count = 0;
        for (const OnlineCallback& c : heard)
            count += Platform::CallbackNumber(c) == number ? 1 : 0;
        return count;
    }
    // Searches from the newest record back, so repeated callbacks of one type give the latest.
    // When there is none, ADD_FAILURE marks the test as failed without stopping it, and the caller
    // goes on with a zeroed T.
    template <typename T> T Last() const
    {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (std::holds_alternative<T>(*it))
                return std::get<T>(*it);
        ADD_FAILURE() << "no callback " << T::k_iCallback;
        return T{};
    }
    Platform::CMatchmaking& Lobbies() { return client.GetMatchmaking(); }

    Platform::COnlineClient client;
    // Not owned: it points at the link that client took over in Init, and is valid as long as
    // client keeps that link.
    Gnar::CZorNetLobbyLink* link = nullptr;
    std::vector<OnlineCallback> heard;
};

class LobbyTest : public ::testing::Test
{
protected:
    // The guest's peer list needs the host's address, so the host's link must be open first.
    // Members are built in the order of their declaration, not of this list, so m_folder, m_host
    // and m_guest must keep their order below.
    LobbyTest()
        : m_host(m_folder / "host", 1001, {}),
          m_guest(m_folder / "guest", 2002, {m_host.link->GetLocalAddress()})
    {
        // The stranger has a link but no client, and its address is in neither client's peer list;
        // the forged datagrams are sent from it.
        EXPECT_TRUE(m_kStranger.Open(0));
    }

    // Runs both clients' callbacks until the condition holds (bounded).
    bool PumpUntil(const std::function<bool()>& done)
    {
        // At most 2000 rounds with a sleep of 1 ms, so a condition that fails to hold costs at
        // least two seconds. The condition is tested after both clients have run, so even one that
        // already holds gets one round of callbacks.
        for (int i = 0; i < 2000; ++i)
        {
            m_host.client.RunCallbacks();
            m_guest.client.RunCallbacks();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // A lobby made by the host and joined by the guest.
    uint64_t MakeJoinedLobby()
    {
        // The creation result is delivered by the host's own RunCallbacks, so one pass is enough
        // before Last reads the lobby id; joining crosses the network and needs PumpUntil.
        m_host.Lobbies().CreateLobby(4);
        m_host.client.RunCallbacks();
        const uint64_t lobby = m_host.Last<Platform::LobbyCreated_t>().m_ulSteamIDLobby;
        m_guest.Lobbies().JoinLobby(lobby);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns the id. The count of 1 also assumes that the guest
        // has entered no lobby before.
        EXPECT_TRUE(PumpUntil([&] { return m_guest.Count(504) == 1; }));
        return lobby;
    }
    void SendRaw(const std::vector<uint8_t>& bytes)
    {
        m_kStranger.Send(m_host.link->GetLocalAddress(), bytes);
    }

    // Declared first so that the folder exists before the clients are given paths in it, and is
    // destroyed after them.
    TestSupport::CTempFolder m_folder;
    Client m_host;
    Client m_guest;
    Gnar::CZorNetLobbyLink m_kStranger;
};

TEST_F(LobbyTest, CreateListJoinDataAndChat)
{
    m_host.Lobbies().CreateLobby(4);
    m_host.client.RunCallbacks();
    ASSERT_EQ(m_host.Count(513), 1);
    const Platform::LobbyCreated_t created = m_host.Last<Platform::LobbyCreated_t>();
    EXPECT_EQ(created.m_eResult, 1u);
    const uint64_t lobby = created.m_ulSteamIDLobby;
    EXPECT_NE(lobby, 0u);
    // The creator enters its own lobby: the same pass of callbacks brings both 513 and 504.
    EXPECT_EQ(m_host.Count(504), 1);
    EXPECT_EQ(m_host.Lobbies().GetLobbyOwner(lobby), 1001u);
    EXPECT_EQ(m_host.Lobbies().GetLobbyMemberLimit(lobby), 4);

    m_guest.Lobbies().RequestLobbyList();
    ASSERT_TRUE(PumpUntil([&] { return m_guest.Count(510) == 1; }));
    EXPECT_EQ(m_guest.Last<Platform::LobbyMatchList_t>().m_nLobbiesMatching, 1u);
    EXPECT_EQ(m_guest.Lobbies().GetLobbyByIndex(0), lobby);

    m_guest.Lobbies().JoinLobby(lobby);
    // Waits for both sides, since the guest's entry and the host's notice of a new member are
    // heard by different clients and may come in different rounds.
    ASSERT_TRUE(PumpUntil([&] { return m_guest.Count(504) == 1 && m_host.Count(506) == 1; }));
    const Platform::LobbyEnter_t entered = m_guest.Last<Platform::LobbyEnter_t>();
    EXPECT_EQ(entered.m_ulSteamIDLobby, lobby);
    EXPECT_EQ(entered.m_EChatRoomEnterResponse, Platform::kEnterSuccess);
    EXPECT_EQ(m_host.Last<Platform::LobbyChatUpdate_t>().m_ulSteamIDUserChanged, 2002u);
    EXPECT_EQ(m_guest.Lobbies().GetNumLobbyMembers(lobby), 2);
    EXPECT_EQ(m_guest.Lobbies().GetLobbyOwner(lobby), 1001u);

    ASSERT_TRUE(m_host.Lobbies().SetLobbyData(lobby, "map", "Caverns"));
    // A member who is not the owner is refused at the call itself, and both copies still read
    // "Caverns" below.
    EXPECT_FALSE(m_guest.Lobbies().SetLobbyData(lobby, "map", "Mine"));
    ASSERT_TRUE(PumpUntil([&] { return m_guest.Count(505) == 1; }));
    EXPECT_STREQ(m_guest.Lobbies().GetLobbyData(lobby, "map"), "Caverns");
    EXPECT_STREQ(m_host.Lobbies().GetLobbyData(lobby, "map"), "Caverns");

    ASSERT_TRUE(m_guest.Lobbies().SendLobbyChatMsg(lobby, "hi there", 8));
    // The sender hears its own line as a callback too, so both clients are expected to count one.
    ASSERT_TRUE(PumpUntil([&] { return m_guest.Count(507) == 1 && m_host.Count(507) == 1; }));
    const Platform::LobbyChatMsg_t message = m_guest.Last<Platform::LobbyChatMsg_t>();
    EXPECT_EQ(message.m_ulSteamIDUser, 2002u);
    char text[512] = {};
    uint64_t sender = 0;
    uint8_t type = 0;
    // The message goes out as 8 bytes without a terminator. The limit of 511 leaves the last byte
    // of the zeroed 512-byte buffer untouched, so the text can be compared as a string; the result
    // is the byte count, 8.
    EXPECT_EQ(m_guest.Lobbies().GetLobbyChatEntry(lobby, static_cast<int>(message.m_iChatID), &sender, text,
                                                  511, &type),
              8);
    EXPECT_STREQ(text, "hi there");
    EXPECT_EQ(sender, 2002u);
    EXPECT_EQ(type, 1);

    m_guest.Lobbies().LeaveLobby(lobby);
    ASSERT_TRUE(PumpUntil([&] { return m_host.Lobbies().GetNumLobbyMembers(lobby) == 1; }));
    EXPECT_EQ(m_host.Count(506), 2);
    EXPECT_EQ(m_host.Last<Platform::LobbyChatUpdate_t>().m_rgfChatMemberStateChange, Platform::kMemberLeft);
}

TEST_F(LobbyTest, AFullLobbyRefusesAJoin)
{
    // With a limit of 1 the creator already fills the lobby.
    m_host.Lobbies().CreateLobby(1);
    m_host.client.RunCallbacks();
    const uint64_t lobby = m_host.Last<Platform::LobbyCreated_t>().m_ulSteamIDLobby;
    m_guest.Lobbies().JoinLobby(lobby);
    // A refusal arrives as the same callback 504 as a success, so the response code has to be
    // checked to tell them apart.
    ASSERT_TRUE(PumpUntil([&] { return m_guest.Count(504) == 1; }));
    EXPECT_EQ(m_guest.Last<Platform::LobbyEnter_t>().m_EChatRoomEnterResponse, Platform::kEnterFull);
    EXPECT_EQ(m_guest.Lobbies().GetNumLobbyMembers(lobby), 0);
}

TEST_F(LobbyTest, MalformedAndForgedDatagramsAreDropped)
{
    const uint64_t lobby = MakeJoinedLobby();
    ASSERT_TRUE(m_host.Lobbies().SetLobbyData(lobby, "map", "Caverns"));
    ASSERT_TRUE(PumpUntil([&] { return m_guest.Count(505) == 1; }));

    // Taken after the join and the data update, so that drops from the set-up are not counted
    // among the three expected below.
    const int hostDropped = m_host.Lobbies().GetDroppedCount();
    Platform::LobbyPacket chat;
    chat.type = Platform::LobbyPacket::CHAT;
    chat.lobbyId = lobby;
    // The id belongs to a real member and the lobby exists, so the complete packet is well formed
    // and just its sending address is wrong.
    chat.userId = 2002;
    chat.text = "forged";
    std::vector<uint8_t> whole = chat.Encode();
    ASSERT_FALSE(whole.empty());
    // Truncated, oversized, and a chat line under the guest's id from another address.
    std::vector<uint8_t> truncated(whole.begin(), whole.end() - 1);
    std::vector<uint8_t> oversized = whole;
    oversized.resize(Platform::LobbyPacket::kMaxSize + 1, 'x');
    SendRaw(truncated);
    SendRaw(oversized);
    SendRaw(whole);
    // A state naming the stranger as owner, sent to the guest.
    Platform::LobbyPacket state;
    state.type = Platform::LobbyPacket::STATE;
    state.lobbyId = lobby;
    state.state.ownerId = 9;
    state.state.memberLimit = 4;
    // The guest itself is listed with its true address, which makes the state plausible apart from
    // its sender and the owner it names.
    state.state.members = {{9, m_kStranger.GetLocalAddress()}, {2002, m_guest.link->GetLocalAddress()}};
    m_kStranger.Send(m_guest.link->GetLocalAddress(), state.Encode());

    // That nothing happened cannot be waited for, so the drop counters are: once they have risen,
    // the datagrams have been handled and the checks below cannot pass merely by running too
    // early.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return m_host.Lobbies().GetDroppedCount() >= hostDropped + 3 &&
                   m_guest.Lobbies().GetDroppedCount() >= 1;
        }));
    // All three reached the host and were dropped; the guest dropped the forged state.
    EXPECT_EQ(m_host.Count(507), 0);
    EXPECT_EQ(m_guest.Lobbies().GetLobbyOwner(lobby), 1001u);
    EXPECT_EQ(m_guest.Lobbies().GetNumLobbyMembers(lobby), 2);
    EXPECT_STREQ(m_guest.Lobbies().GetLobbyData(lobby, "map"), "Caverns");
}

TEST_F(LobbyTest, TheNextMemberOwnsTheLobbyWhenTheOwnerLeaves)
{
    const uint64_t lobby = MakeJoinedLobby();
    m_host.Lobbies().LeaveLobby(lobby);
    // Ownership is read from the guest's own copy, as the host has left. The guest may then set
    // data, which was refused to it as a plain member in the first test.
    ASSERT_TRUE(PumpUntil([&] { return m_guest.Lobbies().GetLobbyOwner(lobby) == 2002u; }));
    EXPECT_EQ(m_guest.Lobbies().GetNumLobbyMembers(lobby), 1);
    EXPECT_TRUE(m_guest.Lobbies().SetLobbyData(lobby, "map", "Mine"));
}
} // namespace
