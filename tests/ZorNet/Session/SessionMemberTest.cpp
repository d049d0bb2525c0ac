// Session members on the wire (offsets, round trip, short reads), context blocks and the dumps
// of the session messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorNet/LogSinkCapture.h"
#include "ZorNet/Session/ContextData.h"
#include "ZorNet/Session/SessionMember.h"
#include "ZorNet/Session/SessionMessages.h"

using namespace ZorNet;

namespace
{
// The integers hold a different value in each byte, so a swapped byte order or a shifted offset
// shows up in the expected bytes of the tests below.
SessionMember Sample()
{
    SessionMember member;
    member.m_memberId = 0x04030201;
    member.m_host = true;
    member.m_local = false;
    member.m_connected = true;
    member.m_nodeId = 0x1112131415161718ull;
    member.m_endpoint = Endpoint("127.0.0.1", 16999, false);
    member.m_state = SessionMember::StateCreated;
    member.m_name = "Grimm";
    member.m_userData = Buffer("xyz", 3, true, true);
    return member;
}

// Copies from the first byte up to GetSize() and does not use the read position, so it gives the
// whole content even after a write has moved that position.
std::vector<uint8_t> BufferBytes(const Buffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}
} // namespace

TEST(SessionMember, EmptyRecordIsThirtyBytesWithFieldsAtTheirOffsets)
{
    SessionMember member;
    Buffer empty;
    ASSERT_TRUE(member.Write(&empty));
    // The 30 bytes are 4 for the member id, 3 flags, 8 for the node id, 6 for the endpoint, 1 for
    // the state, and two 4-byte lengths for the empty name and user data.
    EXPECT_EQ(empty.GetSize(), SessionMember::kEmptyWireSize);
    EXPECT_EQ(BufferBytes(empty), std::vector<uint8_t>(30, 0));

    Buffer full;
    ASSERT_TRUE(Sample().Write(&full));
    const std::vector<uint8_t> bytes = BufferBytes(full);
    // Only the 5 letters of the name and the 3 bytes of user data add to the empty size, giving
    // 38; no terminator is written after the name.
    ASSERT_EQ(bytes.size(), 30u + 5 + 3);
    // Integers go out low byte first: port 16999 is 0x4267 and appears as 0x67, 0x42. The octets
    // of the address keep their reading order.
    const std::vector<uint8_t> expected = {
        0x01, 0x02, 0x03, 0x04,                              // 0: member id
        1,                                                   // 4: host
        0,                                                   // 5: local
        1,                                                   // 6: connected
        0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11,      // 7: node id
        0x67, 0x42, 127,  0,    0,    1,                     // 15: endpoint, port 16999 then the octets
        2,                                                   // 21: state
        5,    0,    0,    0,    'G',  'r',  'i',  'm',  'm', // 22: name
        3,    0,    0,    0,    'x',  'y',  'z'};            // 26 + 5: user data
    EXPECT_EQ(bytes, expected);
}

TEST(SessionMember, RoundTripKeepsWireFieldsAndLeavesTheRestAlone)
{
    Buffer wire;
    ASSERT_TRUE(Sample().Write(&wire));
    SessionMember read;
    // The start time and the reported flag are not part of the record. They get values other than
    // the defaults here, so a Read that reset the whole member would fail the checks at the end.
    read.m_startTime = 777;
    read.m_reported = true;
    // The old data is longer than the new 3 bytes, so appending to it or leaving its tail in place
    // would be noticed.
    read.m_userData = Buffer("old user data", 13, true, true);
    wire.SetPosition(0);
    ASSERT_TRUE(read.Read(&wire));
    const SessionMember sample = Sample();
    EXPECT_EQ(read.m_memberId, sample.m_memberId);
    EXPECT_EQ(read.m_host, sample.m_host);
    EXPECT_EQ(read.m_local, sample.m_local);
    EXPECT_EQ(read.m_connected, sample.m_connected);
    EXPECT_EQ(read.m_nodeId, sample.m_nodeId);
    EXPECT_EQ(read.m_endpoint, sample.m_endpoint);
    EXPECT_EQ(read.m_state, sample.m_state);
    EXPECT_EQ(read.m_name, sample.m_name);
    EXPECT_EQ(BufferBytes(read.m_userData), BufferBytes(sample.m_userData));
    EXPECT_EQ(read.m_startTime, 777u);
    EXPECT_TRUE(read.m_reported);
    // Read must consume exactly one record, or whatever follows it in the same buffer would be
    // read from the wrong place.
    EXPECT_EQ(wire.GetRemaining(), 0u);
}

TEST(SessionMember, ShortRecordsFailAndKeepTheMemberIdAndState)
{
    Buffer wire;
    ASSERT_TRUE(Sample().Write(&wire));
    // Cut inside the name, inside the user data, inside the node id, and with no bytes at all.
    for (uint32_t cut : {28u, 36u, 10u, 0u})
    {
        SCOPED_TRACE(cut);
        // Of the 38 bytes, 28 leave two of the five letters of the name, 36 leave one of the three
        // user data bytes, and 10 leave three of the eight node id bytes.
        Buffer shortWire(wire.GetData(), cut, true, true);
        SessionMember read;
        // The cuts at 10, 28 and 36 contain all four id bytes, and the last two also the state at
        // offset 21. Both fields still keep these values, so they may be stored only once the
        // whole record has been read.
        read.m_memberId = 9;
        read.m_state = SessionMember::StatePending;
        LogSinkCapture sink(LogLevelError);
        EXPECT_FALSE(read.Read(&shortWire));
        EXPECT_EQ(read.m_memberId, 9u);
        EXPECT_EQ(read.m_state, SessionMember::StatePending);
        EXPECT_TRUE(sink.Has("[Error - P2PSession ] Buffer Read error"));
        // The host flag is at offset 4, so only the empty cut ends before it. After a failed Read
        // the member can hold a mix of new and old fields.
        if (cut > 7)
        {
            EXPECT_TRUE(read.m_host) << "fields read before the cut keep their values";
        }
    }
    SessionMember member;
    EXPECT_FALSE(member.Read(nullptr));
    EXPECT_FALSE(member.Write(nullptr));
}

