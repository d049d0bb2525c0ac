// TransformerVisitor: gives a transformer new world and projection matrices on the render
// thread.
#pragma once

#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class TransformerVisitor : public PropertyVisitor
{
public:
    TransformerVisitor(const float (&world)[16], const float (&projection)[16]);

    // A transformer takes both matrices; any other modifier is left alone.
    bool VisitModifier(PropertyModifier& modifier) override;

private:
    float m_world[16];
    float m_projection[16];
};
} // namespace ZorRenderer
