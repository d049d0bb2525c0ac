// Lockstep drivers on the network library's sessions over UDP on 127.0.0.1, for the tests
// that run the same cases on the in-process hub and on real sockets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NetTestMesh.h"
#include "Src/Net/NetSessionZorNet.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/P2PSessionManagerFacade.h"

namespace NetTest
{
// A session of the network library on 127.0.0.1: an unthreaded node on the driven clock.
inline std::unique_ptr<CNetSessionZorNet> MakeZorNetSession(const std::string& name,
                                                            const std::shared_ptr<uint32_t>& now)
{
    auto session = std::make_unique<CNetSessionZorNet>();
    ZorNet::NetNode& node = session->GetFacade().GetNode();
    node.SetThreaded(false);
    node.SetClock([now] { return *now; });
    node.SetLocalAddresses({"127.0.0.1"});
    session->SetPlayerName(name);
    session->SetConnectionTimeoutMs(12000);
    return session;
}

// Drivers on the network library's sessions on 127.0.0.1: unthreaded nodes on free ports with
// one driven clock, 10 ms further each frame.
class CZorNetMesh : public CNetMesh
{
public:
    explicit CZorNetMesh(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto session = MakeZorNetSession("Peer" + std::to_string(i), m_pNow);
            m_kSessions.push_back(session.get());
            AddPeer(std::move(session));
        }
    }

    void Connect() override
    {
        ASSERT_TRUE(m_kSessions[0]->Host(0));
        for (size_t i = 1; i < m_kSessions.size(); ++i)
        {
            ASSERT_TRUE(m_kSessions[i]->Join(0, "127.0.0.1", m_kSessions[0]->GetLocalPort()));
            ASSERT_TRUE(RunUntil([&] { return EveryoneKnows(i + 1); }));
        }
    }
    void Settle() override
    {
        for (int i = 0; i < 30; ++i)
            Frame(0.0f);
    }
    // Rounds of the clock and the members' dispatch until done holds, at most 600.
    void Deliver(const std::function<bool()>& done) override
    {
        for (int round = 0; round < 600 && !done(); ++round)
        {
            BeforeFrame();
            DispatchAll();
        }
    }

private:
    void BeforeFrame() override { *m_pNow += 10; }
    bool EveryoneKnows(size_t members)
    {
        for (size_t i = 0; i < members; ++i)
            if ((*this)[i].m_kDriver.GetPlayers().size() != members)
                return false;
        return true;
    }
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int round = 0; round < 600 && !done(); ++round)
            Frame(0.0f);
        return done();
    }

    // Shared with the nodes, which still read it while the base mesh deletes them.
    std::shared_ptr<uint32_t> m_pNow = std::make_shared<uint32_t>(1000);
    std::vector<CNetSessionZorNet*> m_kSessions;
};

enum class ESession
{
    Loopback,
    ZorNet,
};

} // namespace NetTest
