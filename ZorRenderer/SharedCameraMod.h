// SharedCameraMod: feeds every draw the constants of the renderer's current camera ("CAMPOS",
// "VIEW", "PROJECTION", "CSMINDEX" and the world constants of the node drawn), so that one
// modifier on the shared materials serves whichever camera draws.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorRenderer/PropertyModifier.h"

namespace ZorRenderer
{
class alignas(16) SharedCameraMod : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::SharedCameraMod")

    // The camera's view list, then the object list.
    void DeclareConstants(std::vector<InputElementDesc>& elements) override;
    // Registers the camera's commands on the block's layout; false (the commands write).
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    // The camera and the node change from draw to draw: a new version every frame.
    int32_t GetVersion(int32_t frame) const override { return frame; }

    // The command routine: the constant of the context's camera; without one "VIEW" and
    // "PROJECTION" report "Camera is null. Check whether Renderer::m_pCamera is correctly
    // set." and nothing is written.
    void Write(unsigned char* destination, uint32_t size, PropertyApplyContext& context, uint32_t constant);
};
} // namespace ZorRenderer
