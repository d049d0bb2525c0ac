// Test helpers for network nodes: a node on a loopback port that advertises loopback only, with a
// driven clock when it runs unthreaded, the messages it handed to the application, and a
// processor that records what it is offered.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Node/MessageProcessor.h"
#include "ZorNet/Node/NetNode.h"
#include "ZorNet/Transport/Transport.h"
#include "ZorNet/Transport/TransportMessages.h"

namespace NetTest
{
using namespace ZorNet;

inline std::string TextOf(Message& message)
{
    if (!IsA(&message, TransportMessage::GetTypeInfo()))
        return "";
    Buffer* payload = static_cast<TransportMessage&>(message).GetPayload();
    return payload ? std::string(reinterpret_cast<const char*>(payload->GetData()), payload->GetSize()) : "";
}

struct TestNode
{
    explicit TestNode(bool threaded = false)
    {
        node.SetThreaded(threaded);
        if (!threaded)
            node.SetClock([this] { return now; });
        node.SetLocalAddresses({"127.0.0.1"});
    }
    bool Start() { return node.Start(0); }
    Endpoint GetEndpoint() { return Endpoint::Loopback(node.GetTransport()->GetLocalPort()); }
    // Every message the node has for the application now.
    void Poll()
    {
        while (auto message = node.NextMessage())
            messages.push_back(std::move(message));
    }
    template <typename T> size_t Count() const
    {
        size_t count = 0;
        for (const auto& message : messages)
            count += IsA(message.get(), T::GetTypeInfo()) ? 1 : 0;
        return count;
    }
    // The messages of one class the node handed to the application.
    template <typename T> std::vector<T*> Posted()
    {
        std::vector<T*> found;
        for (auto& message : messages)
        {
            if (IsA(message.get(), T::GetTypeInfo()))
                found.push_back(static_cast<T*>(message.get()));
        }
        return found;
    }
    template <typename T> std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const auto& message : messages)
        {
            if (IsA(message.get(), T::GetTypeInfo()))
                texts.push_back(TextOf(*message));
        }
        return texts;
    }

    uint32_t now = 1000;
    NetNode node;
    std::vector<std::unique_ptr<Message>> messages;
};

// Polls both nodes (moving driven clocks by stepMs) until the condition holds or the rounds run
// out; threaded nodes are given a little real time between polls.
inline bool PollUntil(TestNode& a, TestNode& b, const std::function<bool()>& done, int rounds = 1000,
                      uint32_t stepMs = 10)
{
    for (int i = 0; i < rounds && !done(); ++i)
    {
        a.now += stepMs;
        b.now += stepMs;
        if (a.node.IsThreaded() || b.node.IsThreaded())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        a.Poll();
        b.Poll();
    }
    return done();
}

// Records every message it is offered as "name:text" and consumes those the rule picks; can
// post a message at each update.
class RecordingProcessor : public MessageProcessor
{
public:
    RecordingProcessor(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log)
    {
    }
    bool OnMessage(Message& message) override
    {
        m_log.push_back(m_name + ":" + TextOf(message));
        if (onMessage)
            onMessage(message);
        return consume && consume(TextOf(message));
    }
    void OnRegistered() override { ++registered; }
    void Update() override
    {
        ++updates;
        for (const std::string& text : toPost)
            PostMessage(std::make_unique<MessageIncomingOfflineData>(
                Endpoint::Loopback(1),
                std::make_unique<Buffer>(text.data(), static_cast<uint32_t>(text.size()), true, true)));
        toPost.clear();
    }

    std::function<bool(const std::string&)> consume;
    std::function<void(Message&)> onMessage;
    std::vector<std::string> toPost;
    int registered = 0;
    int updates = 0;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};
} // namespace NetTest
