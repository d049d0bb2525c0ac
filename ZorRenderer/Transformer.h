// Transformer: writes its world and projection matrices ("WORLD", "PROJECTION", one 64-byte
// matrix each) into the blocks whose layouts have them.
#pragma once

#include <vector>

#include "ZorRenderer/PropertyModifier.h"

namespace ZorRenderer
{
class Transformer : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::Transformer")

    void SetWorld(const float (&matrix)[16]);
    void SetProjection(const float (&matrix)[16]);
    const float* GetWorld() const { return m_world; }
    const float* GetProjection() const { return m_projection; }

    // "PROJECTION" then "WORLD", item 0, each only when the layout has it; an item size other
    // than 64 shows "Size of element is not valid !" and no more than the item is written.
    // True when one was written.
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    // Its constants come from the shader's layout: none of its own.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}

private:
    static bool WriteMatrix(const PropertyBufferBlock& block, const char* name, const float* matrix);

    float m_world[16] = {};
    float m_projection[16] = {};
};
} // namespace ZorRenderer
