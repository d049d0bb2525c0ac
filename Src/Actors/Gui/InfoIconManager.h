// CInfoIconManager: the info icons of one running game. This small form keeps the icons the
// scripts put over a cell, a character or a prop, by id in order of creation (from 0 on this
// machine); following their targets on screen comes with the in-game interface.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Gnar
{
class CInfoIconManager
{
public:
    enum EInfoIconKind : int32_t
    {
        ScriptCell = 7,
        ScriptCharacter = 8,
        ScriptProp = 9,
    };
    // One script icon: its kind, its target (a dungeon with a cell or prop, or a character) and
    // the name of its image.
    struct SScriptIcon
    {
        int32_t m_iKind = ScriptCell;
        int8_t m_iDungeon = -1;
        int32_t m_iTarget = 0;
        std::string m_name;
    };

    // Each takes the next id, which it answers.
    int32_t AddScriptIconOnCell(int8_t dungeon, int32_t cell, const char* name);
    int32_t AddScriptIconOnCharacter(uint16_t character, const char* name);
    int32_t AddScriptIconOnProp(int8_t dungeon, uint16_t prop, const char* name);
    // Removes the icon; false for an unknown id.
    bool RemoveScriptIcon(int32_t id);
    // The icon of an id, null when there is none.
    const SScriptIcon* FindScriptIcon(int32_t id) const;
    const std::map<int32_t, SScriptIcon>& GetScriptIcons() const { return m_scriptIcons; }
    int32_t GetNextScriptId() const { return m_iNextScriptId; }

private:
    int32_t AddScriptIcon(int32_t kind, int8_t dungeon, int32_t target, const char* name);

    std::map<int32_t, SScriptIcon> m_scriptIcons;
    int32_t m_iNextScriptId = 0;
};
} // namespace Gnar
