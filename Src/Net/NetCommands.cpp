// Making commands by code, and the execution of a divergence report.
#include "Src/Net/NetCommands.h"

#include "Common/Logger.h"
#include "Src/Actors/Gui/MsgBoxOk.h"
#include "Src/Net/NetCommandManager.h"

namespace Gnar
{
namespace
{
template <typename... TCommands> CNetCommandBase* CreateByCode(int32_t code)
{
    CNetCommandBase* made = nullptr;
    ((code == TCommands::kCode ? (made = new TCommands(), 0) : 0), ...);
    return made;
}

void LogSums(const int32_t* values)
{
    char text[512] = {};
    FormatSyncCrcs(text, values, sizeof(text));
    LogMessage(LOG_POS, "%s", text);
}
} // namespace

CNetCommandBase* CreateNetCommand(int32_t code)
{
    return CreateByCode<
        CNetCommandStartScenario, CNetCommandUpdatePlayerSetup, CNetCommandClickAction,
        CNetCommandButtonAction, CNetCommandCancelAction, CNetCommandMarkAction, CNetCommandSpellAction,
        CNetCommandEquipAction, CNetCommandSquadAction, CNetCommandUsePotion, CNetCommandHallBuildRequest,
        CNetCommandRoomBuildRequest, CNetCommandRepairRoom, CNetCommandSacrifice, CNetCommandWorkRoom,
        CNetCommandRoomAction, CNetCommandCancelCraft, CNetCommandAddSquad, CNetCommandRemoveFromSquad,
        CNetCommandSendRaidSquad, CNetCommandSetSquadSkill, CNetCommandSetSquadBaseMark,
        CNetCommandUnlockPackage, CNetCommandUnlockSquad, CNetCommandUpgradeDL, CNetCommandDestroyTrap,
        CNetCommandSetDefaultInterest, CNetCommandSetDefaultSquadAction, CNetCommandQuitGame,
        CNetCommandCancelWaitForClick, CNetCommandSendClickForWait, CNetCommandSkipDialog,
        CNetCommandResumeCoroutine, CNetCommandNetSyncFailure, CNetCommandKillAllFromDungeon>(code);
}

bool CNetCommandNetSyncFailure::Execute()
{
    CNetCommandManager* manager = GetOwner();
    if (manager && manager->IsSyncFailureReported())
        return true;
    if (manager)
        manager->SetSyncFailureReported(true);
    CMsgBoxOk::Show("Net Sync Failure");
    LogMessage(LOG_POS, "Net Sync Failure received");
    LogSums(m_kData.m_aiReceived);
    LogSums(m_kData.m_aiLocal);
    return true;
}
} // namespace Gnar
