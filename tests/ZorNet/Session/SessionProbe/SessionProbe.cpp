// vorlund_session_probe: one session member in its own process for the two-process tests. It
// runs one of the game's calling sequences, sends packets, and prints every polled message as a
// line on standard output:
//   port N | created ID NAME [host] | destroyed ID | data SOURCE TEXT | end REASON |
//   response RESULT | offline | rejoin 0/1
// Options: --role host|host-alias|join|join-alias, --port N (local, 0: any), --host-port N,
// --alias TEXT, --server PORT (the connectivity server on 127.0.0.1), --timeout MS (connection
// time-out), --send N (the host sends N packets to all once member 2 exists; a peer sends one
// packet to all once joined), --beat MS (the host sends a packet every MS ms to keep quiet
// connections alive; not printed), --run MS (ends after MS ms).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Core/Clock.h"
#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/P2PSessionManagerFacade.h"
#include "ZorNet/Session/P2PSessionManagerPeer.h"
#include "ZorNet/Session/SessionMessages.h"
#include "ZorNet/Transport/Transport.h"

namespace
{
using namespace ZorNet;

// The defaults make a run with no arguments a directly hosted session on any free port that ends
// after 20 seconds. The role is kept as plain text and not checked while parsing; an unknown one
// shows up in Probe::Start, which then starts nothing.
struct Options
{
    std::string role = "host";
    uint16_t port = 0;
    uint16_t hostPort = P2PSessionManagerFacade::kHostPort;
    std::string alias;
    uint16_t server = P2PSessionManagerFacade::kHostPort;
    uint32_t timeout = P2PSessionManagerFacade::kSessionConnectionTimeoutMs;
    int send = 0;
    uint32_t beat = 0;
    uint32_t run = 20000;
};

// Accepts the text only if strtoul used at least one character and stopped at its end, so "" and
// "12x" both fail. The value is written even when the result is false, so callers must look at the
// result first.
bool ParseNumber(const char* text, unsigned long maximum, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    return end != text && *end == '\0' && value <= maximum;
}

// Reads the arguments as option and value pairs; a repeated option keeps its last value. On false,
// some options may already be changed, so the caller must not go on with them.
bool Parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        const char* text = argv[i + 1];
        unsigned long value = 0;
        // The two text options come first because every other value has to pass ParseNumber before
        // its option name is looked at. An unknown name with a valid number falls through to the
        // last branch and fails there.
        if (option == "--role")
            options.role = text;
        else if (option == "--alias")
            options.alias = text;
        else if (!ParseNumber(text,
                              option == "--port" || option == "--host-port" || option == "--server"
                                  ? 65535
                                  : 0xFFFFFFFFul,
                              value))
            return false;
        else if (option == "--port")
            options.port = static_cast<uint16_t>(value);
        else if (option == "--host-port")
            options.hostPort = static_cast<uint16_t>(value);
        else if (option == "--server")
            options.server = static_cast<uint16_t>(value);
        else if (option == "--timeout")
            options.timeout = static_cast<uint32_t>(value);
        else if (option == "--send")
            options.send = static_cast<int>(value);
        else if (option == "--beat")
            options.beat = static_cast<uint32_t>(value);
        else if (option == "--run")
            options.run = static_cast<uint32_t>(value);
        else
            return false;
    }
    // The program name plus whole pairs is an odd count. With "--port" alone argc is 2: the loop
    // never runs, and this check rejects the option without a value.
    return argc % 2 == 1;
}

