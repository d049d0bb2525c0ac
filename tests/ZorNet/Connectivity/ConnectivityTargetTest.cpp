// The connectivity target record: its field table, its byte layout and reads that run short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorNet/Connectivity/ConnectivityTarget.h"
#include "ZorNet/Core/Buffer.h"
#include "ZorNet/LogSinkCapture.h"

using namespace ZorNet;

namespace
{
// Target records are written to bytes, compared with layouts spelled out by hand, then cut or
// altered and read back. Fields are read one after another in the order of the field table, so a
// read that fails keeps the fields before the failure and leaves later ones alone. The tests rely
// on this to tell exactly where a read stopped. This helper copies the bytes out because the
// buffer ends with the call.
std::vector<uint8_t> BytesOf(const ConnectivityTarget& target)
{
    Buffer buffer;
    EXPECT_TRUE(target.Write(buffer));
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Every field differs from its default, and the two lists have different lengths, so a swapped or
// skipped field changes the bytes.
ConnectivityTarget Sample()
{
    ConnectivityTarget target;
    target.m_eTargetType = ConnectivityTarget::TargetByEndpoint;
    // Eight different bytes make the byte order visible: the lowest, 8, is written first.
    target.m_idNode = 0x0102030405060708ull;
    target.m_endpointExternalAddress = Endpoint("127.0.0.1", 16998, false);
    target.m_vecFallbackAddresses = {Endpoint("127.0.0.2", 0x1234, false)};
    target.m_vecInternalAddresses = {Endpoint("127.0.0.3", 1, false), Endpoint("127.0.0.4", 2, false)};
    target.m_bConnectThroughRelayOnFailure = true;
    target.m_fallBackRelay = Endpoint("127.0.0.5", 16998, false);
    return target;
}
} // namespace

TEST(ConnectivityTarget, FieldTableNamesEveryFieldOnce)
{
    const std::vector<ConnectivityTarget::Field>& fields = ConnectivityTarget::GetFields();
    std::vector<std::string> names, types;
    for (const ConnectivityTarget::Field& field : fields)
    {
        names.push_back(field.m_name);
        types.push_back(field.m_typeName);
    }
    // The order matters as well as the names: it is the order of the bytes checked in the layout
    // test.
    EXPECT_EQ(names, (std::vector<std::string>{"m_eTargetType", "m_idNode", "m_endpointExternalAddress",
                                               "m_vecFallbackAddresses", "m_vecInternalAddresses",
                                               "m_bConnectThroughRelayOnFailure", "m_fallBackRelay"}));
    EXPECT_EQ(types, (std::vector<std::string>{"TargetType", "IdNode", "Endpoint", "VecEndpoint",
                                               "VecEndpoint", "bool", "Endpoint"}));
    // Equal addresses mean both calls returned the same table and not a fresh copy.
    EXPECT_EQ(&ConnectivityTarget::GetFields(), &fields) << "built once";
}

TEST(ConnectivityTarget, ByteLayout)
{
    const ConnectivityTarget empty;
    // Type 2, then zeros: 4 + 8 + 6 + 4 + 4 + 1 + 6 bytes.
    std::vector<uint8_t> zeros(ConnectivityTarget::kFixedWireSize, 0);
    zeros[0] = 2;
    EXPECT_EQ(BytesOf(empty), zeros);
    // Numbers are stored low byte first. An endpoint is its port in two bytes and then the four
    // address bytes: 16998 is 0x4266 and appears as 0x66, 0x42. A list is a four-byte count
    // followed by its endpoints.
    const std::vector<uint8_t> expected = {
        1,    0,    0,   0,                                               // type
        8,    7,    6,   5, 4,    3,    2,   1,                           // node id
        0x66, 0x42, 127, 0, 0,    1,                                      // external address
        1,    0,    0,   0, 0x34, 0x12, 127, 0, 0, 2,                     // fallback addresses
        2,    0,    0,   0, 1,    0,    127, 0, 0, 3, 2, 0, 127, 0, 0, 4, // internal addresses
        1,                                                                // relay on failure
        0x66, 0x42, 127, 0, 0,    5,                                      // fallback relay
    };
    // The fixed part is 33 bytes and the three list entries take 6 each, 51 in all.
    EXPECT_EQ(expected.size(), 33u + 6 * 3);
    EXPECT_EQ(BytesOf(Sample()), expected);

    ConnectivityTarget read;
    Buffer buffer(expected.data(), static_cast<uint32_t>(expected.size()), true, true);
    ASSERT_TRUE(read.Read(buffer));
    // Writing the record again compares all its fields at once.
    EXPECT_EQ(BytesOf(read), expected);
    EXPECT_EQ(read.m_vecInternalAddresses[1], Endpoint("127.0.0.4", 2, false));
    EXPECT_EQ(buffer.GetRemaining(), 0u);
}

TEST(ConnectivityTarget, ShortReads)
{
    struct Case
    {
        const char* name;
        size_t length;
        std::string field;
    };
    // Cut points inside each field of the 51-byte sample.
    const std::vector<Case> cases = {
        {"inside the type", 3, "m_eTargetType"},
        {"inside the node id", 9, "m_idNode"},
        {"inside the external address", 15, "m_endpointExternalAddress"},
        {"inside the fallback list", 24, "m_vecFallbackAddresses"},
        {"inside the internal list", 35, "m_vecInternalAddresses"},
        {"before the bool", 44, "m_bConnectThroughRelayOnFailure"},
        {"inside the relay", 48, "m_fallBackRelay"},
    };
    const std::vector<uint8_t> bytes = BytesOf(Sample());
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        LogSinkCapture sink(LogLevelError, {"Buffer"});
        ConnectivityTarget target;
        // A value the sample does not contain, so a relay touched by the failed read would show.
        // In the last case the relay itself is cut after three bytes and must also keep this
        // value.
        target.m_fallBackRelay = Endpoint("127.0.0.9", 9, false);
        Buffer buffer(bytes.data(), static_cast<uint32_t>(test.length), true, true);
        EXPECT_FALSE(target.Read(buffer));
        EXPECT_EQ(sink.Lines(),
                  std::vector<std::string>{"[Error - Buffer ] Error reading field :" + test.field});
        EXPECT_EQ(target.m_fallBackRelay, Endpoint("127.0.0.9", 9, false))
            << "later fields keep their values";
    }
}

