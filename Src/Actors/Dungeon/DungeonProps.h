// CDungeonProps: a placed prop of a dungeon as the dungeon keeps it: its generic id, its
// dungeon, its cell, its angle and its prop name. Damage states, moves and sounds come with
// the prop itself.
#pragma once

#include <cstdint>
#include <string>

namespace Gnar
{
class CDungeonProps
{
public:
    CDungeonProps(uint16_t id, int8_t dungeon, int32_t cell, int32_t angle, const char* name)
        : m_uId(id), m_iDungeon(dungeon), m_iCell(cell), m_iAngle(angle), m_name(name ? name : "")
    {
    }

    uint16_t GetId() const { return m_uId; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int32_t GetCell() const { return m_iCell; }
    int32_t GetAngle() const { return m_iAngle; }
    const std::string& GetName() const { return m_name; }

private:
    uint16_t m_uId;
    int8_t m_iDungeon;
    int32_t m_iCell;
    int32_t m_iAngle;
    std::string m_name;
};
} // namespace Gnar
