// SetBoneNamesOverridedVisitor: gives a hierarchy override names for its bones (a list of
// another length than its bones changes nothing).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Common/Crc32.h"
#include "ZorRenderer/Hierarchy.h"

namespace ZorRenderer
{
class SetBoneNamesOverridedVisitor : public PropertyVisitor
{
public:
    VORLUND_CLASS_ID("ZorRenderer::SetBoneNamesOverridedVisitor")

    explicit SetBoneNamesOverridedVisitor(std::vector<std::string> names) : m_names(std::move(names)) {}

    bool VisitHierarchy(Hierarchy& hierarchy) override
    {
        hierarchy.SetOverrideBoneNames(m_names);
        return true;
    }

private:
    std::vector<std::string> m_names;
};
} // namespace ZorRenderer
