// GuiVertex: one corner of an interface quad as the vertex stream holds it, 24 bytes: the
// position in the owner object's pixels, the ARGB colour, the texture coordinates and the glyph
// channel (0 for images).
#pragma once

#include <cstdint>
#include <cstring>

#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayout.h"

namespace ZorGui
{
struct GuiVertex
{
    static constexpr uint32_t kSize = 24;
    // "POSITION" two floats, "COLOR" the 32-bit colour, "TEXCOORD" three floats.
    static constexpr int32_t kPositionFormat = 115;
    static constexpr int32_t kColourFormat = 32;
    static constexpr int32_t kTexCoordFormat = ZorRenderer::FORMAT_FLOAT3;
    static constexpr int32_t kIndexFormat = ZorRenderer::FORMAT_L16;

    float x = 0.0f;
    float y = 0.0f;
    uint32_t colour = 0;
    float u = 0.0f;
    float v = 0.0f;
    float w = 0.0f;

    // The stream elements, in their order.
    static void GetElements(ZorRenderer::InputElementDesc (&elements)[3])
    {
        elements[0] = ZorRenderer::InputElementDesc::Make("POSITION", kPositionFormat);
        elements[1] = ZorRenderer::InputElementDesc::Make("COLOR", kColourFormat);
        elements[2] = ZorRenderer::InputElementDesc::Make("TEXCOORD", kTexCoordFormat);
    }
    // The 24 bytes at destination, field by field.
    void Write(unsigned char* destination) const
    {
        std::memcpy(destination + 0, &x, 4);
        std::memcpy(destination + 4, &y, 4);
        std::memcpy(destination + 8, &colour, 4);
        std::memcpy(destination + 12, &u, 4);
        std::memcpy(destination + 16, &v, 4);
        std::memcpy(destination + 20, &w, 4);
    }
};
} // namespace ZorGui
