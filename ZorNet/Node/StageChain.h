// The node's ordered chain of stages between its services and the transport. The chain's own
// lists are its entrance and exit: the node pushes outgoing messages from above and received
// ones from below, runs the chain once, and takes both outputs. Without stages every message
// passes straight through. Stages are not owned.
#pragma once

#include <vector>

#include "ZorNet/Node/StagedMessageProcessor.h"

namespace ZorNet
{
class StageChain : public StagedMessageProcessor
{
public:
    ZORNET_TYPE_RECORD("StageChain", &StagedMessageProcessor::GetTypeInfo())

    explicit StageChain(NetNode* node) { m_pNode = node; }

    // Sorted in by order value (equal values keep the order they were added in); OnAttached runs.
    void AddStage(StagedMessageProcessor* stage);
    // OnDetached runs; the messages the stage still holds stay with it.
    void RemoveStage(StagedMessageProcessor* stage);
    // One run: entrance to the end stages, upward pass, downward pass, then the two exits.
    void Process() override;
    void HandleUp(std::unique_ptr<Message> message) override;
    void HandleDown(std::unique_ptr<Message> message) override;

    const std::vector<StagedMessageProcessor*>& GetStages() const { return m_stages; }

private:
    std::vector<StagedMessageProcessor*> m_stages;
};
} // namespace ZorNet
