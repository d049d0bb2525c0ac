// Camera: the scene's camera, as a property modifier. This build gives it its class id, its default
// construction for the class registry and its visit; its constants, frustum and shadow cascades come with the
// cameras of the scene.
#pragma once

#include <vector>

#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class Camera : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::Camera")

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitCamera(*this); }
    // No constants of its own yet.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
};
} // namespace ZorRenderer
