// The scenario screen's in-game event labels, big events and dialog.
#include "Src/Actors/Gui/ScenarioHud.h"

#include <cstring>

#include "Common/Logger.h"

namespace Gnar
{
// Holds what the scenario screen has to show: event labels that age out, a queue of big events,
// and one dialog text. The labels sit in two vectors with matching indices, m_events and m_texts,
// so adding and erasing must touch both. Update ages each label, but only the front big event, so
// those behind it wait with their full time.
void CScenarioHud::AddEvent(const char* text, SColourARGB colour, int32_t value, void* userData,
                            bool localized)
{
    if (!text)
        return;
    m_texts.emplace_back(text);
    m_events.push_back({text, colour, value, userData, localized, kEventLife});
}

bool CScenarioHud::AddBigEvent(const char* key, bool force, bool silent)
{
    if (!key)
        return false;
    if (std::strlen(key) >= kBigEventKeySize)
    {
        LogMessage(LOG_POS, "Big event \"%.63s...\" refused: its key is longer than %zu characters", key,
                   kBigEventKeySize - 1);
        return false;
    }
    // A forced event joins the end of the queue; it does not replace the one being shown.
    if (!force && IsBigEventPending())
        return false;
    m_bigEvents.push_back({key, kBigEventSeconds, false, silent});
    return true;
}

void CScenarioHud::Update(float seconds)
{
    for (size_t i = 0; i < m_events.size();)
    {
        m_events[i].m_fLife -= seconds;
        if (m_events[i].m_fLife > 0.0f)
        {
            ++i;
            continue;
        }
        // The index stays put, because the next label slides into place i.
        m_events.erase(m_events.begin() + static_cast<std::ptrdiff_t>(i));
        m_texts.erase(m_texts.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_bigEvents.empty())
        return;
    SBigEvent& first = m_bigEvents.front();
    first.m_bShown = true;
    first.m_fSeconds -= seconds;
    if (first.m_fSeconds <= 0.0f)
        m_bigEvents.erase(m_bigEvents.begin());
}

void CScenarioHud::ShowDialog(const char* text, const char* talker)
{
    m_dialogText = text ? text : "";
    m_dialogTalker = talker ? talker : "";
    m_bDialogShown = true;
}
} // namespace Gnar
