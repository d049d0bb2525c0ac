// Fuzz target: the transport's handling of received datagrams, fed through its receive filter
// as they would arrive from one peer: each input piece is one datagram (header, handshake,
// probes, acks, selective acks, data and fragments), dispatched by one update with the clock
// moved on. The transport's own replies go to a loopback port nobody listens on.
#include <memory>
#include <string>
#include <vector>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Message.h"
#include "ZorNet/Transport/ConnectionInitiationData.h"
#include "ZorNet/Transport/Datagram.h"
#include "ZorNet/Transport/DatagramFilter.h"
#include "ZorNet/Transport/PacketHeader.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportOwner.h"
#include "fuzz/FuzzSupport.h"
#include "tests/ZorNet/PacketBuilder.h"

using namespace ZorNet;

namespace
{
// Both the source port of each injected datagram and the port the seed handshake gives as its own,
// so the two agree.
constexpr uint16_t kPeerPort = 40999;

class COwner : public TransportOwner
{
public:
    // Differs from the 99 in the seed handshake, so the peer does not appear under the owner's own
    // id.
    uint64_t GetNodeId() const override { return 1; }
    std::string GetNodeName() const override { return "fuzz"; }
};

// Hands the transport the next datagram at each update, as if the socket had received it.
class CInjector : public DatagramFilter
{
public:
    void Filter(std::deque<Datagram*>& received) override
    {
        // A null pointer means nothing is pending. Testing the pointer and not the length lets a
        // datagram of zero bytes through.
        if (m_pending.data() == nullptr)
            return;
        Datagram* datagram = Datagram::Pool::Get().Acquire();
        datagram->SetBytes(static_cast<uint32_t>(m_pending.size()), m_pending.data());
        datagram->m_endpoint = Endpoint::Loopback(kPeerPort);
        received.push_back(datagram);
        // Back to a null view, so each piece is delivered once and later updates add nothing.
        m_pending = std::string_view();
    }
    // An empty piece may carry a null pointer, which Filter would take for nothing pending; the
    // literal gives it a real address with length 0.
    void Set(std::string_view bytes) { m_pending = bytes.empty() ? std::string_view("", 0) : bytes; }

private:
    std::string_view m_pending;
};

std::string Packet(uint8_t type, uint8_t flags, uint32_t sequence, uint32_t ack, uint32_t fragment,
                   const std::string& body)
{
    const std::vector<uint8_t> bytes = NetTest::MakePacket(
        NetTest::Header(type, flags, sequence, ack, fragment), {body.begin(), body.end()});
    return std::string(bytes.begin(), bytes.end());
}

std::string Bytes(const Buffer& buffer)
{
    // The explicit size keeps zero bytes in the body, where a plain C string would end early.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Builds a handshake packet with sequence 0 and pads it with 'x' after the body to exactly 1200
// bytes.
std::string Request(uint32_t connectionId)
{
    ConnectionInitiationData data;
    data.m_address = Endpoint::Loopback(1);
    data.m_nodeId = 99;
    data.m_localPort = kPeerPort;
    data.m_localAddresses.push_back(Endpoint::Loopback(kPeerPort));
    data.m_connectionId = connectionId;
    Buffer body;
    data.Write(&body);
    std::string packet = Packet(PacketConnectRequest, FlagReliable, 0, 0, 0, Bytes(body));
    packet.resize(1200, 'x');
    return packet;
}

std::string Words(std::initializer_list<uint32_t> words)
{
    Buffer buffer;
    for (uint32_t word : words)
        buffer.WriteU32(word);
    return Bytes(buffer);
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const std::string request = Request(7);
    seeds.Add("handshake", Fuzz::CPieces::Join({request}));
    // The request holds sequence 0, so data starts at 1 and then comes as 1, 3, 2 to exercise
    // reordering. Bodies with raw bytes pass their length explicitly.
    seeds.Add(
        "session",
        Fuzz::CPieces::Join({
            request,
            Packet(PacketData, FlagReliable | FlagAckValid, 1, 0, 0, "first"),
            Packet(PacketData, FlagReliable | FlagAckValid, 3, 0, 0, "third"),
            Packet(PacketData, FlagReliable | FlagAckValid, 2, 0, 0, "second"),
            Packet(PacketAck, FlagAckValid | FlagSelectiveAcks, 0, 1, 0, Words({3, 5, 6, 9})),
            Packet(PacketAck, FlagAckValid, 0, 2, 0, ""),
            Packet(PacketProbe, 0, 0, 0, 0, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)),
            Packet(PacketProbeReply, 0, 0, 0, 0,
                   std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8) + Words({20})),
            Packet(PacketData, FlagReliable | FlagFragment | FlagAckValid, 4, 0, 1, std::string(300, 'a')),
            Packet(PacketData, FlagReliable | FlagFragment | FlagAckValid, 5, 0, 0, std::string(40, 'b')),
            Packet(PacketData, FlagOutOfBand, 0, 0, 0, "oob"),
            Packet(PacketBandwidthStart, 0, 0, 0, 0, Words({1, 2})),
            Packet(PacketBandwidthEnd, 0, 0, 0, 0, std::string("\x01\x02", 2)),
            Packet(PacketConnectReply, FlagReliable | FlagAckValid, 0, 0, 0, std::string("\x01\xb0\x04", 3)),
            Packet(PacketDisconnect, 0, 0, 0, 0, ""),
        }));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

// Each input gets a new transport and a clock that starts at 1000, so no connection or timer state
// carries over and a crash can be replayed from its input alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    COwner owner;
    CInjector injector;
    uint32_t now = 1000;
    Transport transport;
    // The clock reads the local by reference, so each change to it is seen at the next update. The
    // owner, injector and clock are declared before the transport and therefore outlive it.
    transport.SetClock([&now] { return now; });
    if (!transport.Init(&owner, 0, false))
        return 0;
    transport.SetLocalAddresses({});
    transport.SetReceiveFilter(&injector);
    std::vector<std::unique_ptr<Message>> messages;
    Fuzz::CPieces pieces(data, size);
    std::string_view piece;
    // At most 64 pieces are taken, 7 ticks apart, so this loop moves the clock from 1000 to 1448
    // at the latest.
    for (int count = 0; count < 64 && pieces.Next(piece); ++count)
    {
        injector.Set(piece);
        now += 7;
        transport.Update();
        transport.TakeMessages(messages);
        // The list owns its messages, so clearing it frees them before the next update.
        messages.clear();
    }
    // Timers run out: resends, probes, the peer dropped.
    for (int round = 0; round < 4; ++round)
    {
        // Four steps of 2500 add 10000 ticks with no datagram pending, so only the passing of time
        // drives these updates.
        now += 2500;
        transport.Update();
        transport.TakeMessages(messages);
        messages.clear();
    }
    // Detaches the injector, a local of this function, before the transport is torn down.
    transport.SetReceiveFilter(nullptr);
    return 0;
}
