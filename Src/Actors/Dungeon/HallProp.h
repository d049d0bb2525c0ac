// CHallProp: a prop or light on a hall wall of a player dungeon, the level node it places and
// the five grid cells it stands along, so that digging or building on one of them removes it.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CLevelNode;

class CHallProp
{
public:
    // Cells the prop stands along, in a line through its own cell.
    static constexpr int32_t kCoveredCells = 5;

    CHallProp() = default; // made by a save being read
    CHallProp(CLevelNode* node, int8_t dungeon) : m_pNode(node), m_iDungeon(dungeon) {}

    CLevelNode* GetNode() const { return m_pNode; }
    int8_t GetDungeon() const { return m_iDungeon; }
    const Common::TArray<int32_t>& GetCells() const { return m_aCells; }
    void AddCell(int32_t cell) { m_aCells.Add(cell); }
    bool Covers(int32_t cell) const { return m_aCells.Find(cell) >= 0; }
    // Dungeon index, node type (2 without a node), a light's file, rotation and position, and
    // the covered cells; reading places a light's element again in the reading world's dungeon.
    void Serialize(ZorRenderer::Serializer s);

private:
    CLevelNode* m_pNode = nullptr; // owned by the dungeon's level node
    int8_t m_iDungeon = 0;
    Common::TArray<int32_t> m_aCells; // y x grid width + x
};
} // namespace Gnar
