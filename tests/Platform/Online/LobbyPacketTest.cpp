// The lobby datagrams: byte layout, round trips, and the refusal of every malformed form.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Online/LobbyPacket.h"

namespace
{
using Platform::LobbyPacket;

// Builds one filled packet for each of six types. The round-trip test and the malformed-datagram
// test both loop over this list, so a type added here is covered by both at once. CHAT is not in
// it; that type is encoded in the bounds test.
std::vector<LobbyPacket> SamplePackets()
{
    std::vector<LobbyPacket> packets;
    LobbyPacket list;
    list.type = LobbyPacket::LIST_REQUEST;
    list.userId = 0x0102030405060708ull;
    packets.push_back(list);
    LobbyPacket reply;
    reply.type = LobbyPacket::LIST_REPLY;
    reply.summaries = {{11, 12, 2, 4}, {21, 22, 1, 3}};
    packets.push_back(reply);
    LobbyPacket join;
    join.type = LobbyPacket::JOIN_REQUEST;
    join.lobbyId = 77;
    join.userId = 88;
    packets.push_back(join);
    LobbyPacket refused;
    refused.type = LobbyPacket::JOIN_REFUSED;
    refused.lobbyId = 77;
    refused.response = 4;
    packets.push_back(refused);
    LobbyPacket state;
    state.type = LobbyPacket::STATE;
    state.lobbyId = 77;
    state.state.lobbyId = 77;
    state.state.ownerId = 88;
    state.state.memberLimit = 4;
    state.state.members = {{88, {0x7F000001u, 4000}}, {99, {0x7F000001u, 4001}}};
    // The empty value for "mode" takes a string of length zero through the same loops.
    state.state.data = {{"map", "Caverns"}, {"mode", ""}};
    packets.push_back(state);
    LobbyPacket chat;
    chat.type = LobbyPacket::CHAT_RELAY;
    chat.lobbyId = 77;
    chat.userId = 99;
    chat.chatId = 5;
    chat.text = "hello";
    packets.push_back(chat);
    return packets;
}

TEST(LobbyPacketTest, AListRequestIsLaidOutInBytes)
{
    LobbyPacket list;
    list.type = LobbyPacket::LIST_REQUEST;
    list.userId = 0x0102030405060708ull;
    // Four header bytes come first: two letters, a 1 and the type, which is 1 for LIST_REQUEST.
    // The user id follows with its low byte first, so 0x08 lands at offset 4 and 0x01 at offset
    // 11.
    const std::vector<uint8_t> expected = {'V', 'L', 1, 1, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(list.Encode(), expected);
}

TEST(LobbyPacketTest, EveryTypeReadsBackAsWritten)
{
    for (const LobbyPacket& packet : SamplePackets())
    {
        SCOPED_TRACE(static_cast<int>(packet.type));
        const std::vector<uint8_t> bytes = packet.Encode();
        // Encode reports a refusal as an empty vector, so that is ruled out before the bytes are
        // used.
        ASSERT_FALSE(bytes.empty());
        LobbyPacket read;
        ASSERT_TRUE(LobbyPacket::Decode(bytes.data(), bytes.size(), read));
        // The comparison is on bytes encoded again from the decoded packet, so a field that Decode
        // drops or misreads shows up wherever Encode writes it.
        EXPECT_EQ(read.Encode(), bytes);
    }
}

TEST(LobbyPacketTest, TruncatedExtendedAndForeignDatagramsAreMalformed)
{
    for (const LobbyPacket& packet : SamplePackets())
    {
        SCOPED_TRACE(static_cast<int>(packet.type));
        std::vector<uint8_t> bytes = packet.Encode();
        LobbyPacket read;
        // Tries each proper prefix, so the cut falls inside every field and list once. For the
        // 12-byte list request these are the sizes 0 to 11.
        for (size_t size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(LobbyPacket::Decode(bytes.data(), size, read)) << size;
        bytes.push_back(0);
        EXPECT_FALSE(LobbyPacket::Decode(bytes.data(), bytes.size(), read));
        // The datagram must be valid again here, or the extra byte would get the changed copies
        // below refused whatever their header says.
        bytes.pop_back();
        for (size_t i = 0; i < 3; ++i)
        {
            std::vector<uint8_t> foreign = bytes;
            // Flips one bit in one header byte at a time: 'V' (0x56) becomes 0x16, 'L' (0x4C)
            // becomes 0x0C and 1 becomes 0x41. The type byte at index 3 is left to the case after
            // the loop.
            foreign[i] ^= 0x40;
            EXPECT_FALSE(LobbyPacket::Decode(foreign.data(), foreign.size(), read)) << i;
        }
    }
    const std::vector<uint8_t> unknown = {'V', 'L', 1, 42};
    LobbyPacket read;
    EXPECT_FALSE(LobbyPacket::Decode(unknown.data(), unknown.size(), read));
    EXPECT_FALSE(LobbyPacket::Decode(nullptr, 0, read));
}

TEST(LobbyPacketTest, FieldsPastTheirBoundsAreNeitherWrittenNorRead)
{
    LobbyPacket chat;
    chat.type = LobbyPacket::CHAT;
    chat.text.assign(LobbyPacket::kMaxChat + 1, 'a');
    EXPECT_TRUE(chat.Encode().empty());
    chat.text.assign(LobbyPacket::kMaxChat, 'a');
    std::vector<uint8_t> bytes = chat.Encode();
    ASSERT_FALSE(bytes.empty());
    // A length field one above the bound, with the bytes there, is refused.
    bytes[24] = static_cast<uint8_t>(LobbyPacket::kMaxChat + 1);
    // Without this byte the datagram would be merely truncated and refused for that, which would
    // hide a missing check of the bound.
    bytes.push_back('a');
    LobbyPacket read;
    EXPECT_FALSE(LobbyPacket::Decode(bytes.data(), bytes.size(), read));

    LobbyPacket state;
    state.type = LobbyPacket::STATE;
    state.state.members.resize(LobbyPacket::kMaxMembers + 1);
    EXPECT_TRUE(state.Encode().empty());
    // Back to one member, so that the key is the only thing out of bounds.
    state.state.members.resize(1);
    state.state.data = {{std::string(LobbyPacket::kMaxKey + 1, 'k'), "v"}};
    EXPECT_TRUE(state.Encode().empty());
    // Data that fit each bound but not the datagram.
    state.state.data.clear();
    // Five pairs of 30 and 120 characters make 750 characters of text. If kMaxSize grows past what
    // this encodes to, the test needs more pairs.
    for (int i = 0; i < 5; ++i)
        state.state.data.push_back({std::string(30, char('a' + i)), std::string(120, 'v')});
    EXPECT_TRUE(state.Encode().empty());
    std::vector<uint8_t> big(LobbyPacket::kMaxSize + 1, 0);
    // The header is that of a list request, so its first four bytes give no reason for the
    // refusal.
    big[0] = 'V', big[1] = 'L', big[2] = 1, big[3] = LobbyPacket::LIST_REQUEST;
    EXPECT_FALSE(LobbyPacket::Decode(big.data(), big.size(), read));
}
} // namespace
