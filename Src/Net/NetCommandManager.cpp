// The prototype table, the execution of a turn's bytes and the divergence report.
#include "Src/Net/NetCommandManager.h"

#include "Common/Logger.h"
#include "Src/Net/NetCommands.h"

namespace Gnar
{
CNetCommandManager::CNetCommandManager()
{
    // CreateNetCommand returns null for a code it does not know, so each code below kCodeCount
    // needs a command type in its list. The owner is set because Execute reaches the manager
    // through it.
    for (int32_t code = 0; code < CNetCommandBase::kCodeCount; ++code)
    {
        m_apPrototypes[code].reset(CreateNetCommand(code));
        m_apPrototypes[code]->SetOwner(this);
    }
}

CNetCommandManager::~CNetCommandManager() = default;

CNetCommandBase* CNetCommandManager::GetPrototype(int32_t code) const
{
    return code >= 0 && code < CNetCommandBase::kCodeCount ? m_apPrototypes[code].get() : nullptr;
}

bool CNetCommandManager::ReplacePrototype(int32_t code, std::unique_ptr<CNetCommandBase> prototype)
{
    // GetPrototype doubles as the range check. The assignment below destroys the old prototype, so
    // pointers obtained earlier for this code become invalid.
    if (!GetPrototype(code) || !prototype)
        return false;
    prototype->SetOwner(this);
    m_apPrototypes[code] = std::move(prototype);
    return true;
}

// One prototype per code is reused: Read overwrites its record and Execute acts on it before the
// next command is read. False means only a null or empty buffer; a turn cut short still returns
// true, and its earlier commands stay executed.
bool CNetCommandManager::ExecuteBuffer(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return false;
    size_t position = 0;
    // A record takes at least one byte, so a single byte left at the end cannot be a command and
    // is ignored.
    while (size >= 2 && position < size - 1)
    {
        const int32_t code = data[position++];
        CNetCommandBase* prototype = GetPrototype(code);
        if (!prototype)
        {
            LogMessage(LOG_POS, "Unknown command code %d: the rest of the turn is dropped", code);
            return true;
        }
        if (!prototype->Read(data, size, position))
        {
            // The count relies on position still being at the record's start after a failed Read:
            // code 2 needs 14 bytes, so with 10 left it is 4 short.
            LogMessage(LOG_POS, "Command %d is %zu bytes short: the rest of the turn is dropped", code,
                       prototype->GetRecordSize() - (size - position));
            return true;
        }
        prototype->Execute();
    }
    return true;
}

void CNetCommandManager::DumpSyncRecord(char* text, size_t size)
{
    FormatSyncCrcs(text, GetCurrentSums().m_aiValues, size);
}

bool CNetCommandManager::RaiseNetSyncFailure(const NetSyncCrcs& received, const NetSyncCrcs& local)
{
    // The command is handed to AddPendingCommand as a raw pointer and is not deleted or used here
    // afterwards.
    auto* command = new CNetCommandNetSyncFailure();
    // Both arrays in the record hold 9 values, so SYNC_COUNT must not exceed 9.
    for (int i = 0; i < NetSyncCrcs::SYNC_COUNT; ++i)
    {
        command->m_kData.m_aiReceived[i] = received.m_aiValues[i];
        command->m_kData.m_aiLocal[i] = local.m_aiValues[i];
    }
    command->SetOwner(this);
    AddPendingCommand(command);
    return true;
}

// The sums come here as local, received, but RaiseNetSyncFailure takes received, local. Both have
// the same type, so the compiler will not notice a swap.
void CNetCommandManager::OnNetSyncFailure(const NetSyncCrcs& local, const NetSyncCrcs& received)
{
    if (IsReplayPlaying())
    {
        CNetCommandNetSyncFailure command;
        for (int i = 0; i < NetSyncCrcs::SYNC_COUNT; ++i)
        {
            command.m_kData.m_aiReceived[i] = received.m_aiValues[i];
            command.m_kData.m_aiLocal[i] = local.m_aiValues[i];
        }
        command.SetOwner(this);
        command.Execute();
    }
    else
    {
        RaiseNetSyncFailure(received, local);
    }
    LogMessage(LOG_POS, "Step %d: Net Sync Failure!", GetStepCount());
}
} // namespace Gnar