// The flush matters because standard output into a pipe is buffered in blocks: without it the
// parent would see nothing for a long time, and a killed probe would lose its last lines.
void Line(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void SendText(P2PSessionManagerFacade& facade, const std::string& text)
{
    facade.GetCurrentManager().SendSessionData(
        P2PSessionManager::kAllMembers, Buffer(text.data(), static_cast<uint32_t>(text.size()), true, true),
        false);
}

class Probe
{
public:
    explicit Probe(const Options& options) : m_options(options) {}

    // The time-out and the local address are set before the session is started. An unknown role
    // matches no branch, so started stays false and main ends with code 1.
    bool Start()
    {
        m_facade.SetSessionConnectionTimeout(m_options.timeout);
        m_facade.GetNode().SetLocalAddresses({"127.0.0.1"});
        const Endpoint server = Endpoint::Loopback(m_options.server);
        const std::string& role = m_options.role;
        bool started = false;
        if (role == "host")
            started = m_facade.HostDirectly("Player", m_options.port);
        else if (role == "host-alias")
            started = m_facade.HostWithAlias("Player", m_options.alias, server, m_options.port);
        else if (role == "join")
            started = m_facade.JoinEndpoint("Player", HostEndpoint(), m_options.port);
        else if (role == "join-alias")
            started = m_facade.JoinAlias("Player", m_options.alias, server, m_options.port);
        // With --port 0 the system picks the port, so the real one is read back from the
        // transport. The parent needs this line to tell a joining probe where the host is.
        if (started)
            Line("port " + std::to_string(m_facade.GetNode().GetTransport()->GetLocalPort()));
        return started;
    }

    void Run()
    {
        // The clock is 32 bits and may wrap, so times are compared by signed difference. Started
        // at 0xFFFFFF00 with a run of 1000, end is 744 and the difference is -1000, still below 0.
        // This holds for runs shorter than 2^31 ms.
        const uint32_t end = GetTimeMs() + m_options.run;
        uint32_t nextBeat = GetTimeMs();
        while (static_cast<int32_t>(GetTimeMs() - end) < 0)
        {
            while (std::unique_ptr<Message> message = m_facade.Poll())
                Print(*message);
            // nextBeat starts at the current time, so the first beat is due in the first round.
            // Later ones count from the last send, so a late round is not made up for by several
            // beats.
            if (m_options.beat > 0 && m_facade.IsHostRole() &&
                static_cast<int32_t>(GetTimeMs() - nextBeat) >= 0)
            {
                SendText(m_facade, "beat");
                nextBeat = GetTimeMs() + m_options.beat;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

private:
    Endpoint HostEndpoint() const { return Endpoint::Loopback(m_options.hostPort); }

    void Print(Message& message)
    {
        if (IsA(&message, MessageCreateMember::GetTypeInfo()))
        {
            const SessionMember& member = static_cast<MessageCreateMember&>(message).m_member;
            Line("created " + std::to_string(member.m_memberId) + " " + member.m_name +
                 (member.m_host ? " host" : ""));
            // Member 1 is the host itself and member 2 the first peer to join. Waiting for it
            // means the packets have a receiver, and a third member does not start them again.
            if (m_facade.IsHostRole() && member.m_memberId == 2)
                SendPackets("host");
        }
        else if (IsA(&message, MessageDestroyMember::GetTypeInfo()))
            Line("destroyed " +
                 std::to_string(static_cast<MessageDestroyMember&>(message).m_member.m_memberId));
        else if (IsA(&message, MessageSessionData::GetTypeInfo()))
            PrintData(static_cast<MessageSessionData&>(message));
        else if (IsA(&message, MessageResponseJoinSession::GetTypeInfo()))
        {
            const uint32_t result = static_cast<MessageResponseJoinSession&>(message).m_result;
            Line("response " + std::to_string(result));
            // For a peer --send only switches sending on: any count above 0 gives one packet.
            if (result == 0 && m_options.send > 0)
                SendText(m_facade, "peer-0");
        }
        else if (IsA(&message, MessageSessionEnd::GetTypeInfo()))
            PrintEnd(static_cast<MessageSessionEnd&>(message));
    }

    void PrintData(const MessageSessionData& data)
    {
        // The text is built from pointer and size, so it does not depend on a terminating zero.
        const std::string text(reinterpret_cast<const char*>(data.m_data.GetData()), data.m_data.GetSize());
        if (text != "beat")
            Line("data " + std::to_string(data.m_source) + " " + text);
    }

    void PrintEnd(const MessageSessionEnd& end)
    {
        Line("end " + std::to_string(end.m_reason));
        if (m_facade.IsHostRole())
            return;
        P2PSessionManagerPeer& peer = m_facade.GetPeerManager();
        if (peer.GetState() == P2PSessionManager::StateOffline)
            Line("offline");
        // The destroyed members are posted with the end: print them before the new join.
        while (std::unique_ptr<Message> message = m_facade.Poll())
            Print(*message);
        // A 1 only says that the join was started; it is printed even if no host is left to
        // answer.
        Line(std::string("rejoin ") + (peer.JoinByEndpoint(HostEndpoint()) ? "1" : "0"));
    }

    void SendPackets(const std::string& prefix)
    {
        for (int i = 0; i < m_options.send; ++i)
            SendText(m_facade, prefix + "-" + std::to_string(i));
    }

    Options m_options;
    P2PSessionManagerFacade m_facade;
};
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options))
    {
        std::fprintf(stderr, "usage: vorlund_session_probe [--role R] [--port N] [--host-port N] [--alias A] "
                             "[--server PORT] [--timeout MS] [--send N] [--beat MS] [--run MS]\n");
        return 2;
    }
    Probe probe(options);
    if (!probe.Start())
    {
        // This goes to standard output so that a parent waiting for the first line gets it at
        // once, finds no port in it and can report it.
        Line("failed");
        return 1;
    }
    probe.Run();
    return 0;
}
