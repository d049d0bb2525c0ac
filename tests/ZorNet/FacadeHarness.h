// Test helpers for whole sessions: a player is a session facade on an unthreaded node with a
// driven clock that advertises loopback only, keeping every message it polled; a table of
// players is stepped together.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Session/P2PSessionManagerFacade.h"
#include "ZorNet/Session/P2PSessionManagerHost.h"
#include "ZorNet/Session/P2PSessionManagerPeer.h"
#include "ZorNet/Session/SessionMessages.h"
#include "ZorNet/Transport/Transport.h"

namespace NetTest
{
struct Player
{
    explicit Player(uint32_t connectionTimeoutMs = 12000)
    {
        ZorNet::NetNode& node = facade.GetNode();
        node.SetThreaded(false);
        node.SetClock([this] { return now; });
        node.SetLocalAddresses({"127.0.0.1"});
        facade.SetSessionConnectionTimeout(connectionTimeoutMs);
    }
    ZorNet::Endpoint GetEndpoint()
    {
        return ZorNet::Endpoint::Loopback(facade.GetNode().GetTransport()->GetLocalPort());
    }
    void Poll()
    {
        while (auto message = facade.Poll())
            messages.push_back(std::move(message));
    }
    template <typename T> std::vector<T*> Posted()
    {
        std::vector<T*> found;
        for (auto& message : messages)
        {
            if (ZorNet::IsA(message.get(), T::GetTypeInfo()))
                found.push_back(static_cast<T*>(message.get()));
        }
        return found;
    }
    // "id" or "id host" of every member created, in order.
    std::vector<std::string> Created()
    {
        std::vector<std::string> created;
        for (auto* message : Posted<ZorNet::MessageCreateMember>())
            created.push_back(std::to_string(message->m_member.m_memberId) +
                              (message->m_member.m_host ? " host" : ""));
        return created;
    }
    std::vector<uint32_t> Destroyed()
    {
        std::vector<uint32_t> ids;
        for (auto* message : Posted<ZorNet::MessageDestroyMember>())
            ids.push_back(message->m_member.m_memberId);
        return ids;
    }
    // "source:text" of every session data message.
    std::vector<std::string> Data()
    {
        std::vector<std::string> data;
        for (auto* message : Posted<ZorNet::MessageSessionData>())
            data.push_back(std::to_string(message->m_source) + ":" +
                           std::string(reinterpret_cast<const char*>(message->m_data.GetData()),
                                       message->m_data.GetSize()));
        return data;
    }
    std::vector<uint32_t> Responses()
    {
        std::vector<uint32_t> results;
        for (auto* message : Posted<ZorNet::MessageResponseJoinSession>())
            results.push_back(message->m_result);
        return results;
    }

    uint32_t now = 1000;
    ZorNet::P2PSessionManagerFacade facade;
    std::vector<std::unique_ptr<ZorNet::Message>> messages;
};

// Moves every clock by stepMs and polls every player until the condition holds or the rounds
// run out.
inline bool StepPlayers(const std::vector<Player*>& players, const std::function<bool()>& done,
                        int rounds = 500, uint32_t stepMs = 10)
{
    for (int i = 0; i < rounds && !done(); ++i)
    {
        for (Player* player : players)
        {
            player->now += stepMs;
            player->Poll();
        }
    }
    return done();
}

inline ZorNet::Buffer TextBuffer(const std::string& text)
{
    return ZorNet::Buffer(text.data(), static_cast<uint32_t>(text.size()), true, true);
}
} // namespace NetTest
