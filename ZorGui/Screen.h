// Screen: the interface's pixel space: the frame time every updater reads, the size with its
// rectangle and inverse, and the projection of pixels (y downwards) to clip space, row-major
// with the translation in the fourth column. It holds the pool of quad buffers the batches
// draw through, destroyed with it.
#pragma once

#include <cstdint>

#include "ZorGui/Rect.h"
#include "ZorGui/Render/QuadBufferPool.h"

namespace ZorGui
{
class Screen
{
public:
    Screen();

    // Size, rectangle, inverse size and the projection terms 2/width and -2/height.
    void SetSize(uint16_t width, uint16_t height);
    void SetFrameTime(float milliseconds) { m_fFrameTime = milliseconds; }

    float GetFrameTime() const { return m_fFrameTime; }
    float GetWidth() const { return m_afSize[0]; }
    float GetHeight() const { return m_afSize[1]; }
    const Rect& GetRect() const { return m_kRect; }
    float GetInverseWidth() const { return m_afInverseSize[0]; }
    float GetInverseHeight() const { return m_afInverseSize[1]; }
    const float (&GetProjection() const)[4][4] { return m_afProjection; }
    QuadBufferPool& GetQuadBufferPool() { return m_kQuadBuffers; }

private:
    float m_fFrameTime = 0.0f;
    float m_afSize[2] = {0.0f, 0.0f};
    Rect m_kRect;
    float m_afInverseSize[2] = {0.0f, 0.0f};
    float m_afProjection[4][4] = {};
    QuadBufferPool m_kQuadBuffers;
};
} // namespace ZorGui
