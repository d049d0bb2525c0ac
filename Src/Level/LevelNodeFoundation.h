// CLevelNodeFoundation: a tile of the foundation kind (type 29); its class and type tell game
// code foundations from props.
#pragma once

#include "Src/Level/LevelNodeTile.h"

namespace Gnar
{
class CLevelNodeFoundation : public CLevelNodeTile
{
public:
    static constexpr int32_t kType = 29;

    CLevelNodeFoundation(const TiXmlElement& element, int32_t type) : CLevelNodeTile(element, type) {}
    CLevelNodeFoundation(const CLevelNodeFoundation& source, int32_t octree, int32_t type)
        : CLevelNodeTile(source, octree, type)
    {
    }
};
} // namespace Gnar
