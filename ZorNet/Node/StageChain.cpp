// One run of the stage chain carries every message through all stages in both directions.
#include "ZorNet/Node/StageChain.h"

#include <algorithm>

namespace ZorNet
{
void StageChain::AddStage(StagedMessageProcessor* stage)
{
    if (!stage)
        return;
    m_stages.push_back(stage);
    // Sorting after the append puts a new stage behind those of equal order: adding order 4 to
    // stages 2, 4 and 8 gives 2, 4, the new 4, 8.
    std::stable_sort(m_stages.begin(), m_stages.end(),
                     [](const StagedMessageProcessor* a, const StagedMessageProcessor* b)
                     { return a->GetOrder() < b->GetOrder(); });
    // The node is set first so that OnAttached can already use it, and RemoveStage clears it only
    // after OnDetached.
    stage->SetNode(m_pNode);
    stage->OnAttached();
}

void StageChain::RemoveStage(StagedMessageProcessor* stage)
{
    const auto found = std::find(m_stages.begin(), m_stages.end(), stage);
    if (found == m_stages.end())
        return;
    stage->OnDetached();
    stage->SetNode(nullptr);
    // The stage is looked up again because OnDetached may have changed the list, which would make
    // the earlier iterator invalid.
    m_stages.erase(std::find(m_stages.begin(), m_stages.end(), stage));
}

void StageChain::HandleUp(std::unique_ptr<Message> message)
{
    if (m_stages.empty())
        m_upwardOutput.push_back(std::move(message));
    else
        m_stages.front()->PushFromBelow(std::move(message));
}

void StageChain::HandleDown(std::unique_ptr<Message> message)
{
    if (m_stages.empty())
        m_downwardOutput.push_back(std::move(message));
    else
        m_stages.back()->PushFromAbove(std::move(message));
}

void StageChain::Process()
{
    StagedMessageProcessor::Process();
    if (m_stages.empty())
        return;
    // A stage's handlers may add or remove stages; the run goes over the stages it started with.
    const std::vector<StagedMessageProcessor*> stages = m_stages;
    const size_t count = stages.size();
    // Process drains both inputs of a stage, so a reply sent down during this pass waits in that
    // stage's downward output and is carried on by the pass below, within the same run.
    for (size_t i = 0; i < count; ++i)
    {
        stages[i]->Process();
        if (i + 1 < count)
            MoveMessages(stages[i]->GetUpwardOutput(), stages[i + 1]->GetUpwardInput());
    }
    for (size_t i = count; i-- > 0;)
    {
        stages[i]->Process();
        if (i > 0)
            MoveMessages(stages[i]->GetDownwardOutput(), stages[i - 1]->GetDownwardInput());
    }
    // The exits are emptied last, so they also take what the end stages produced in the second
    // pass.
    MoveMessages(stages.front()->GetDownwardOutput(), m_downwardOutput);
    MoveMessages(stages.back()->GetUpwardOutput(), m_upwardOutput);
}
} // namespace ZorNet
