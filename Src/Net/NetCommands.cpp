// Making commands by code, the sizes and claims of their records, and the execution of a player
// slot update and of a divergence report.
#include "Src/Net/NetCommands.h"

#include "Common/Logger.h"
#include "Src/Actors/Gui/MsgBoxOk.h"
#include "Src/Game/GameNotice.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetPlayerTable.h"

namespace Gnar
{
namespace
{
// Carries the command types as a parameter pack for the lookups below. They match on kCode, so the
// order of the list does not matter, but a type left out is unknown to all of them.
template <typename... TCommands> struct NetCommandList
{
};

using AllNetCommands = NetCommandList<
    CNetCommandStartScenario, CNetCommandUpdatePlayerSetup, CNetCommandClickAction, CNetCommandButtonAction,
    CNetCommandCancelAction, CNetCommandMarkAction, CNetCommandSpellAction, CNetCommandEquipAction,
    CNetCommandSquadAction, CNetCommandUsePotion, CNetCommandHallBuildRequest, CNetCommandRoomBuildRequest,
    CNetCommandRepairRoom, CNetCommandSacrifice, CNetCommandWorkRoom, CNetCommandRoomAction,
    CNetCommandCancelCraft, CNetCommandAddSquad, CNetCommandRemoveFromSquad, CNetCommandSendRaidSquad,
    CNetCommandSetSquadSkill, CNetCommandSetSquadBaseMark, CNetCommandUnlockPackage, CNetCommandUnlockSquad,
    CNetCommandUpgradeDL, CNetCommandDestroyTrap, CNetCommandSetDefaultInterest,
    CNetCommandSetDefaultSquadAction, CNetCommandQuitGame, CNetCommandCancelWaitForClick,
    CNetCommandSendClickForWait, CNetCommandSkipDialog, CNetCommandResumeCoroutine, CNetCommandNetSyncFailure,
    CNetCommandKillAllFromDungeon>;

template <typename... TCommands> CNetCommandBase* CreateByCode(NetCommandList<TCommands...>, int32_t code)
{
    // The fold visits every type and does not stop at a match, so codes must be unique: a second
    // type with the same code would replace the first object and leak it. The trailing 0 gives
    // both branches of the conditional the same type.
    CNetCommandBase* made = nullptr;
    ((code == TCommands::kCode ? (made = new TCommands(), 0) : 0), ...);
    return made;
}

template <typename... TCommands> size_t SizeByCode(NetCommandList<TCommands...>, int32_t code)
{
    // The 0 left when nothing matches is how callers recognise an unknown code, so no record may
    // have size 0; even code 28 carries a reserved byte.
    size_t size = 0;
    ((code == TCommands::kCode ? (size = TCommands::Data::kSize, 0) : 0), ...);
    return size;
}

template <typename TData> void ClaimRecord(const uint8_t* record, INetCommandClaim& claim)
{
    // Decided at compile time: a record type without a Claim member, such as that of code 28, is
    // not even decoded. For the others the decoder gets no length, so the caller must have checked
    // that kSize bytes are there.
    if constexpr (requires(const TData& data, INetCommandClaim& heard) { data.Claim(heard); })
    {
        TData data{};
        CRecordDecoder decoder(record);
        data.Visit(decoder);
        data.Claim(claim);
    }
}

template <typename... TCommands>
bool ClaimByCode(NetCommandList<TCommands...>, int32_t code, const uint8_t* record, INetCommandClaim& claim)
{
    // Tells whether the code exists, not whether anything was claimed: code 28 yields true though
    // the claim hears nothing.
    bool known = false;
    ((code == TCommands::kCode ? (ClaimRecord<typename TCommands::Data>(record, claim), known = true)
                               : false),
     ...);
    return known;
}

void LogSums(const int32_t* values)
{
    char text[512] = {};
    FormatSyncCrcs(text, values, sizeof(text));
    // The text goes through "%s" so that its content is not read as a format string.
    LogMessage(LOG_POS, "%s", text);
}
} // namespace

// The caller owns the returned object; the manager puts it straight into a unique_ptr.
CNetCommandBase* CreateNetCommand(int32_t code)
{
    return CreateByCode(AllNetCommands(), code);
}

size_t GetNetCommandRecordSize(int32_t code)
{
    return SizeByCode(AllNetCommands(), code);
}

bool ClaimNetCommand(int32_t code, const uint8_t* record, INetCommandClaim& claim)
{
    // A null record gives false before anything is decoded, just as an unknown code does.
    return record && ClaimByCode(AllNetCommands(), code, record, claim);
}

bool CNetCommandUpdatePlayerSetup::Execute()
{
    CNetCommandManager* manager = GetOwner();
    if (!manager)
        return true;
    // Only the host issues this command (the host drops it from anyone else), so the slot is
    // taken as the host's.
    if (INetPlayerTable* table = manager->GetPlayerTable())
        table->ReceivePlayerSetup(m_kData.m_kSetup, manager->GetHostMemberId(), true);
    // Sent after the table has taken the slot, so that listeners reading it find the new setup; it
    // goes out even when there is no table.
    manager->DeliverNotice(NoticePlayerTableChanged, NoticeParams());
    return true;
}

bool CNetCommandNetSyncFailure::Execute()
{
    CNetCommandManager* manager = GetOwner();
    // Several peers may report the same divergence, and the replay path runs this method too; the
    // flag on the manager lets only the first through. Without an owner there is no flag, and each
    // call reports.
    if (manager && manager->IsSyncFailureReported())
        return true;
    if (manager)
        manager->SetSyncFailureReported(true);
    CMsgBoxOk::Show("Net Sync Failure");
    LogMessage(LOG_POS, "Net Sync Failure received");
    // The two log lines carry no label from here: the received sums come first, then the local
    // ones.
    LogSums(m_kData.m_aiReceived);
    LogSums(m_kData.m_aiLocal);
    return true;
}
} // namespace Gnar
