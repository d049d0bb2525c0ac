// CStateGuiPlay: the play screen, with the gameplay state the player is in (EGameplayState:
// 0 basic to 10 the last base state; 4 is construction) and the flags byte its raid and full
// cut-scene states keep. Entering and leaving construction shows and hides the construction
// screen. It follows the gameplay-state notice while it is current, keeps the side-bar button
// that blinks and the state that locks the HUD, whether the HUD panels show, and its info
// icons; the panels themselves come with the in-game interface.
#pragma once

#include <cstdint>
#include <memory>

#include "Src/Actors/Gui/ConstructionHud.h"
#include "Src/Actors/Gui/InfoIconManager.h"
#include "Src/Game/NoticeTemplate.h"
#include "Src/Game/State.h"

namespace Gnar
{
class CActorGame;
class CActorSession;
class CNoticeBoard;

class CStateGuiPlay : public CState
{
public:
    static constexpr int32_t kBasic = 0;
    static constexpr int32_t kRaid = 2;
    static constexpr int32_t kConstruction = 4;
    static constexpr int32_t kMegaCutScene = 9;
    static constexpr int32_t kLastBaseState = 10;
    static constexpr int32_t kStateCount = 11;
    // Side-bar buttons 0 (tech tree) to 5 (objectives).
    static constexpr int32_t kButtonCount = 6;

    // The game actor whose world the screens show; null shows none.
    explicit CStateGuiPlay(CActorGame* game = nullptr);
    ~CStateGuiPlay() override;

    // While current it hears the gameplay-state notice of the game actor's board.
    void Enter(CState* previous) override;
    void Leave(CState* next) override;
    // The info icons' frame update (the first takes the icons a read game brought back).
    int Update(const float* frameMs) override;

    int32_t GetGameplayState() const { return m_iGameplayState; }
    // Changes the gameplay state; crossing into or out of construction enters or leaves the
    // construction screen. A state outside 0 to 10 is refused (false).
    bool SetGameplayState(int32_t state);
    // The same with the value the raid and full cut-scene states keep as their flags byte.
    bool GoToGameplayState(int32_t state, int32_t value);
    // The flags byte of a state's sub-state (0 for the others and outside 0 to 10).
    uint8_t GetSubStateFlags(int32_t state) const;

    int32_t GetBlinkingButton() const { return m_iBlinkingButton; }
    // A button 0 to 5, or -1 for none; another value is refused (false).
    bool SetBlinkingButton(int32_t button);
    int32_t GetLockWhenState() const { return m_iLockWhenState; }
    void SetLockWhenState(int32_t state) { m_iLockWhenState = state; }
    bool AreHudPanelsShown() const { return m_bHudPanelsShown; }
    void ShowHudPanels(bool shown) { m_bHudPanelsShown = shown; }
    CInfoIconManager& GetInfoIconManager() { return *m_pInfoIcons; }

private:
    CActorSession* Session() const;
    bool OnGameplayStateNotice(const NoticeParams* params);
    void StopListening();

    CActorGame* m_pGame = nullptr; // not owned
    CConstructionHud m_kConstructionHud;
    std::unique_ptr<CInfoIconManager> m_pInfoIcons;
    // Owned while registered; the board only holds it.
    std::unique_ptr<NoticeTemplate<CStateGuiPlay>> m_pStateListener;
    CNoticeBoard* m_pBoard = nullptr; // not owned
    int32_t m_iGameplayState = kBasic;
    uint8_t m_auSubStateFlags[kStateCount] = {};
    int32_t m_iBlinkingButton = -1;
    int32_t m_iLockWhenState = -1;
    bool m_bHudPanelsShown = true;
};
} // namespace Gnar
