// The log lines that tell of the device refusing what the game asked of it: resource flags it
// cannot make a resource of, an effect that does not compile, a texture or surface not made, a
// model that could not be loaded. A picture test fails on any of them, not only on a picture
// that differs.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Support/LogCapture.h"

namespace TestSupport
{
inline bool IsDeviceRefusal(const std::string& line)
{
    static const char* const kFragments[] = {
        "Unvalid",
        "Error in shader",
        "Effect can't be created",
        "D3DXCreateEffect failed",
        "m_pD3DDevice->Create",
        "Should have at least one element for texture",
        "Texture format need to be created with",
        "has no device format",
        "could not be loaded",
    };
    for (const char* fragment : kFragments)
        if (line.find(fragment) != std::string::npos)
            return true;
    // The OpenGL device's own refusals of textures, targets and surfaces.
    return line.find("OpenGL ") != std::string::npos &&
           (line.find(" refused") != std::string::npos || line.find(" not made") != std::string::npos);
}

// Every refusal among the lines, one per line, empty when there is none.
inline std::string DeviceRefusals(const std::vector<std::string>& lines)
{
    std::string refusals;
    for (const std::string& line : lines)
        if (IsDeviceRefusal(line))
            refusals += line.back() == '\n' ? line : line + "\n";
    return refusals;
}

inline std::string DeviceRefusals(const Common::CLogCapture& log)
{
    return DeviceRefusals(log.Lines());
}

// The refusals of a log file's text.
inline std::string DeviceRefusalsIn(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return DeviceRefusals(lines);
}
} // namespace TestSupport
