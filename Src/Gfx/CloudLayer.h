// CCloudLayer: a textured quad drawn with a cloud shader, as the game keeps it without a
// device: its shader, the cloud texture request, the four material constants and its link.
// CreateCloudLayer builds one; MoveCloudLayer moves it.
#pragma once

#include <cstdint>
#include <string>

#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"
#include "ZorRenderer/Link.h"

namespace Gnar::Gfx
{
struct CCloudLayer
{
    static constexpr float kWorldMapScale = 0.01f;

    std::string m_shader;
    // The "Clouds.clouds" texture, a blank and the general configuration's cloud option.
    std::string m_texture;
    Common::Vector4 m_colourMask;
    Common::Vector4 m_parameters;
    Common::Vector3 m_colour;
    float m_fWorldMapScale = kWorldMapScale;
    int32_t m_iOctree = -1;
    ZorRenderer::Link m_link;
};

// Fills the layer: shader, material constants, texture, and its link shown in the octree at
// the position (fixed point) with the uniform scale; returns it.
CCloudLayer& CreateCloudLayer(const char* shader, const Common::Vector3& position, CCloudLayer& layer,
                              const Common::Vector4& colourMask, const Common::Vector4& parameters,
                              const Common::Vector3& colour, float scale, int32_t octree);
// Moves only the layer's link.
void MoveCloudLayer(const Common::Vector3& position, CCloudLayer& layer);
} // namespace Gnar::Gfx
