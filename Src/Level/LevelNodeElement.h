// CLevelNodeElement: a group loaded from an element file (type 31): traps and hall props. Its
// registration and placement in a dungeon belong to the prefab code.
#pragma once

#include "Src/Level/LevelNodeGroup.h"

namespace Gnar
{
class CLevelNodeElement : public CLevelNodeGroup
{
public:
    static constexpr int32_t kType = 31;

    // The node part, Animated (only "true" is true) and FileName.
    CLevelNodeElement(const TiXmlElement& element, int32_t type);
    CLevelNodeElement(const char* fileName, int32_t type) : CLevelNodeGroup(fileName, type) {}
    CLevelNodeElement(const CLevelNodeElement& source, int32_t octree, int32_t type)
        : CLevelNodeGroup(source, octree, type), m_bAnimated(source.m_bAnimated)
    {
    }

    bool IsAnimated() const { return m_bAnimated; }

private:
    bool m_bAnimated = false;
};
} // namespace Gnar
