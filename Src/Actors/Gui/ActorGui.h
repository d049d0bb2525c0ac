// CActorGui: the GUI actor, the state machine of the screen states. Its start creates the GUI
// bucket and loads the GUI project of the language ("gui/init_<code>.gui", else "gui/init.gui");
// its shut-down deletes the bucket. It hands the keys, moves, wheel and buttons to the
// interface's controller, and holds the lobby chat box when a lobby page shows one; the screens
// come with the game GUI.
#pragma once

#include <memory>

#include "Src/Actors/Gui/MsgBoxOk.h"
#include "Src/Actors/Gui/ProfileBox.h"
#include "Src/Game/GameControlsListener.h"
#include "Src/Game/StateMachine.h"

namespace ZorRenderer
{
class Serializer;
}

namespace ZorGui::Win32
{
class Controller;
}

namespace Gnar
{
class CChatBox;
class CGameControls;
class CScenarioHud;

class CActorGui : public CStateMachine, public CGameControlsListener
{
public:
    CActorGui();
    ~CActorGui() override;

    // Every pointer hit-tested in every frame, the GUI bucket, the project of the online
    // language, and the controller, listening to the game's controls at layer 0; true even when
    // no project loads (the menus go on without one).
    bool Init() override;
    // Stops listening, deletes the controller and the bucket.
    void Shutdown() override;
    // Loads "gui/init_<code>.gui", falling back to "gui/init.gui"; true when one loaded.
    static bool LoadGuiProject(const char* languageCode);

    // Each hands the event to the controller; true when the interface used it.
    bool KeyDown(const ZorInput::CKeyEvent& event) override;
    bool KeyUp(const ZorInput::CKeyEvent& event) override;
    // The move, then the wheel.
    bool MouseMove(const ZorInput::CMouseEvent& event) override;
    bool MouseDown(const ZorInput::CMouseEvent& event, int32_t button) override;
    bool MouseUp(const ZorInput::CMouseEvent& event, int32_t button) override;
    // The game's controls the actor listens to from its start (not owned; null listens to none).
    void SetGameControls(CGameControls* controls) { m_pGameControls = controls; }
    // The interface's controller while the actor runs, or null.
    ZorGui::Win32::Controller* GetController() const { return m_pController.get(); }

    // The chat box of the lobby page on screen, or null.
    CChatBox* GetChatBox() const { return m_pChatBox; }
    void SetChatBox(CChatBox* chatBox) { m_pChatBox = chatBox; }
    // The scenario screen while it exists, or null (not owned).
    CScenarioHud* GetScenarioHud() const { return m_pScenarioHud; }
    void SetScenarioHud(CScenarioHud* hud) { m_pScenarioHud = hud; }
    // The play screen, while it is the current state, hides its HUD panels (a full cut scene
    // starts); other screens have none.
    void ClearPanelDisplayFlags();
    // The OK message box the scripts open.
    CMsgBoxOk& GetMsgBoxOk() { return m_kMsgBoxOk; }
    // The profile box of the menus.
    CProfileBox* GetProfileBox() { return &m_kProfileBox; }
    const CProfileBox* GetProfileBox() const { return &m_kProfileBox; }

    // The black fade screen: its state, its alpha and whether it stays on top of every panel.
    enum EFadeState : int32_t
    {
        FadeBlack = 0,          // black, the loading animation runs
        FadeHidden = 1,         // not seen
        FadeToBlack = 2,        // alpha rises twice a second's worth, then black
        FadeFromBlack = 3,      // alpha falls a second's worth, then hidden
        FadeToBlackAndBack = 4, // to black, then back
    };
    // Black at once, on top.
    void ShowFadeScreen() { SetFadeState(FadeBlack); }
    // Enters a state, on top, with its starting alpha (states past 4 change nothing).
    void SetFadeState(int32_t state);
    // The starting alpha of a state: 1 for black and fading from black, else 0.
    void SetFadeAlpha(int32_t state);
    // The fade by the raw frame time (never the game's speed).
    void UpdateFade(float rawMs);
    int32_t GetFadeState() const { return m_iFadeState; }
    float GetFadeAlpha() const { return m_fFadeAlpha; }
    bool IsFadeOnTop() const { return m_bFadeOnTop; }

    // The six HUD toggles the scenario's record carries, written in every state.
    static constexpr int kHudToggles = 6;
    bool GetHudToggle(int index) const { return index >= 0 && index < kHudToggles && m_abHudToggles[index]; }
    void SetHudToggle(int index, bool on)
    {
        if (index >= 0 && index < kHudToggles)
            m_abHudToggles[index] = on;
    }
    void SerializeRecord(ZorRenderer::Serializer& s);
    // The same six bytes without a GUI actor (a headless world): read ones are dropped.
    static void SerializeDetached(ZorRenderer::Serializer& s);

private:
    static void SerializeToggles(ZorRenderer::Serializer& s, bool (&toggles)[kHudToggles]);

    bool m_abHudToggles[kHudToggles] = {};
    int32_t m_iFadeState = FadeHidden;
    float m_fFadeAlpha = 0.0f;
    bool m_bFadeOnTop = false;
    std::unique_ptr<ZorGui::Win32::Controller> m_pController;
    CGameControls* m_pGameControls = nullptr;
    CChatBox* m_pChatBox = nullptr;
    CScenarioHud* m_pScenarioHud = nullptr;
    CMsgBoxOk m_kMsgBoxOk;
    CProfileBox m_kProfileBox;
};
} // namespace Gnar
