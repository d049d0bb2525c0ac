// CCSMContext: the cascaded sun-shadow stage. Here: whether it was set up, whether a sun is
// shown (its enabled flag, which the frame sets per displayed dungeon) and the sun direction.
#pragma once

#include "Common/Math/Vector3.h"
#include "Src/Gfx/RenderContext.h"

namespace Gnar::Gfx
{
class CCSMContext : public CRenderContext
{
public:
    CCSMContext() = default;

    void Setup() { m_bSetUp = 1; }
    bool IsSetUp() const { return m_bSetUp != 0; }
    bool Resize(ZorRenderer::RenderThread&, uint32_t, uint32_t) override { return true; }
    void Render(CRenderer&, ZorRenderer::LOctreeRoot* const*) override {}
    void SetSunDirection(float x, float y, float z) { m_sunDirection = {x, y, z}; }
    const Common::Vector3& GetSunDirection() const { return m_sunDirection; }

private:
    uint8_t m_bSetUp = 0;
    Common::Vector3 m_sunDirection{-1.0f, -1.0f, -1.0f};
};
} // namespace Gnar::Gfx
