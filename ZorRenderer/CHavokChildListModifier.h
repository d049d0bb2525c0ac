// CHavokChildListModifier: links that follow bones of the link it is drawn with, as a property
// modifier (its class id is that of its bare name). This build gives it its class id, its
// aligned creator and its visit; its children and their update come with the skeletons.
#pragma once

#include <vector>

#include "Common/Serialization/ClassFactory.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class CHavokChildListModifier : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("CHavokChildListModifier")

    // One modifier (count -1) or count of them, in 16-byte aligned storage.
    static BaseObject* Create(int32_t count) { return CreateObjects<CHavokChildListModifier>(count); }

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitModifier(*this); }
    // No constants of its own yet.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
};
} // namespace ZorRenderer
