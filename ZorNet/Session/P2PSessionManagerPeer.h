// The session manager of a joining node: starts the join task, takes over the member list the
// host sends, follows the host's create and destroy orders (only from the host's connection),
// reports its connections to the host, and leaves when the host is lost or removes it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Session/P2PSessionManager.h"

namespace ZorNet
{
class TaskJoinSession;
class TransportMessage;

class P2PSessionManagerPeer : public P2PSessionManager
{
public:
    ZORNET_TYPE_RECORD("ZorNet::P2PSessionManagerPeer", &P2PSessionManager::GetTypeInfo())

    static constexpr uint32_t kJoinTimeoutMs = 15000;

    // False outside "Offline" or while a join is pending.
    bool JoinByEndpoint(const Endpoint& endpoint);
    bool JoinByAlias(const std::string& alias);
    bool OnMessage(Message& message) override;
    void OnTick() override;
    void SendConnectionState();
    // The member becomes the host: its node id and endpoint, and the only host flag.
    void SetHost(const SessionMember& host);

    void OnTaskSucceeded(std::unique_ptr<Task> task) override;
    void OnTaskFailed(std::unique_ptr<Task> task) override;
    void OnTaskTimedOut(std::unique_ptr<Task> task) override;

    uint64_t GetHostNodeId() const { return m_hostNodeId; }
    const Endpoint& GetHostEndpoint() const { return m_hostEndpoint; }

private:
    bool StartJoin(std::unique_ptr<TaskJoinSession> task);
    bool HasPendingJoin() const;
    // False for anything but data over the host's connection (its node id and endpoint).
    bool IsFromHost(const Message& message) const;
    // Session data from a member other than the host, in "AllToHost".
    bool IsDataFromAnotherPeer(Message& message);
    bool OnConnectionGone(const TransportMessage& lost);
    void CreateMember(Buffer& payload);
    void DestroyMember(Buffer& payload);
    // Announces the member and keeps it.
    void TakeMember(SessionMember member);
    // Keeps where a traversal reached a node.
    void NoteTraversal(const Message& message);
    // In "AllToAll" the member is reached at the node's own connection to it (at the endpoint a
    // traversal reached, else at the one the host recorded); false without one.
    bool UseOwnConnection(SessionMember& member) const;

    uint64_t m_hostNodeId = 0;
    Endpoint m_hostEndpoint;
    // By node id, since the join began.
    std::map<uint64_t, Endpoint> m_reachedNodes;
};
} // namespace ZorNet
