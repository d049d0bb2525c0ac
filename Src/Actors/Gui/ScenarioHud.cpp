// The scenario screen's in-game events.
#include "Src/Actors/Gui/ScenarioHud.h"

namespace Gnar
{
void CScenarioHud::AddEvent(const char* text)
{
    if (text)
        m_events.emplace_back(text);
}
} // namespace Gnar
