// The play screen's gameplay states, its side-bar settings and its info icons.
#include "Src/Actors/Gui/States/StateGuiPlay.h"

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Game/GameNotice.h"
#include "Src/Game/NoticeBoard.h"

namespace Gnar
{
// Tracks the gameplay state of the play screen and lets the construction screen follow it. Changes
// come by direct call or by a notice, which ends in GoToGameplayState and from there in
// SetGameplayState. The listener lives from Enter to Leave, and the destructor ends it too if
// Leave never came.
CStateGuiPlay::CStateGuiPlay(CActorGame* game)
    : m_pGame(game), m_pInfoIcons(std::make_unique<CInfoIconManager>())
{
}

CStateGuiPlay::~CStateGuiPlay()
{
    StopListening();
}

CActorSession* CStateGuiPlay::Session() const
{
    return m_pGame ? m_pGame->GetSession() : nullptr;
}

void CStateGuiPlay::Enter(CState* previous)
{
    CState::Enter(previous);
    CNoticeBoard* board = m_pGame ? m_pGame->GetNoticeBoard() : nullptr;
    // A second Enter while already listening must not register another listener.
    if (!board || m_pStateListener)
        return;
    m_pStateListener =
        std::make_unique<NoticeTemplate<CStateGuiPlay>>(this, &CStateGuiPlay::OnGameplayStateNotice);
    board->Register(NoticeGotoGameplayState, m_pStateListener.get());
    // Kept: the game actor may be gone before this state is deleted.
    m_pBoard = board;
}

void CStateGuiPlay::Leave(CState* next)
{
    StopListening();
    CState::Leave(next);
}

int CStateGuiPlay::Update(const float* frameMs)
{
    if (CActorSession* session = Session())
        m_pInfoIcons->Update(&session->GetRestoredInfoIcons());
    return CState::Update(frameMs);
}

void CStateGuiPlay::StopListening()
{
    if (!m_pStateListener)
        return;
    // The board holds a bare pointer to the listener, so it is unregistered before the reset below
    // destroys it.
    if (m_pBoard)
        m_pBoard->Unregister(m_pStateListener.get());
    m_pBoard = nullptr;
    m_pStateListener.reset();
}

bool CStateGuiPlay::OnGameplayStateNotice(const NoticeParams* params)
{
    if (params)
        GoToGameplayState(params->m_iValue, params->m_iId);
    return false;
}

bool CStateGuiPlay::SetGameplayState(int32_t state)
{
    if (state < kBasic || state > kLastBaseState)
        return false;
    const int32_t previous = m_iGameplayState;
    m_iGameplayState = state;
    // Only a crossing counts: going from 4 to 4 neither leaves nor enters the construction screen
    // again.
    if (previous == kConstruction && state != kConstruction)
        m_kConstructionHud.Leave(Session());
    else if (state == kConstruction && previous != kConstruction)
        m_kConstructionHud.Enter(Session());
    return true;
}

bool CStateGuiPlay::GoToGameplayState(int32_t state, int32_t value)
{
    if (!SetGameplayState(state))
        return false;
    // Only the low byte is kept, so 257 is stored as 1. The state is a valid index here, since
    // SetGameplayState has refused the rest.
    if (state == kRaid || state == kMegaCutScene)
        m_auSubStateFlags[state] = static_cast<uint8_t>(value);
    // The full cut scene plays without the HUD's panels; the last base state brings them back.
    if (state == kMegaCutScene)
        m_bHudPanelsShown = false;
    else if (state == kLastBaseState)
        m_bHudPanelsShown = true;
    return true;
}

uint8_t CStateGuiPlay::GetSubStateFlags(int32_t state) const
{
    return state >= kBasic && state <= kLastBaseState ? m_auSubStateFlags[state] : 0;
}

bool CStateGuiPlay::SetBlinkingButton(int32_t button)
{
    if (button < -1 || button >= kButtonCount)
        return false;
    m_iBlinkingButton = button;
    return true;
}
} // namespace Gnar
