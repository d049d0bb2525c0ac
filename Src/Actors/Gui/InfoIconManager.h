// CInfoIconManager: the info icons of one running game. This small form keeps the icons the
// scripts put over a cell, a character or a prop, by id in order of creation (from 0 on this
// machine), saves them with the game and takes those a read game brought back at its first
// update; following their targets on screen comes with the in-game interface.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ZorRenderer
{
class Serializer;
}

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
        // What the icon's record keeps besides: the gameplay state it was last placed in and
        // its broken and red-mask marks.
        int32_t m_iGameplayState = 0;
        bool m_bBrokenShown = false;
        bool m_bRedMaskActive = false;
    };
    using ScriptIcons = std::map<int32_t, SScriptIcon>;
    // The image name's field, with its end.
    static constexpr int32_t kImageSize = 128;

    // Each takes the next id, which it answers.
    int32_t AddScriptIconOnCell(int8_t dungeon, int32_t cell, const char* name);
    int32_t AddScriptIconOnCharacter(uint16_t character, const char* name);
    int32_t AddScriptIconOnProp(int8_t dungeon, uint16_t prop, const char* name);
    // Removes the icon; false for an unknown id.
    bool RemoveScriptIcon(int32_t id);
    // The icon of an id, null when there is none.
    const SScriptIcon* FindScriptIcon(int32_t id) const;
    const ScriptIcons& GetScriptIcons() const { return m_scriptIcons; }
    ScriptIcons& GetScriptIcons() { return m_scriptIcons; }
    int32_t GetNextScriptId() const { return m_iNextScriptId; }

    // The first update after the manager is made takes the icons a read game restored, under
    // their ids (they leave the restored map); the next id then lies past each of them.
    void Update(ScriptIcons* restored);
    // Script icons in a save: a count, then each one's id and record. Reading replaces the icons;
    // a record of another kind, an id below 0 or twice, or a name without its end fails the run.
    static void SerializeScriptIcons(ZorRenderer::Serializer& s, ScriptIcons& icons);

private:
    int32_t AddScriptIcon(int32_t kind, int8_t dungeon, int32_t target, const char* name);
    static void SerializeIcon(ZorRenderer::Serializer& s, SScriptIcon& icon);

    ScriptIcons m_scriptIcons;
    int32_t m_iNextScriptId = 0;
    bool m_bRebuildPending = true;
};
} // namespace Gnar
