// The script icons of the info icon manager, and their records in a save.
#include "Src/Actors/Gui/InfoIconManager.h"

#include <algorithm>

#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Serialization/Serializer.h"

namespace Gnar
{
namespace
{
// A saved icon: id 4, then kind 4, character 2, target 2, dungeon 1, cell 4, gameplay state 4,
// broken 1, image 128 and red mask 1.
constexpr uint64_t kSavedIconBytes = 4 + 4 + 2 + 2 + 1 + 4 + 4 + 1 + CInfoIconManager::kImageSize + 1;
} // namespace

int32_t CInfoIconManager::AddScriptIcon(int32_t kind, int8_t dungeon, int32_t target, const char* name)
{
    // The counter only rises, so the id of a removed icon is not handed out again and an old id
    // held by a script cannot come to mean a newer icon.
    const int32_t id = m_iNextScriptId++;
    std::string image = name ? name : "";
    // The field of 128 counts the end character, so 127 characters are the most a name can keep; a
    // name of 128 loses its last one here, before it can reach SerializeName.
    if (image.size() >= size_t(kImageSize))
    {
        LogMessage(LOG_POS, "Info icon image %s is longer than %d characters, cut", image.c_str(),
                   static_cast<int>(kImageSize - 1));
        image.resize(kImageSize - 1);
    }
    SScriptIcon icon;
    icon.m_iKind = kind;
    icon.m_iDungeon = dungeon;
    icon.m_iTarget = target;
    icon.m_name = std::move(image);
    m_scriptIcons[id] = std::move(icon);
    return id;
}

void CInfoIconManager::Update(ScriptIcons* restored)
{
    if (!m_bRebuildPending)
        return;
    // Cleared before the map is looked at, so a first update with null or an empty map also uses
    // up the one chance to restore.
    m_bRebuildPending = false;
    if (!restored || restored->empty())
        return;
    // A restored icon replaces one already added here under the same id.
    for (auto& [id, icon] : *restored)
        m_scriptIcons[id] = std::move(icon);
    // The map is sorted by id, so its last key is the highest. With restored ids 2 and 7 the next
    // id becomes 8, unless this manager has already counted further. This must come before the
    // clear.
    m_iNextScriptId = std::max(m_iNextScriptId, restored->rbegin()->first + 1);
    restored->clear();
}

void CInfoIconManager::SerializeScriptIcons(ZorRenderer::Serializer& s, ScriptIcons& icons)
{
    if (s.HasFailed())
        return;
    int32_t count = static_cast<int32_t>(icons.size());
    s.SerializeInteger(&count);
    if (s.HasFailed())
        return;
    if (!s.IsReading())
    {
        for (auto& [key, icon] : icons)
        {
            // Map keys are const, while the serializer takes a pointer it can write through, so
            // the id is copied.
            int32_t id = key;
            s.SerializeInteger(&id);
            SerializeIcon(s, icon);
        }
        return;
    }
    // Checks the count against the 151 bytes of one saved record and the size in memory before any
    // icon is read.
    if (!s.GetManager().CheckCount(count, kSavedIconBytes, sizeof(SScriptIcon)))
        return;
    // Icons are gathered in a separate map and moved over only at the end, so a failure partway
    // leaves the caller's icons as they were.
    ScriptIcons read;
    for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        int32_t id = 0;
        s.SerializeInteger(&id);
        SScriptIcon icon;
        SerializeIcon(s, icon);
        if (s.HasFailed())
            return;
        if (id < 0 || read.count(id))
        {
            s.Fail("a script icon id below 0 or given twice");
            return;
        }
        read[id] = std::move(icon);
    }
    icons = std::move(read);
}

void CInfoIconManager::SerializeIcon(ZorRenderer::Serializer& s, SScriptIcon& icon)
{
    // The record's character, target and cell fields: each kind keeps its target in its own.
    int16_t character = icon.m_iKind == ScriptCharacter ? static_cast<int16_t>(icon.m_iTarget) : 0;
    // Only the field that matches the kind carries the target; the other two are written as 0,
    // which keeps the record's size the same for each kind.
    int16_t target = icon.m_iKind == ScriptProp ? static_cast<int16_t>(icon.m_iTarget) : 0;
    int32_t cell = icon.m_iKind == ScriptCell ? icon.m_iTarget : 0;
    s.SerializeInteger(&icon.m_iKind);
    s.SerializeInt16(&character);
    s.SerializeInt16(&target);
    s.SerializeByte(&icon.m_iDungeon);
    s.SerializeInteger(&cell);
    s.SerializeInteger(&icon.m_iGameplayState);
    s.SerializeBool(&icon.m_bBrokenShown);
    s.SerializeName(icon.m_name, kImageSize);
    s.SerializeBool(&icon.m_bRedMaskActive);
    // Writing is finished here; only a successful read has to put the target back together from
    // its field.
    if (!s.IsReading() || s.HasFailed())
        return;
    switch (icon.m_iKind)
    {
    case ScriptCell:
        icon.m_iTarget = cell;
        return;
    case ScriptCharacter:
        // Going through uint16_t undoes the signed storage: character 40000 is saved as -25536 and
        // comes back as 40000, where a direct widening would leave it negative.
        icon.m_iTarget = static_cast<uint16_t>(character);
        return;
    case ScriptProp:
        icon.m_iTarget = static_cast<uint16_t>(target);
        return;
    default:
        s.Fail("a saved info icon of a kind the scripts do not make");
    }
}

int32_t CInfoIconManager::AddScriptIconOnCell(int8_t dungeon, int32_t cell, const char* name)
{
    return AddScriptIcon(ScriptCell, dungeon, cell, name);
}

int32_t CInfoIconManager::AddScriptIconOnCharacter(uint16_t character, const char* name)
{
    // A character icon belongs to no dungeon, so -1 fills that field.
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
    // Uses find because operator[] would insert an empty icon for an unknown id. The pointer stays
    // good until that icon is removed, since std::map does not move its entries.
    const auto found = m_scriptIcons.find(id);
    return found == m_scriptIcons.end() ? nullptr : &found->second;
}
} // namespace Gnar
