// ParticleSystem: a particle system, as a property modifier. This build gives it its class id, its default
// construction for the class registry and its visit; its particles, instance data and emission come with the
// particle systems.
#pragma once

#include <vector>

#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class ParticleSystem : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::ParticleSystem")

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitParticleSystem(*this); }
    // No constants of its own yet.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
};
} // namespace ZorRenderer
