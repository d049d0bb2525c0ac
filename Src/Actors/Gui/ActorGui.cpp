// CActorGui: the start and shut-down of the GUI actor, and its own save record (its HUD toggles).
#include "Src/Actors/Gui/ActorGui.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Common/Logger.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"

#include "Src/SteamAPI/SteamAPI.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/PointerManager.h"
#include "ZorGui/System.h"
#include "ZorRenderer/Bucket.h"

namespace Gnar
{
bool CActorGui::Init()
{
    if (!CStateMachine::Init())
        return false;
    ZorGui::System* system = ZorGui::System::GetInstance();
    if (!system)
        return true;
    system->GetPointerManager().SetOnlyMoved(false);
    if (const ZorRenderer::Bucket* bucket = system->CreateBucket())
        LogMessage(LOG_POS, "GUI bucket %s created", bucket->GetName());
    LoadGuiProject(CSteamAPI::GetInstance().GetLanguageCode());
    return true;
}

bool CActorGui::LoadGuiProject(const char* languageCode)
{
    ZorGui::System* system = ZorGui::System::GetInstance();
    if (!system)
        return false;
    char localized[64];
    std::snprintf(localized, sizeof(localized), "gui/init_%s.gui", languageCode ? languageCode : "");
    std::vector<ZorGui::Imageset*> imagesets;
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
    CStateMachine::Shutdown();
    if (ZorGui::System* system = ZorGui::System::GetInstance())
        system->DeleteBucket();
}

void CActorGui::ClearPanelDisplayFlags()
{
    if (auto* play = dynamic_cast<CStateGuiPlay*>(GetCurrentState()))
        play->ShowHudPanels(false);
}

void CActorGui::SetFadeState(int32_t state)
{
    if (state < FadeBlack || state > FadeToBlackAndBack)
        return;
    m_iFadeState = state;
    m_bFadeOnTop = true;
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
        m_fFadeAlpha = std::min(1.0f, m_fFadeAlpha + 2.0f * seconds);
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
    for (bool& toggle : toggles)
        s.SerializeBool(&toggle);
}

void CActorGui::SerializeRecord(ZorRenderer::Serializer& s)
{
    SerializeToggles(s, m_abHudToggles);
}

void CActorGui::SerializeDetached(ZorRenderer::Serializer& s)
{
    bool toggles[kHudToggles] = {};
    SerializeToggles(s, toggles);
}
} // namespace Gnar
