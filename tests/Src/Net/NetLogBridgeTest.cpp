// The network library's lines in the game's log: a transport's failure reaches it whole, lines
// below the bridge's level and lines logged without a bridge do not.
#include <gtest/gtest.h>

#include <string>

#include "Src/Net/NetLogBridge.h"
#include "Support/LogCapture.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportOwner.h"

namespace
{
class COwner : public ZorNet::TransportOwner
{
public:
    uint64_t GetNodeId() const override { return 7; }
    std::string GetNodeName() const override { return "bridge test"; }
};
} // namespace

TEST(NetLogBridge, ATransportsFailureReachesTheGameLog)
{
    Gnar::CNetLogBridge bridge;
    Common::CLogCapture log;
    COwner owner;
    ZorNet::Transport first;
    ASSERT_TRUE(first.Init(&owner, 0, false));
    ZorNet::Transport second;
    EXPECT_FALSE(second.Init(&owner, first.GetLocalPort(), false)) << "the port is taken";
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("[Error - Sockets ] Udp - bind - Socket error :", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "[Error - Transport ] Transport Failed initialization - Could not open local port");
}

TEST(NetLogBridge, OnlyLinesAtTheBridgesLevelWhileItLives)
{
    Common::CLogCapture log;
    {
        Gnar::CNetLogBridge bridge(ZorNet::LogLevelInfo);
        ZorNet::LogDebug(ZorNet::LogCategory::Connections, "per packet %d", 1);
        ZorNet::LogInfo(ZorNet::LogCategory::Sockets, "opened %d", 2);
        ZorNet::Logger::Get().Log(ZorNet::LogCategory::Services, ZorNet::LogLevelCritical, "gone");
    }
    ZorNet::LogError(ZorNet::LogCategory::Transport, "after the bridge");
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"[Info - Sockets ] opened 2", "[Critical - Services ] gone"}));
}
