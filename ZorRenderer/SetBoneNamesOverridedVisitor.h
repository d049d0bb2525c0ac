// SetBoneNamesOverridedVisitor: gives a hierarchy override names for its bones (a list of
// another length than its bones changes nothing), or one name for every bone.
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
    // Every bone of a hierarchy takes the one name.
    static SetBoneNamesOverridedVisitor ForEveryBone(std::string name)
    {
        SetBoneNamesOverridedVisitor visitor{std::vector<std::string>()};
        visitor.m_everyBone = std::move(name);
        return visitor;
    }

    bool VisitHierarchy(Hierarchy& hierarchy) override
    {
        if (m_everyBone.empty())
            hierarchy.SetOverrideBoneNames(m_names);
        else
            hierarchy.SetOverrideBoneNames(
                std::vector<std::string>(size_t(hierarchy.GetBoneCount()), m_everyBone));
        return true;
    }

private:
    std::vector<std::string> m_names;
    std::string m_everyBone;
};
} // namespace ZorRenderer
