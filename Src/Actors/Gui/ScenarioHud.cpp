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
} // namespace Gnar
