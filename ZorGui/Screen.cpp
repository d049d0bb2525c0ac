// Screen: its size and projection.
#include "ZorGui/Screen.h"

namespace ZorGui
{
// Holds the screen size and the projection from pixels to clip space, with y flipped; the
// constructor sets the fixed terms and SetSize the scales.
Screen::Screen()
{
    m_afProjection[0][3] = -1.0f;
    m_afProjection[1][3] = 1.0f;
    m_afProjection[2][2] = 1.0f;
    m_afProjection[3][3] = 1.0f;
}

void Screen::SetSize(uint16_t width, uint16_t height)
{
    m_afSize[0] = float(width);
    m_afSize[1] = float(height);
    m_kRect = Rect(0.0f, 0.0f, m_afSize[0], m_afSize[1]);
    m_afInverseSize[0] = 1.0f / m_afSize[0];
    m_afInverseSize[1] = 1.0f / m_afSize[1];
    // At width 1920, x = 960 gives 960 * 2 / 1920 - 1 = 0, the centre. Both sizes are divisors, so
    // they must not be zero.
    m_afProjection[0][0] = 2.0f / m_afSize[0];
    m_afProjection[1][1] = -2.0f / m_afSize[1];
}
} // namespace ZorGui
