// CScenarioHud: the scenario screen of the in-game interface. This small form keeps the in-game
// event labels it is given, newest last, and the dialog panel's text; their display comes with
// the in-game interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Src/Actors/Gui/ColourARGB.h"

namespace Gnar
{
class CScenarioHud
{
public:
    // One in-game event label: its text (a localisation key when localized), colour, value and
    // user data.
    struct SEvent
    {
        std::string m_text;
        SColourARGB m_colour;
        int32_t m_iValue = 0;
        void* m_pUserData = nullptr;
        bool m_bLocalized = false;
    };

    // Adds an in-game event label (nothing for a null text).
    void AddEvent(const char* text, SColourARGB colour, int32_t value, void* userData, bool localized);
    // A label in white, as it is written.
    void AddEvent(const char* text) { AddEvent(text, SColourARGB{}, 0, nullptr, false); }
    // The texts of the labels, and the whole labels.
    const std::vector<std::string>& GetEvents() const { return m_texts; }
    const std::vector<SEvent>& GetEventLabels() const { return m_events; }

    // The dialog panel: the text with its talker, until it is hidden.
    void ShowDialog(const char* text, const char* talker);
    void HideDialog() { m_bDialogShown = false; }
    bool IsDialogShown() const { return m_bDialogShown; }
    const std::string& GetDialogText() const { return m_dialogText; }
    const std::string& GetDialogTalker() const { return m_dialogTalker; }

private:
    std::string m_dialogText;
    std::string m_dialogTalker;
    bool m_bDialogShown = false;
    std::vector<std::string> m_texts;
    std::vector<SEvent> m_events;
};
} // namespace Gnar
