// Hierarchy: a skeleton hierarchy of bones, as a property modifier. This build gives it its class id, its
// default construction for the class registry and its visit; its bones, renderability and skinning constants
// come with the skeletons.
#pragma once

#include <vector>

#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class Hierarchy : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::Hierarchy")

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitHierarchy(*this); }
    // No constants of its own yet.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
};
} // namespace ZorRenderer
