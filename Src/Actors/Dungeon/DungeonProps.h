// CDungeonProps: a placed prop of a dungeon as the dungeon keeps it: its generic id, its
// dungeon, its cell, its angle, its prop name and its active flag, and the least record that
// places it again. Damage states, moves, sounds and the prop's full record come with the prop
// itself.
#pragma once

#include <cstdint>
#include <string>

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CDungeonProps
{
public:
    // The saved field of the prop name, the terminator included.
    static constexpr int kSavedNameSize = 64;

    // An empty prop, filled by its record; its dungeon sets the index.
    CDungeonProps() = default;
    CDungeonProps(uint16_t id, int8_t dungeon, int32_t cell, int32_t angle, const char* name)
        : m_uId(id), m_iDungeon(dungeon), m_iCell(cell), m_iAngle(angle), m_name(name ? name : "")
    {
    }

    // The prop's share of the dungeon's step and frame; nothing in this form.
    void Step(float) {}
    void Update(float) {}
    // The least record: int16 id, int32 cell, int32 angle, the name in 64 bytes, the active
    // flag. A read name without its terminator fails the read.
    void Serialize(ZorRenderer::Serializer s);

    uint16_t GetId() const { return m_uId; }
    int8_t GetDungeon() const { return m_iDungeon; }
    void SetDungeon(int8_t dungeon) { m_iDungeon = dungeon; }
    int32_t GetCell() const { return m_iCell; }
    int32_t GetAngle() const { return m_iAngle; }
    const std::string& GetName() const { return m_name; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }

private:
    uint16_t m_uId = 0;
    int8_t m_iDungeon = -1;
    int32_t m_iCell = 0;
    int32_t m_iAngle = 0;
    std::string m_name;
    bool m_bActive = true;
};
} // namespace Gnar
