// CScenarioHud: the scenario screen of the in-game interface. This small form keeps the in-game
// event labels it is given (newest last, each for 10 s), the queue of big events announced one
// at a time for 3 s each, and the dialog panel's text; their display comes with the in-game
// interface.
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
        float m_fLife = kEventLife;
    };
    // One big event: its text key, its time left, whether it was announced, and whether it
    // comes without its voice.
    struct SBigEvent
    {
        std::string m_key;
        float m_fSeconds = kBigEventSeconds;
        bool m_bShown = false;
        bool m_bSilent = false;
    };
    static constexpr float kEventLife = 10.0f;
    static constexpr float kBigEventSeconds = 3.0f;
    // A big event's key is kept in 64 characters with its end.
    static constexpr size_t kBigEventKeySize = 64;

    // Adds an in-game event label (nothing for a null text).
    void AddEvent(const char* text, SColourARGB colour, int32_t value, void* userData, bool localized);
    // A label in white, as it is written.
    void AddEvent(const char* text) { AddEvent(text, SColourARGB{}, 0, nullptr, false); }
    // The texts of the labels, and the whole labels.
    const std::vector<std::string>& GetEvents() const { return m_texts; }
    const std::vector<SEvent>& GetEventLabels() const { return m_events; }

    // Queues a big event; without force only into an empty queue. A key of 64 characters or
    // more is refused and logged. True when it was queued.
    bool AddBigEvent(const char* key, bool force, bool silent);
    bool IsBigEventPending() const { return !m_bigEvents.empty(); }
    const std::vector<SBigEvent>& GetBigEvents() const { return m_bigEvents; }
    // The time of the frame: labels past their life go, the first big event is announced and
    // goes when its time is up.
    void Update(float seconds);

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
    std::vector<SBigEvent> m_bigEvents;
};
} // namespace Gnar
