// The stage chain: one run carries messages through every stage in both directions, in the
// order the stages' order values give, holding what a stage keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorNet/Node/StageChain.h"
#include "ZorNet/NodeHarness.h"

using namespace NetTest;

namespace
{
std::unique_ptr<Message> Text(const std::string& text)
{
    return std::make_unique<MessageIncomingData>(
        Endpoint::Loopback(1), 0,
        std::make_unique<Buffer>(text.data(), static_cast<uint32_t>(text.size()), true, true));
}

// Reads the texts and leaves the messages in the queue.
std::vector<std::string> Texts(MessageQueue& queue)
{
    std::vector<std::string> texts;
    for (auto& message : queue)
        texts.push_back(TextOf(*message));
    return texts;
}

// Logs "name up text" / "name down text"; may double what goes up, or hold everything.
struct LoggingStage : StagedMessageProcessor
{
    LoggingStage(std::string stageName, int32_t order, std::vector<std::string>& stageLog)
        : name(std::move(stageName)), log(stageLog)
    {
        SetOrder(order);
    }
    void Process() override
    {
        // While holding, the stage skips its work, so messages stay in its input queues and go no
        // further.
        if (!hold)
            StagedMessageProcessor::Process();
    }
    void HandleUp(std::unique_ptr<Message> message) override
    {
        log.push_back(name + " up " + TextOf(*message));
        // The copy goes into the output before the original is passed on, so "received'" leaves
        // ahead of "received". The text is read here because the message is moved away below.
        if (twice)
            m_upwardOutput.push_back(Text(TextOf(*message) + "'"));
        StagedMessageProcessor::HandleUp(std::move(message));
    }
    void HandleDown(std::unique_ptr<Message> message) override
    {
        log.push_back(name + " down " + TextOf(*message));
        StagedMessageProcessor::HandleDown(std::move(message));
    }
    void OnAttached() override { log.push_back(name + " attached"); }
    void OnDetached() override { log.push_back(name + " detached"); }

    std::string name;
    std::vector<std::string>& log;
    bool twice = false;
    bool hold = false;
};
} // namespace

TEST(StageChain, OneRunCarriesMessagesThroughTheStages)
{
    // Orders are listed as the stages are added, and firstDoubles concerns the stage added first,
    // not the one with the lowest order.
    struct Case
    {
        const char* name;
        std::vector<int32_t> orders;
        bool firstDoubles;
        std::vector<std::string> log;
        std::vector<std::string> up;
    };
    // With orders 3 and 8 the logs show s3 before and after s8. s3 first passes "received" up, s8
    // then handles "sent" and after it "received", and s3 at last takes "sent" down. One run is
    // thus enough for both directions.
    const std::vector<Case> cases = {
        {"no stages", {}, false, {}, {"received"}},
        {"orders 8 then 3",
         {8, 3},
         false,
         {"s8 attached", "s3 attached", "s3 up received", "s8 down sent", "s8 up received", "s3 down sent"},
         {"received"}},
        {"equal orders keep their insertion order",
         {5, 5},
         false,
         {"s5 attached", "s5 attached", "s5 up received", "s5 down sent", "s5 up received", "s5 down sent"},
         {"received"}},
        {"a stage that passes two messages up",
         {3, 8},
         true,
         {"s3 attached", "s8 attached", "s3 up received", "s8 down sent", "s8 up received'", "s8 up received",
          "s3 down sent"},
         {"received'", "received"}},
    };
    // The received message meets the lowest order first, the sent one the highest; each stage
    // handles its downward input before its upward input whenever it is processed.
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<std::string> log;
        // A chain works without a node, so the stages can be tested on their own.
        StageChain chain(nullptr);
        std::vector<std::unique_ptr<LoggingStage>> stages;
        for (int32_t order : test.orders)
        {
            stages.push_back(std::make_unique<LoggingStage>("s" + std::to_string(order), order, log));
            chain.AddStage(stages.back().get());
        }
        if (test.firstDoubles)
            stages.front()->twice = true;
        // "sent" is pushed first but logged later, so the order of the log comes from the run and
        // not from the pushes.
        chain.PushFromAbove(Text("sent"));
        chain.PushFromBelow(Text("received"));
        chain.Process();
        EXPECT_EQ(log, test.log);
        EXPECT_EQ(Texts(chain.GetUpwardOutput()), test.up);
        EXPECT_EQ(Texts(chain.GetDownwardOutput()), std::vector<std::string>{"sent"});
        // The chain does not own the stages: they are removed before the vector destroys them. The
        // "detached" entries this logs come after the comparison and do not disturb it.
        for (auto& stage : stages)
            chain.RemoveStage(stage.get());
    }
}

TEST(StageChain, ARemovedStageKeepsWhatItHeld)
{
    std::vector<std::string> log;
    StageChain chain(nullptr);
    LoggingStage stage("s", 8, log);
    stage.hold = true;
    chain.AddStage(&stage);
    // A null stage is ignored, and the count stays at 1.
    chain.AddStage(nullptr);
    EXPECT_EQ(chain.GetStages().size(), 1u);
    chain.PushFromBelow(Text("held"));
    chain.PushFromAbove(Text("held too"));
    chain.Process();
    EXPECT_TRUE(chain.GetUpwardOutput().empty());
    chain.RemoveStage(&stage);
    // Removing a stage that is no longer there does nothing, which is why the log has a single "s
    // detached".
    chain.RemoveStage(&stage);
    // A run after the removal delivers nothing, because the held messages stayed in the stage's
    // queues and did not return to the chain.
    chain.Process();
    EXPECT_TRUE(chain.GetUpwardOutput().empty());
    EXPECT_TRUE(chain.GetDownwardOutput().empty());
    // Each message waits in the input of its own direction, where the owner of the stage can still
    // collect it.
    EXPECT_EQ(Texts(stage.GetUpwardInput()), std::vector<std::string>{"held"});
    EXPECT_EQ(Texts(stage.GetDownwardInput()), std::vector<std::string>{"held too"});
    EXPECT_EQ(log, (std::vector<std::string>{"s attached", "s detached"}));
    EXPECT_TRUE(chain.GetStages().empty());
}

TEST(StageChain, TypeRecords)
{
    StageChain chain(nullptr);
    EXPECT_EQ(StagedMessageProcessor::GetTypeInfo().GetName(), "StagedMessageProcessor");
    EXPECT_EQ(StagedMessageProcessor::GetTypeInfo().GetParent(), nullptr);
    EXPECT_EQ(chain.GetTypeName(), "StageChain");
    // The chain is itself a staged processor, with inputs, outputs and an order like any stage.
    // That order is 8 when none is set.
    EXPECT_TRUE(IsA(&chain, StagedMessageProcessor::GetTypeInfo()));
    EXPECT_EQ(chain.GetOrder(), 8);
}
