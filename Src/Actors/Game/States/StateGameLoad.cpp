// The game-load state: the loading screen, the world's start and the ready handshake.
#include "Src/Actors/Game/States/StateGameLoad.h"

#include "Common/Logger.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Camera/States/StateCamera.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/States/StateGuiMenuLoad.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Game/Game.h"
#include "Src/Net/NetManager.h"

namespace Gnar
{
CStateGameLoad::CStateGameLoad(const CDataSheet_Scenario* scenario, int32_t difficulty, bool campaign)
    : m_pScenario(scenario), m_iDifficulty(difficulty), m_bCampaign(campaign)
{
}

CActorGame* CStateGameLoad::Game() const
{
    return dynamic_cast<CActorGame*>(GetOwner());
}

bool CStateGameLoad::Init()
{
    m_bReadySent = false;
    return true;
}

void CStateGameLoad::Enter(CState* /*pPrevious*/)
{
    LogMessage(LOG_POS, "Entering CStateGameLoad");
    CActorGame* game = Game();
    if (!game)
        return;
    if (CActorCamera* camera = game->GetCamera())
        camera->ChangeState(new CStateCamera());
    if (CActorGui* gui = game->GetGuiActor())
        gui->ChangeState(new CStateGuiMenuLoad(game));
    // The ready flags are not cleared here: a faster peer's ready may have come before this
    // peer reached the scenario start. They are cleared when the load hands over.
    game->SetWaiting(true);
    // The match has its players: nobody joins until the game is back in the lobbies.
    if (CNetManager* net = game->GetNetManager())
        net->SetAdmissionOpen(false);
    CGame& app = CGame::GetInstance();
    app.m_afSpeedFactors[CGame::SPEED_LOADING] = 0.0f;
    app.m_afSpeedFactors[CGame::SPEED_PAUSE] = 1.0f;
}

void CStateGameLoad::Leave(CState* /*pNext*/)
{
    LogMessage(LOG_POS, "Exiting CStateGameLoad");
    // The handshake of this load is over: the next load starts with no peer ready and no skip.
    CActorGame* game = Game();
    if (!game)
        return;
    if (CNetManager* net = game->GetNetManager())
        net->ClearReadyFlags();
    game->ClearLoadingSkip();
}

void CStateGameLoad::Step(float /*fStepMs*/)
{
    CActorGame* game = Game();
    CActorGui* gui = game ? game->GetGuiActor() : nullptr;
    const auto* loading = gui ? dynamic_cast<CStateGuiMenuLoad*>(gui->GetCurrentState()) : nullptr;
    if (!loading || game->IsWaiting() || !loading->CanClose())
        return;
    CGame::GetInstance().m_afSpeedFactors[CGame::SPEED_LOADING] = 1.0f;
    game->ChangeState(new CStateGamePlay());
}

int CStateGameLoad::Update(const float* /*pFrameMs*/)
{
    CActorGame* game = Game();
    CNetManager* net = game ? game->GetNetManager() : nullptr;
    if (!net)
        return 0;
    m_iPendingWork = game->GetLoadingWork();
    if (m_bReadySent)
    {
        // The host's skip lets this peer go once its own world is ready; the loading speed
        // stays 0 until then, so every peer enters play at the same step.
        if (net->AreAllPlayersReady() || game->IsLoadingWaitSkipped())
            game->SetWaiting(false);
        return 0;
    }
    if (m_iPendingWork != 0)
        return 0;
    if (m_bWorldStarted)
    {
        m_bReadySent = true;
        net->SendReady(1.0f);
        return 0;
    }
    if (CActorSession* session = game->GetSession())
    {
        session->Init(m_pScenario, m_iDifficulty, m_bCampaign);
        game->GiveCampaignUpgrades(*session);
    }
    m_bWorldStarted = true;
    return 0;
}
} // namespace Gnar
