// CNetManager: the lockstep driver. So far it gathers the scaled frame time and runs one fixed
// simulation step for every 50 ms gathered; turns, game packets and the network session come
// with the lockstep turn manager.
#pragma once

#include <functional>

namespace Gnar
{
class CNetManager
{
public:
    static constexpr float kStepMs = 50.0f;
    using StepFunction = std::function<void(float stepMs)>;

    virtual ~CNetManager() = default;

    // Gathers the frame time; runs a step while more than one step's time is gathered.
    void Update(float scaledMs);
    // Forgets the turn state: nothing gathered, no step run.
    void ResetTurnState();
    void ClearState() { ResetTurnState(); }

    // What one simulation step does (the application object's step).
    void SetStepFunction(StepFunction step) { m_fnStep = std::move(step); }
    float GetAccumulatedMs() const { return m_fAccumulatedMs; }
    int GetStepCount() const { return m_iSteps; }

private:
    StepFunction m_fnStep;
    float m_fAccumulatedMs = 0.0f;
    int m_iSteps = 0;
};
} // namespace Gnar
