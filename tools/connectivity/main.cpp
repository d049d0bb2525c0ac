// vorlund_connectivity: runs the connectivity and relay server until it is stopped (SIGINT or
// SIGTERM). Options: --port N (16998), --bind ADDRESS (127.0.0.1), --no-relay.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "ConnectivityServer.h"
#include "ZorNet/Core/Logger.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Transport/Transport.h"

namespace
{
// Reads the options, starts a node with the connectivity server registered as its service, then
// polls until a signal arrives. The signal handler and the polling loop share one atomic flag, and
// the handler does nothing but set it. Start comes after registration, and on the way out the
// services are unregistered and the node stopped before the log sink is removed.
std::atomic<bool> g_stop{false};

void OnSignal(int)
{
    g_stop = true;
}

class StandardErrorSink : public ZorNet::LogSink
{
public:
    void Write(const std::string& line) override { std::cerr << line << '\n' << std::flush; }
};

int Usage()
{
    std::cerr << "usage: vorlund_connectivity [--port N] [--bind ADDRESS] [--no-relay]\n";
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    long port = ConnectivityServer::kDefaultPort;
    std::string bind = "127.0.0.1";
    bool relay = true;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--no-relay")
            relay = false;
        else if (option == "--port" && i + 1 < argc)
        {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            // strtol leaves end at the first character it cannot use, so "80x" is refused by the
            // first test. An empty argument gives 0 and an overflowing one the largest long, both
            // outside 1 to 65535.
            if (*end != '\0' || port <= 0 || port > 65535)
                return Usage();
        }
        else if (option == "--bind" && i + 1 < argc)
            bind = argv[++i];
        else
            return Usage();
    }
    StandardErrorSink sink;
    ZorNet::Logger::Get().AddSink(&sink);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    ZorNet::NetNode node;
    node.SetName("connectivity");
    node.SetLocalAddresses({bind});
    const ZorNet::Endpoint self(bind, static_cast<uint16_t>(port), false);
    ConnectivityServer server(self, relay);
    node.RegisterService(&server);
    if (!node.Start(static_cast<uint16_t>(port)))
    {
        std::cerr << "vorlund_connectivity: cannot listen on " << self.ToString() << '\n';
        // The logger was given the address of a local object, so each return after AddSink takes
        // it out first.
        ZorNet::Logger::Get().RemoveSink(&sink);
        return 1;
    }
    std::cerr << "vorlund_connectivity: listening on " << self.ToString()
              << (relay ? ", relay on" : ", relay off") << std::endl;
    while (!g_stop)
    {
        // The queue is emptied on each pass and the messages it returns are dropped here; the
        // sleep keeps an idle loop from taking a whole core.
        while (auto message = node.NextMessage())
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Locals are destroyed in reverse order, the server before the node, so the node has to let go
    // of it here.
    node.UnregisterAllServices();
    node.Stop();
    ZorNet::Logger::Get().RemoveSink(&sink);
    return 0;
}
