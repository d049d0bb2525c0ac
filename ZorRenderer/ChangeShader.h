// ChangeShader: switches the shader of the draw geometry it is applied to, once per pending
// shader its owner sets, remembering the shader the geometry had before the first switch.
#pragma once

#include <vector>

#include "ZorRenderer/PropertyModifier.h"

namespace ZorRenderer
{
class Shader;

class ChangeShader : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::ChangeShader")

    void SetPendingShader(Shader* shader) { m_pPending = shader; }
    Shader* GetPendingShader() const { return m_pPending; }
    Shader* GetFirstShader() const { return m_pFirst; }
    Shader* GetAppliedShader() const { return m_pApplied; }

    // With a pending shader and a draw item: the item's draw geometry takes it (its shader
    // before the first switch is kept); the pending shader is then cleared. Always true.
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    void DeclareConstants(std::vector<InputElementDesc>&) override {}

private:
    Shader* m_pFirst = nullptr;
    Shader* m_pPending = nullptr;
    Shader* m_pApplied = nullptr;
};
} // namespace ZorRenderer
