// CTrailModifier: the recent path of a bone handed to a trail's shader, as a property modifier.
// This build gives it its class id, its aligned creator for the class registry and its visit;
// its history, bone and texture come with the trails of the scene.
#pragma once

#include <vector>

#include "Common/Serialization/ClassFactory.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class CTrailModifier : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::CTrailModifier")

    // One modifier (count -1) or count of them, in 16-byte aligned storage.
    static BaseObject* Create(int32_t count) { return CreateObjects<CTrailModifier>(count); }

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitTrailModifier(*this); }
    // No constants of its own yet.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
};
} // namespace ZorRenderer
