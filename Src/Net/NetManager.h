// CNetManager: the lockstep driver. It gathers the scaled frame time and runs one fixed
// simulation step for every 50 ms gathered, holds the commands issued locally since the last
// step and the sums of the current step. Turns, game packets and the network session come with
// the lockstep turn manager.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
class CNetCommandBase;

class CNetManager
{
public:
    static constexpr float kStepMs = 50.0f;
    using StepFunction = std::function<void(float stepMs)>;

    CNetManager();
    virtual ~CNetManager();
    CNetManager(const CNetManager&) = delete;
    CNetManager& operator=(const CNetManager&) = delete;

    // Executes every command of a turn's bytes; false for no bytes.
    virtual bool ExecuteBuffer(const uint8_t* data, size_t size) = 0;
    // Formats the current sums into the text.
    virtual void DumpSyncRecord(char* text, size_t size) = 0;
    // A turn's sums differ from the local ones.
    virtual void OnNetSyncFailure(const NetSyncCrcs& local, const NetSyncCrcs& received) = 0;

    // Gathers the frame time; runs a step while more than one step's time is gathered.
    void Update(float scaledMs);
    // Forgets the turn state: nothing gathered, no step run.
    void ResetTurnState();
    // Forgets the turn state and the reported divergence.
    void ClearState();

    // Takes an issued command; it is sent at the end of the step.
    void AddPendingCommand(CNetCommandBase* command);
    const std::vector<std::unique_ptr<CNetCommandBase>>& GetPendingCommands() const { return m_kPending; }

    // What one simulation step does (the application object's step).
    void SetStepFunction(StepFunction step) { m_fnStep = std::move(step); }
    float GetAccumulatedMs() const { return m_fAccumulatedMs; }
    int GetStepCount() const { return m_iSteps; }
    NetSyncCrcs& GetCurrentSums() { return m_kCurrentSums; }
    bool IsSyncFailureReported() const { return m_bSyncFailureReported; }
    void SetSyncFailureReported(bool reported) { m_bSyncFailureReported = reported; }

private:
    std::vector<std::unique_ptr<CNetCommandBase>> m_kPending;
    NetSyncCrcs m_kCurrentSums;
    StepFunction m_fnStep;
    float m_fAccumulatedMs = 0.0f;
    int m_iSteps = 0;
    bool m_bSyncFailureReported = false;
};
} // namespace Gnar
