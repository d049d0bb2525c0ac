// SColourARGB: a colour of the interface's texts and labels as its alpha, red, green and blue
// bytes, whose word is 0xAARRGGBB.
#pragma once

#include <cstdint>

namespace Gnar
{
struct SColourARGB
{
    uint8_t m_uAlpha = 255;
    uint8_t m_uRed = 255;
    uint8_t m_uGreen = 255;
    uint8_t m_uBlue = 255;

    constexpr uint32_t GetWord() const
    {
        return uint32_t(m_uAlpha) << 24 | uint32_t(m_uRed) << 16 | uint32_t(m_uGreen) << 8 |
               uint32_t(m_uBlue);
    }
    constexpr bool operator==(const SColourARGB&) const = default;
};

// The colour of the labels of in-game events (levels, achievements).
inline constexpr SColourARGB kEventColour{255, 218, 129, 24};
} // namespace Gnar
