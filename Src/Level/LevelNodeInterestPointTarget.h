// CLevelNodeInterestPointTarget: a target point of an element or room (type 36), with no data
// beyond the common part.
#pragma once

#include "Src/Level/LevelNode.h"

namespace Gnar
{
class CLevelNodeInterestPointTarget : public CLevelNode
{
public:
    static constexpr int32_t kType = 36;

    CLevelNodeInterestPointTarget(const TiXmlElement& element, int32_t type) : CLevelNode(element, type) {}
    CLevelNodeInterestPointTarget(const CLevelNodeInterestPointTarget& source, int32_t, int32_t type)
        : CLevelNode(source, type)
    {
    }
};
} // namespace Gnar
