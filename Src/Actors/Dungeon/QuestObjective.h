// CQuestObjective: one line of a quest: an objective with its texts, counter and script, or a
// line that names a player in his colour.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CQuestObjective
{
public:
    static constexpr int32_t kTextLength = 256;
    static constexpr int32_t kCounterLength = 32;
    static constexpr int32_t kFunctionLength = 32;

    CQuestObjective() = default;
    CQuestObjective(const CQuestObjective&) = delete;
    CQuestObjective& operator=(const CQuestObjective&) = delete;

    // A normal objective: the texts and callback cut to their fields, white, counter hidden.
    static CQuestObjective* MakeObjective(const char* text, const char* details, const char* callback);
    // A player line: the name in the player's colour, no details nor callback.
    static CQuestObjective* MakePlayerLine(const char* playerName, const uint8_t colour[3]);

    // Both show the counter from now on.
    void SetText(const char* text);
    void SetCounter(const char* counter);

    // text, counter, details, callback, counter shown, player line, colour.
    void Serialize(ZorRenderer::Serializer s);

    const char* GetText() const { return m_szText; }
    const char* GetCounter() const { return m_szCounter; }
    const char* GetDetails() const { return m_szDetails; }
    const char* GetCallback() const { return m_szCallback; }
    bool IsCounterShown() const { return m_bCounterShown; }
    bool IsPlayerLine() const { return m_bPlayerLine; }
    const uint8_t* GetColour() const { return m_aColour; }
    // The HUD's widget of the line, null until the HUD makes one (not saved, not owned).
    void* GetMarker() const { return m_pMarker; }
    void SetMarker(void* marker) { m_pMarker = marker; }

private:
    char m_szText[kTextLength] = {};
    char m_szCounter[kCounterLength] = {};
    char m_szDetails[kTextLength] = {};
    char m_szCallback[kFunctionLength] = {};
    bool m_bCounterShown = false;
    bool m_bPlayerLine = false;
    uint8_t m_aColour[3] = {255, 255, 255};
    void* m_pMarker = nullptr;
};
} // namespace Gnar
