// CLevelNodeDoor: a tile with a default state (type 25) whose model starts hidden.
#pragma once

#include <cstdint>

#include "Src/Level/LevelNodeTile.h"

namespace Gnar
{
class CLevelNodeDoor : public CLevelNodeTile
{
public:
    static constexpr int32_t kType = 25;
    static constexpr uint32_t kCopyState = 0xFFFFFFFFu;

    // The tile part and DefaultState (strtoul base 0; 0 when absent).
    CLevelNodeDoor(const TiXmlElement& element, int32_t type);
    // The tile part; a copy starts with every state bit set.
    CLevelNodeDoor(const CLevelNodeDoor& source, int32_t octree, int32_t type);

    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;
    // The tile's, then hidden.
    void Instantiate(int32_t octree) override;

    uint32_t GetDefaultState() const { return m_uDefaultState; }

private:
    uint32_t m_uDefaultState = 0;
};
} // namespace Gnar