TEST(SessionMember, AnnouncedNameLongerThanTheRecordFails)
{
    Buffer wire;
    ASSERT_TRUE(SessionMember().Write(&wire));
    std::vector<uint8_t> bytes = BufferBytes(wire);
    // Bytes 22 to 25 are the length of the name, low byte first, so this one alone makes it
    // 0xFF000000. Read has to compare it with the bytes left before it takes any text.
    bytes[25] = 0xFF; // a name of about 4 GB
    Buffer forged(bytes.data(), static_cast<uint32_t>(bytes.size()), true, true);
    SessionMember read;
    EXPECT_FALSE(read.Read(&forged));
    EXPECT_TRUE(read.m_name.empty());
}

TEST(SessionMember, DumpOfAFreshMember)
{
    // State and user data have no line in the dump. The endpoint text comes from Endpoint itself,
    // so this test does not fix its format.
    EXPECT_EQ(SessionMember().Dump(), " Name   : \n"
                                      "     Id Member : 0\n"
                                      "     Host      : 0\n"
                                      "     Local     : 0\n"
                                      "     Connected : 0\n"
                                      "     Id Node   : 0\n"
                                      "     Endpoint  : " +
                                          Endpoint().ToString() +
                                          "\n"
                                          "     Started   : 0\n");
}

TEST(ContextData, BlockRoundTripsIntoItsOwnStorage)
{
    ContextData context;
    Buffer wire;
    ASSERT_TRUE(context.Write(wire));
    EXPECT_EQ(BufferBytes(wire), std::vector<uint8_t>(4, 0)) << "an empty context is a block of length 0";

    Buffer block;
    context.Set("lair", 4);
    ASSERT_TRUE(context.Write(block));
    // The length counts the data alone, not its own four bytes.
    EXPECT_EQ(BufferBytes(block), (std::vector<uint8_t>{4, 0, 0, 0, 'l', 'a', 'i', 'r'}));
    ContextData read;
    block.SetPosition(0);
    ASSERT_TRUE(read.Read(block));
    ASSERT_EQ(read.GetLength(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetData()), 4), "lair");
}

TEST(ContextData, ShortBlocksFailWithTheirTexts)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string line;
    };
    // The first block lacks one byte of its length, the second announces 5 bytes and has 2. The
    // third announces 0xFFFFFFFF, which would wrap if added to a 32-bit position: 4 + 0xFFFFFFFF
    // gives 3.
    const std::vector<Case> cases = {
        {{4, 0, 0}, "[Error - Buffer ] Error Reading from buffer"},
        {{5, 0, 0, 0, 'a', 'b'}, "[Error - P2PSession ] Read Buffer Error"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "[Error - P2PSession ] Read Buffer Error"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.line);
        ContextData context;
        context.Set("kept", 4);
        Buffer wire(test.bytes.data(), static_cast<uint32_t>(test.bytes.size()), true, true);
        LogSinkCapture sink(LogLevelError);
        EXPECT_FALSE(context.Read(wire));
        // Comparing the whole list also proves that one failure logs one line and not a second one
        // from a caller further up.
        EXPECT_EQ(sink.Lines(), std::vector<std::string>{test.line});
        EXPECT_EQ(context.GetLength(), 4u) << "the held bytes stay";
    }
}

TEST(SessionMessages, RecordsAndDumps)
{
    const MessageEnumComplete complete;
    EXPECT_EQ(complete.GetTypeName(), "ZorNet::MessageEnumComplete");
    EXPECT_TRUE(IsA(&complete, Message::GetTypeInfo()));
    EXPECT_EQ(MessageHostMigrate(SessionMember()).GetTypeName(), "ZorNet::MessageHostMigrate");

    const MessageSessionData data(3, Buffer("abcd", 4, true, true));
    EXPECT_EQ(data.ToString(), "Message Type : ZorNet::MessageSessionData From : 3 Size : 4");
    const MessageSessionEnd end(2);
    EXPECT_EQ(end.ToString(), "Message Type : ZorNet::MessageSessionEnd Reason : 2");
    const MessageResponseJoinSession response(42, Endpoint("127.0.0.1", 16999, false), 7);
    EXPECT_EQ(
        response.ToString(),
        "Message Type : ZorNet::MessageResponseJoinSession Result     : 7 Host Infos : 42/127.0.0.1:16999");
    const MessageCreateMember created(Sample());
    // 67305985 is the sample's id 0x04030201 in decimal.
    EXPECT_NE(created.ToString().find(" Member :  Name   : Grimm\n     Id Member : 67305985\n"),
              std::string::npos);
    // With a start position of 0, rfind can match only at the very beginning, so this tests a
    // prefix.
    EXPECT_EQ(created.ToString().rfind("Message Type : ZorNet::MessageCreateMember", 0), 0u);
    EXPECT_EQ(MessageDestroyMember(SessionMember()).ToString(),
              "Message Type : ZorNet::MessageDestroyMember Member : " + SessionMember().Dump());
}
