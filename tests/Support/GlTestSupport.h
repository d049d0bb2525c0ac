// What the OpenGL tests share: whether there is an X display to open a window on, and
// counting bytes to send through locks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace GlTest
{
inline bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

inline constexpr const char* kNoDisplay =
    "no X display to open the OpenGL window on (the test suite runs under xvfb-run)";

// count bytes first, first + 1, ... (wrapping).
inline std::vector<uint8_t> Counting(size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}
} // namespace GlTest
