// SharedCameraMod: the current camera's constants.
#include "ZorRenderer/SharedCameraMod.h"

#include "Common/Assert.h"
#include "ZorRenderer/Camera.h"

namespace ZorRenderer
{
// Passes the work of a property modifier on to Camera's static functions, so that the camera is
// chosen when a constant is written. DeclareConstants lists the constants, Apply registers
// commands for them on the block's layout, and Write then fills one constant from the camera in
// the context.
void SharedCameraMod::DeclareConstants(std::vector<InputElementDesc>& elements)
{
    Camera::DeclareViewConstants(elements);
    Camera::DeclareObjectConstants(elements);
}

bool SharedCameraMod::Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*)
{
    if (!block || !block->layout)
        return false;
    Camera::RegisterCommands(*this, block->layout);
    // False on both paths: nothing has been written yet, as the values come later through Write.
    return false;
}

void SharedCameraMod::Write(unsigned char* destination, uint32_t size, PropertyApplyContext& context,
                            uint32_t constant)
{
    // The class id must match before the static_cast below, since context.camera may be null or of
    // another class.
    const bool isCamera = context.camera && context.camera->GetClassId() == Camera::StaticClassId();
    if (!isCamera)
    {
        // Tied to a single constant, so a missing camera is not reported again for each of the
        // others.
        if (constant == Camera::CONSTANT_VIEW_PROJECTION)
            ENGINE_ASSERT(false, "Camera is null. Check whether Renderer::m_pCamera is correctly set.");
        return;
    }
    Camera::WriteConstant(*static_cast<const Camera*>(context.camera), constant, destination, size, context);
}
} // namespace ZorRenderer
