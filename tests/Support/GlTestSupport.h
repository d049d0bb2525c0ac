// What the OpenGL tests share: whether there is an X display to open a window on, the
// parameters of a small windowed device, and counting bytes to send through locks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "Platform/Gpu/GpuTypes.h"

namespace GlTest
{
inline bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

inline constexpr const char* kNoDisplay =
    "no X display to open the OpenGL window on (the test suite runs under xvfb-run)";

// A windowed 32-bit back buffer of the size with a 24/8 depth-stencil buffer.
inline Platform::Gpu::PresentParameters WindowedParameters(uint32_t width, uint32_t height)
{
    Platform::Gpu::PresentParameters parameters;
    parameters.width = width;
    parameters.height = height;
    parameters.backBufferFormat = Platform::Gpu::FORMAT_A8R8G8B8;
    parameters.windowed = true;
    parameters.autoDepthStencil = true;
    parameters.autoDepthStencilFormat = Platform::Gpu::FORMAT_D24S8;
    return parameters;
}

// count bytes first, first + 1, ... (wrapping).
inline std::vector<uint8_t> Counting(size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}
} // namespace GlTest
