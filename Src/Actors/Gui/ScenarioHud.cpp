// The scenario screen's in-game event labels.
#include "Src/Actors/Gui/ScenarioHud.h"

namespace Gnar
{
void CScenarioHud::AddEvent(const char* text, SColourARGB colour, int32_t value, void* userData,
                            bool localized)
{
    if (!text)
        return;
    m_texts.emplace_back(text);
    m_events.push_back({text, colour, value, userData, localized});
}

void CScenarioHud::ShowDialog(const char* text, const char* talker)
{
    m_dialogText = text ? text : "";
    m_dialogTalker = talker ? talker : "";
    m_bDialogShown = true;
}
} // namespace Gnar
