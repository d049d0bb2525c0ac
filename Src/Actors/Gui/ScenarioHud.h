// CScenarioHud: the scenario screen of the in-game interface. This small form keeps the in-game
// events it is given, newest last; their display comes with the in-game interface.
#pragma once

#include <string>
#include <vector>

namespace Gnar
{
class CScenarioHud
{
public:
    // Adds an in-game event with the text (nothing for a null text).
    void AddEvent(const char* text);
    const std::vector<std::string>& GetEvents() const { return m_events; }

private:
    std::vector<std::string> m_events;
};
} // namespace Gnar
