// CLevelNodeEmpty: a named anchor without content (type 2); other nodes hang under it.
#pragma once

#include "Src/Level/LevelNode.h"

namespace Gnar
{
class CLevelNodeEmpty : public CLevelNode
{
public:
    static constexpr int32_t kType = 2;

    CLevelNodeEmpty(const TiXmlElement& element, int32_t type) : CLevelNode(element, type) {}
    CLevelNodeEmpty(const char* name, int32_t type) : CLevelNode(name, type) {}
    CLevelNodeEmpty(const CLevelNodeEmpty& source, int32_t, int32_t type) : CLevelNode(source, type) {}
};
} // namespace Gnar
