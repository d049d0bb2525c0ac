// The script icons of the info icon manager.
#include "Src/Actors/Gui/InfoIconManager.h"

namespace Gnar
{
int32_t CInfoIconManager::AddScriptIcon(int32_t kind, int8_t dungeon, int32_t target, const char* name)
{
    const int32_t id = m_iNextScriptId++;
    m_scriptIcons[id] = SScriptIcon{kind, dungeon, target, name ? name : ""};
    return id;
}

int32_t CInfoIconManager::AddScriptIconOnCell(int8_t dungeon, int32_t cell, const char* name)
{
    return AddScriptIcon(ScriptCell, dungeon, cell, name);
}

int32_t CInfoIconManager::AddScriptIconOnCharacter(uint16_t character, const char* name)
{
    return AddScriptIcon(ScriptCharacter, -1, character, name);
}

int32_t CInfoIconManager::AddScriptIconOnProp(int8_t dungeon, uint16_t prop, const char* name)
{
    return AddScriptIcon(ScriptProp, dungeon, prop, name);
}

bool CInfoIconManager::RemoveScriptIcon(int32_t id)
{
    return m_scriptIcons.erase(id) != 0;
}

const CInfoIconManager::SScriptIcon* CInfoIconManager::FindScriptIcon(int32_t id) const
{
    const auto found = m_scriptIcons.find(id);
    return found == m_scriptIcons.end() ? nullptr : &found->second;
}
} // namespace Gnar
