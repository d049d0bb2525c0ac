// The play state: the start of play, the world's steps and frames, and the end of a game.
#include "Src/Actors/Game/States/StateGamePlay.h"

#include "Common/Logger.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameNotice.h"
#include "Src/Game/GameSound.h"
#include "Src/Game/NoticeBoard.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Src/Replay/ReplayManager.h"
#include "Src/Sound/SoundManagerImpl.h"

namespace Gnar
{
namespace
{
// Runs a loaded world until its game ends. Enter hands the screen and the controller over to play,
// starts the music the session holds and gives the network manager the world query. Step and
// Update then pass steps and frames on to the session. Leave takes the query back, ends a replay,
// and releases the session and then the level. The state stores nothing itself: its methods look
// up the game, the session and the sound manager each time and allow for a missing one.
CSoundManagerImpl* SoundManager()
{
    CGameSound* sound = CGame::GetInstance().GetSound();
    return sound ? sound->GetSoundManager() : nullptr;
}
} // namespace

CActorGame* CStateGamePlay::Game() const
{
    return dynamic_cast<CActorGame*>(GetOwner());
}

void CStateGamePlay::Enter(CState* /*pPrevious*/)
{
    LogMessage(LOG_POS, "Entering CStateGamePlay");
    CSoundManagerImpl* sound = SoundManager();
    if (sound)
        sound->StopMusic(false);
    CActorGame* game = Game();
    if (!game)
        return;
    if (CActorGui* gui = game->GetGuiActor())
        gui->ChangeState(new CStateGuiPlay(game));
    CActorSession* session = game->GetSession();
    if (!session)
        return;
    if (CActorController* controller = session->GetController())
        controller->ChangeState(new CStateControllerIdle());
    // The music the world chose while it loaded starts now.
    if (sound && session->GetCurrentMusic() != 0)
        sound->PlayMusic(session->GetCurrentMusic(), false, true, 6.0f);
    if (sound && session->GetEventMusic() != 0)
        sound->PlayMusic(session->GetEventMusic(), true, true, 6.0f);
    // The world goes on naming the music it plays, so a save taken from here on restarts it.
    session->StartPlay();
    // The host's check of the peers' commands asks the world who owns what they name.
    if (CNetManager* net = game->GetNetManager())
        net->SetWorldQuery(&game->GetWorldQuery());
}

void CStateGamePlay::Leave(CState* /*pNext*/)
{
    LogMessage(LOG_POS, "Exiting StateGamePlay");
    if (CSoundManagerImpl* sound = SoundManager())
        sound->StopCategory(-1);
    CGame& app = CGame::GetInstance();
    CActorGame* game = Game();
    if (CNetManager* net = game ? game->GetNetManager() : nullptr)
    {
        // The query is withdrawn while the session still exists, because it asks the world that is
        // released further down.
        net->SetWorldQuery(nullptr);
        net->ClearMemberDungeons();
    }
    // Without a game actor the application's replay manager is used, so a running recording or
    // playback is still ended.
    if (CReplayManager* replay = game ? game->GetReplayManager() : app.GetReplayManager())
    {
        if (replay->IsRecording())
            replay->StopRecording();
        if (replay->IsPlaying())
            replay->StopPlayback();
    }
    if (game)
    {
        // The music numbers are zeroed before the release, as the session cannot be reached after
        // it.
        if (CActorSession* session = game->GetSession())
            session->SetMusic(0, 0);
        game->ReleaseSession();
        game->ReleaseLevel();
    }
    // This needs no game actor: a factor that loading or a pause left at 0 would otherwise hold
    // back whatever runs next.
    for (float& factor : app.m_afSpeedFactors)
        factor = 1.0f;
    if (game)
    {
        game->SetGameplayLocked(false);
        if (CNoticeBoard* board = game->GetNoticeBoard())
        {
            // The notice follows the unlocking above, so a receiver that asks the game already
            // finds it unlocked.
            const NoticeParams zeros;
            DeliverNotice(NoticeGameplayLock, *board, &zeros);
        }
    }
    LogMessage(LOG_POS, "StateGamePlay Exited");
}

void CStateGamePlay::Step(float fStepMs)
{
    CActorGame* game = Game();
    if (CActorSession* session = game ? game->GetSession() : nullptr)
        session->Step(fStepMs);
}

int CStateGamePlay::Update(const float* pFrameMs)
{
    CActorGame* game = Game();
    if (!game)
        return 0;
    CNetManager* net = game->GetNetManager();
    if (net && !net->IsSessionLive())
    {
        // The quit is executed here and not sent, since a session that is not live cannot carry it
        // to the peers. The owner is set before Execute, which looks up the game from the command.
        CNetCommandQuitGame quit;
        quit.SetOwner(dynamic_cast<CNetCommandManager*>(net));
        quit.Execute();
    }
    // Fetched after the quit has run, so the pointer is current whatever the quit changed.
    CActorSession* session = game->GetSession();
    return session ? session->Update(pFrameMs) : 0;
}
} // namespace Gnar