TEST(ConnectivityTarget, ACountBeyondTheBytesKeepsTheEndpointsBeforeIt)
{
    std::vector<uint8_t> bytes = BytesOf(ConnectivityTarget());
    // The fallback count says 1000 while two endpoints follow.
    bytes.resize(18);
    // The count is stored low byte first: 0xE8, 0x03 is 0x03E8, or 1000.
    const std::vector<uint8_t> list = {0xE8, 0x03, 0, 0, 1, 0, 127, 0, 0, 1, 2, 0, 127, 0, 0, 2};
    bytes.insert(bytes.end(), list.begin(), list.end());
    ConnectivityTarget target;
    // Five old entries show that the read replaces the list; afterwards it holds just the two
    // endpoints that were complete.
    target.m_vecFallbackAddresses.assign(5, Endpoint("127.0.0.7", 7, false));
    LogSinkCapture sink(LogLevelError);
    Buffer buffer(bytes.data(), static_cast<uint32_t>(bytes.size()), true, true);
    EXPECT_FALSE(target.Read(buffer));
    // Reading stops at the first missing endpoint, so there is one error line and not one for each
    // of the 998 absent.
    EXPECT_EQ(sink.Lines(),
              std::vector<std::string>{"[Error - Buffer ] Error reading field :m_vecFallbackAddresses"});
    EXPECT_EQ(target.m_vecFallbackAddresses,
              (std::vector<Endpoint>{Endpoint("127.0.0.1", 1, false), Endpoint("127.0.0.2", 2, false)}));
}

TEST(ConnectivityTarget, AnyNonZeroByteIsTrue)
{
    std::vector<uint8_t> bytes = BytesOf(ConnectivityTarget());
    // With both lists empty the bool is at 4 + 8 + 6 + 4 + 4 = 26.
    bytes[26] = 2;
    ConnectivityTarget target;
    Buffer buffer(bytes.data(), static_cast<uint32_t>(bytes.size()), true, true);
    ASSERT_TRUE(target.Read(buffer));
    EXPECT_TRUE(target.m_bConnectThroughRelayOnFailure);
    // The value must also survive a copy as an ordinary true.
    ConnectivityTarget copy = target;
    EXPECT_TRUE(copy.m_bConnectThroughRelayOnFailure);
}
