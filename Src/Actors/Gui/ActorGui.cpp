// CActorGui: the start and shut-down of the GUI actor, and its own save record (its HUD toggles).
#include "Src/Actors/Gui/ActorGui.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Common/Logger.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Game/GameControls.h"

#include "Src/SteamAPI/SteamAPI.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/PointerManager.h"
#include "ZorGui/System.h"
#include "ZorGui/Win32/Controller.h"
#include "ZorInput/ControllerEventArg.h"
#include "ZorRenderer/Bucket.h"

namespace Gnar
{
namespace
{
// The game's keys for the edit keys, its modifier masks, buttons and wheel step.
ZorGui::Win32::Controller::Settings ControllerSettings()
{
    return {{105, 106, 103, 104, 102, 72, 99, 100, 67}, {4, 2, 1}, 0, 0, 1, 1.0f / 120.0f};
}

// Clamps rather than just casts, because a plain conversion would turn -1 into 4294967295, a point
// far off to the right or bottom instead of at the edge.
uint32_t Coordinate(int32_t value)
{
    return value < 0 ? 0u : uint32_t(value);
}
} // namespace

CActorGui::CActorGui()
{
    m_iLayer = 0;
}

CActorGui::~CActorGui() = default;

bool CActorGui::Init()
{
    // The base state machine has to start first, and its failure is the only one that makes this
    // method return false.
    if (!CStateMachine::Init())
        return false;
    ZorGui::System* system = ZorGui::System::GetInstance();
    // Without a GUI system the actor still counts as started, but it has no controller, so each
    // input handler below answers false and leaves the event unused.
    if (!system)
        return true;
    system->GetPointerManager().SetOnlyMoved(false);
    if (const ZorRenderer::Bucket* bucket = system->CreateBucket())
        LogMessage(LOG_POS, "GUI bucket %s created", bucket->GetName());
    LoadGuiProject(CSteamAPI::GetInstance().GetLanguageCode());
    m_pController =
        std::make_unique<ZorGui::Win32::Controller>(system->GetPointerManager(), ControllerSettings());
    if (m_pGameControls)
        m_pGameControls->AddListener(this);
    return true;
}

bool CActorGui::KeyDown(const ZorInput::CKeyEvent& event)
{
    // The null test comes first, so an event arriving before Init has made the controller, or
    // after Shutdown has deleted it, is reported as not used.
    return m_pController &&
           m_pController->KeyDown(uint32_t(event.m_iKeyCode), event.m_uCharacter, event.m_uFlag);
}

bool CActorGui::KeyUp(const ZorInput::CKeyEvent& event)
{
    return m_pController && m_pController->KeyUp(uint32_t(event.m_iKeyCode));
}

bool CActorGui::MouseMove(const ZorInput::CMouseEvent& event)
{
    if (!m_pController)
        return false;
    const ZorInput::MouseAxis* axes = event.m_kState.m_aAxes;
    const bool moved = m_pController->Move(Coordinate(axes[ZorInput::MouseState::kAxisX].m_iAbsolute),
                                           Coordinate(axes[ZorInput::MouseState::kAxisY].m_iAbsolute));
    const int32_t wheel = axes[ZorInput::MouseState::kAxisWheel].m_iRelative;
    // Clamped before narrowing: a wheel value of 40000 would otherwise wrap to -25536 and reverse
    // the scrolling, whereas here it becomes 32767.
    const auto delta = int16_t(std::clamp(wheel, int32_t(INT16_MIN), int32_t(INT16_MAX)));
    const bool scrolled = m_pController->Wheel(delta);
    // Both results are taken before they are combined. Putting the calls straight into the ||
    // would skip the wheel whenever the interface had used the move.
    return moved || scrolled;
}

bool CActorGui::MouseDown(const ZorInput::CMouseEvent&, int32_t button)
{
    return m_pController && m_pController->ButtonDown(uint32_t(button));
}

bool CActorGui::MouseUp(const ZorInput::CMouseEvent&, int32_t button)
{
    return m_pController && m_pController->ButtonUp(uint32_t(button));
}

bool CActorGui::LoadGuiProject(const char* languageCode)
{
    ZorGui::System* system = ZorGui::System::GetInstance();
    if (!system)
        return false;
    char localized[64];
    // snprintf bounds the path to the buffer, so an overlong language code is cut to fit and not
    // written past the end.
    std::snprintf(localized, sizeof(localized), "gui/init_%s.gui", languageCode ? languageCode : "");
    std::vector<ZorGui::Imageset*> imagesets;
    // The second LoadProject runs only when the first answers false, and the pointer records which
    // path succeeded, for the log line below.
    const char* loaded = system->LoadProject(localized, &imagesets)        ? localized
                         : system->LoadProject("gui/init.gui", &imagesets) ? "gui/init.gui"
                                                                           : nullptr;
    if (!loaded)
        return false;
    std::string names;
    for (const ZorGui::Imageset* imageset : imagesets)
        if (imageset)
            names += std::string(names.empty() ? "" : ", ") + imageset->GetName();
    LogMessage(LOG_POS, "GUI project %s loaded, imagesets: %s", loaded, names.c_str());
    return true;
}

void CActorGui::Shutdown()
{
    // The state machine shuts down while the controller and the bucket still exist; after that the
    // actor stops listening before it deletes the controller that its handlers forward to.
    CStateMachine::Shutdown();
    if (m_pGameControls)
        m_pGameControls->RemoveListener(this, m_iLayer);
    m_pController.reset();
    if (ZorGui::System* system = ZorGui::System::GetInstance())
        system->DeleteBucket();
}

void CActorGui::ClearPanelDisplayFlags()
{
    // The cast gives null for any other screen and also when there is no current state, so the
    // call then does nothing.
    if (auto* play = dynamic_cast<CStateGuiPlay*>(GetCurrentState()))
        play->ShowHudPanels(false);
}

void CActorGui::SetFadeState(int32_t state)
{
    // The range test relies on the EFadeState values running without gaps from FadeBlack (0) to
    // FadeToBlackAndBack (4).
    if (state < FadeBlack || state > FadeToBlackAndBack)
        return;
    m_iFadeState = state;
    m_bFadeOnTop = true;
    // Entering a state restarts its alpha: going to FadeToBlack while a fade from black stands at
    // 0.4 jumps to 0 and rises from there.
    SetFadeAlpha(state);
}

void CActorGui::SetFadeAlpha(int32_t state)
{
    if (state < FadeBlack || state > FadeToBlackAndBack)
        return;
    m_fFadeAlpha = state == FadeBlack || state == FadeFromBlack ? 1.0f : 0.0f;
}

void CActorGui::UpdateFade(float rawMs)
{
    const float seconds = rawMs / 1000.0f;
    if (m_iFadeState == FadeToBlack || m_iFadeState == FadeToBlackAndBack)
    {
        // A 16 ms frame adds 0.032, so black is reached after 500 ms; the fall below takes 1000
        // ms. The min keeps a long frame from overshooting 1.
        m_fFadeAlpha = std::min(1.0f, m_fFadeAlpha + 2.0f * seconds);
        // The next state is entered through SetFadeState, which sets alpha to 1 for both outcomes,
        // so the way back starts from full black on the next update.
        if (m_fFadeAlpha >= 1.0f)
            SetFadeState(m_iFadeState == FadeToBlackAndBack ? FadeFromBlack : FadeBlack);
    }
    else if (m_iFadeState == FadeFromBlack)
    {
        m_fFadeAlpha = std::max(0.0f, m_fFadeAlpha - seconds);
        if (m_fFadeAlpha <= 0.0f)
            SetFadeState(FadeHidden);
    }
}

void CActorGui::SerializeToggles(ZorRenderer::Serializer& s, bool (&toggles)[kHudToggles])
{
    // The array is passed by reference, which fixes its length at kHudToggles; both callers
    // therefore write or read the same number of toggles and the data after them stays aligned.
    for (bool& toggle : toggles)
        s.SerializeBool(&toggle);
}

void CActorGui::SerializeRecord(ZorRenderer::Serializer& s)
{
    SerializeToggles(s, m_abHudToggles);
}

void CActorGui::SerializeDetached(ZorRenderer::Serializer& s)
{
    // When writing, these go out as false; when reading, they only take up the values so that the
    // stream moves on past them.
    bool toggles[kHudToggles] = {};
    SerializeToggles(s, toggles);
}
} // namespace Gnar
