// CNetCommandManager: the lockstep driver with the command layer over it: one prototype of each
// of the 35 commands, through which a turn's bytes are read and executed, and the report of a
// divergence.
#pragma once

#include <memory>

#include "Src/Net/NetCommandBase.h"
#include "Src/Net/NetManager.h"

namespace Gnar
{
class CNetCommandManager : public CNetManager
{
public:
    CNetCommandManager();
    ~CNetCommandManager() override;

    // Reads and executes the commands one after another. A code above 34 or a record shorter
    // than its size ends the buffer there, with a log line, and is not executed.
    bool ExecuteBuffer(const uint8_t* data, size_t size) override;
    void DumpSyncRecord(char* text, size_t size) override;
    // While a replay plays, the divergence is executed here at once; else it is sent to every
    // peer as a command. Logs "Step %d: Net Sync Failure!".
    void OnNetSyncFailure(const NetSyncCrcs& local, const NetSyncCrcs& received) override;
    bool RaiseNetSyncFailure(const NetSyncCrcs& received, const NetSyncCrcs& local);

    CNetCommandBase* GetPrototype(int32_t code) const;
    // Puts another prototype in a code's place (a recording one in tests); false outside 0..34.
    bool ReplacePrototype(int32_t code, std::unique_ptr<CNetCommandBase> prototype);
    // Whether a replay plays back (the replay manager's answer; false until one is set).
    void SetReplayPlaying(std::function<bool()> playing)
    {
        GetHooks().m_fnReplayPlaying = std::move(playing);
    }

private:
    std::unique_ptr<CNetCommandBase> m_apPrototypes[CNetCommandBase::kCodeCount];
};
} // namespace Gnar
