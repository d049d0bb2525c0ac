// CNetSessionZorNet: the network session of the lockstep driver on the networking library's
// session facade, on real UDP sockets. The host numbers members in join order, announces them
// to all and forwards the peers' packets (members reach each other only through the host); the
// sender of forwarded data is the member of the connection it came on, and peers take data
// only from the host's connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Src/Net/NetSession.h"

namespace ZorNet
{
class P2PSessionManager;
class P2PSessionManagerFacade;
} // namespace ZorNet

namespace Gnar
{
class CNetSessionZorNet : public CNetSession
{
public:
    CNetSessionZorNet();
    ~CNetSessionZorNet() override;
    CNetSessionZorNet(const CNetSessionZorNet&) = delete;
    CNetSessionZorNet& operator=(const CNetSessionZorNet&) = delete;

    bool Poll(NetSessionMessage& message) override;
    bool Send(int32_t target, const uint8_t* data, size_t size, bool localCopy) override;
    bool HasActiveManager() const override;
    int32_t GetLocalMemberId() const override;
    bool IsHostMode() const override;
    std::string GetMemberName(int32_t memberId) const override;
    void SetPlayerName(const std::string& name) override;
    void SetConnectionTimeoutMs(uint32_t timeoutMs) override;
    void SetAdmissionOpen(bool open) override;
    void Stop() override;
    bool Host(uint16_t localPort) override;
    bool Join(uint16_t localPort, const std::string& hostAddress, uint16_t hostPort) override;
    bool HostWithAlias(uint16_t localPort, const std::string& alias, const std::string& server,
                       uint16_t serverPort) override;
    bool JoinByAlias(uint16_t localPort, const std::string& alias, const std::string& server,
                     uint16_t serverPort) override;

    // The local UDP port; 0 while stopped.
    uint16_t GetLocalPort() const;
    // The facade itself (tests drive its node's clock before a session starts).
    ZorNet::P2PSessionManagerFacade& GetFacade() { return *m_pFacade; }

private:
    const ZorNet::P2PSessionManager& CurrentManager() const;

    std::unique_ptr<ZorNet::P2PSessionManagerFacade> m_pFacade;
    std::string m_sPlayerName = "Player";
};
} // namespace Gnar
