// ParticleSystem: a particle system, as a property modifier. This build gives it its class id, its default
// construction for the class registry and its visit; its particles, instance data and emission come with the
// particle systems.
#pragma once

#include <vector>

#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"
#include "ZorRenderer/UnbuiltPayload.h"

namespace ZorRenderer
{
class ParticleSystem : public PropertyModifier
{
public:
    static constexpr const char* kClassName = "ZorRenderer::ParticleSystem";
    VORLUND_OBJECT_CLASS_ID(kClassName)

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitParticleSystem(*this); }
    // No constants of its own yet.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
    // Its payload is not read yet: a file holding one is refused.
    void Serialize(Serializer serializer) override { RefuseUnbuiltPayload(serializer, kClassName); }
};
} // namespace ZorRenderer
