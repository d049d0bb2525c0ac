// The commands that start and end a game on every peer: the scenario start (code 0) and the
// quit (code 28), on the game actor of the driver that runs them.
#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/CommandWorld.h"
#include "Src/Actors/Game/States/StateGameLoad.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/MsgBoxOk.h"
#include "Src/Actors/Gui/States/StateGuiScenarioEnd.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/Game.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Src/Replay/ReplayManager.h"
#include "Src/SaveManager/SaveManager.h"

namespace Gnar
{
bool CNetCommandStartScenario::Execute()
{
    LogMessage(LOG_POS, "CNetCommandStartScenario::Execute");
    CActorGame* game = CCommandWorld(*this).GetGame();
    // The scenario is looked up before anything changes, so an unknown one leaves the game as
    // it was.
    CDataSheet_Scenario* scenario = CActorGame::FindScenarioByCrc(m_kData.m_uScenarioId);
    if (!scenario || !game)
    {
        CMsgBoxOk::Show("Scenario not found");
        LogMessage(LOG_POS, "Scenario not found");
        return false;
    }
    game->PopState();
    for (PlayerSetup& setup : game->GetPlayerSetups())
        setup.m_uReady = 0;
    game->GetGameRandom().Seed(m_kData.m_uSeed);
    // A save of this game names its scenario by this key.
    if (CSaveManager* saves = CSaveManager::GetInstance())
        saves->GetHeader().m_uScenarioKey = m_kData.m_uScenarioId;
    LogMessage(LOG_POS, "**** Current Scenario is %s ****", scenario->GetName());
    const CNetManager* net = game->GetNetManager();
    LogMessage(LOG_POS, "**** User is %s", net && net->IsHostMode() ? "Host" : "Client");
    // Every peer executes this in the same turn, so every world counts the same players.
    game->SetScenarioMemberCount(net ? net->GetMemberCount() : 0);
    CReplayManager* replay = game->GetReplayManager();
    if (m_kData.m_uRecordReplay && replay && !replay->IsRecording() && !replay->IsPlaying())
        replay->StartRecording(m_kData.m_uCampaign);
    game->CreateSession();
    game->CreateLevel();
    game->ChangeState(new CStateGameLoad(scenario, m_kData.m_iDifficulty, m_kData.m_uCampaign != 0));
    return true;
}

bool CNetCommandQuitGame::Execute()
{
    CActorGame* game = CCommandWorld(*this).GetGame();
    const bool playing = game && dynamic_cast<CStateGamePlay*>(game->GetCurrentState());
    if (!playing)
        Common::ShowAssert("Quit command received outside play");
    LogMessage(LOG_POS, "Received command to quit the current game");
    if (!playing)
        return true;
    if (CActorGui* gui = game->GetGuiActor())
        gui->ChangeState(new CStateGuiScenarioEnd(game));
    return true;
}
} // namespace Gnar
