// ResetBoneIndexVisitor: has a hierarchy look every bone up again by name at its next skin update.
#pragma once

#include "Common/Crc32.h"
#include "ZorRenderer/Hierarchy.h"

namespace ZorRenderer
{
class ResetBoneIndexVisitor : public PropertyVisitor
{
public:
    VORLUND_CLASS_ID("ZorRenderer::ResetBoneIndexVisitor")

    bool VisitHierarchy(Hierarchy& hierarchy) override
    {
        hierarchy.ResetBoneIndices();
        return true;
    }
};
} // namespace ZorRenderer
