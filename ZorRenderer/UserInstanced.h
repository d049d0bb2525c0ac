// UserInstanced: per-instance data a user fills, as a property modifier. This build gives it its class id,
// its default construction for the class registry and its visit; its instance rows come with the instancing
// of the scene.
#pragma once

#include <vector>

#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class UserInstanced : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::UserInstanced")

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitUserInstanced(*this); }
    // No constants of its own yet.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
};
} // namespace ZorRenderer
