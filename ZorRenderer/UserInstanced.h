// UserInstanced: per-instance data a user fills, as a property modifier. This build gives it its class id,
// its default construction for the class registry and its visit; its instance rows come with the instancing
// of the scene.
#pragma once

#include <vector>

#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"
#include "ZorRenderer/UnbuiltPayload.h"

namespace ZorRenderer
{
class UserInstanced : public PropertyModifier
{
public:
    static constexpr const char* kClassName = "ZorRenderer::UserInstanced";
    VORLUND_OBJECT_CLASS_ID(kClassName)

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitUserInstanced(*this); }
    // No constants of its own yet.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
    // Its payload is not read yet: a file holding one is refused.
    void Serialize(Serializer serializer) override { RefuseUnbuiltPayload(serializer, kClassName); }
};
} // namespace ZorRenderer
