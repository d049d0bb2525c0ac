// What a window of boxes drawn by the game renderer is expected to show: each box of a sample
// model's source, placed as its link stands, projected by the main camera to its outline
// in screen pixels; the boxes in their flat colours inside their outlines, the clear colour
// elsewhere, pixels near an outline or where outlines overlap not compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Src/Gfx/Camera.h"
#include "Support/TempFolder.h"
#include "tools/zef/LinkSource.h"

namespace GfxTest
{
// The scene step clears to black; the gamma pass at the default gamma leaves colours as they are.
constexpr uint32_t kClearColour = 0x000000u;
// Pixels this close to a box's outline are not compared.
constexpr float kOutlineMargin = 1.5f;
constexpr int kColourTolerance = 3;

// Where a prop's link stands: its foot, its rotation and its scale.
struct SPlacement
{
    Common::Vector3 foot;
    Common::Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    float scale = 1.0f;
};

// A box as its model's source gives it: its node's place over the foot, half extents, colour.
struct SBox
{
    std::array<float, 3> centre{};
    std::array<float, 3> half{};
    uint32_t colour = 0;
    SPlacement placement;
};

// The drawn box of a sample model's source ("models/traps/spikes.mdl" reads
// "data/models/traps/spikes.zeflink"); none for a model without a drawn box (an effect, whose
// particles are not drawn as boxes).
inline std::optional<SBox> ReadModelBox(const std::string& modelFile, const SPlacement& placement)
{
    const std::string stem = modelFile.substr(0, modelFile.rfind('.'));
    const std::string path = std::string(VORLUND_SOURCE_DIR "/data/") + stem + ".zeflink";
    ZefTool::LinkSource source;
    std::string error;
    EXPECT_TRUE(ZefTool::ParseLinkSource(TestSupport::ReadFile(path), source, error))
        << path << ": " << error;
    if (std::none_of(source.nodes.begin(), source.nodes.end(),
                     [](const ZefTool::SourceNode& node) { return node.IsDrawn(); }))
        return std::nullopt;
    SBox box;
    box.placement = placement;
    if (source.nodes.size() != 1 || !source.nodes[0].IsDrawn())
    {
        ADD_FAILURE() << modelFile << " is not one drawn node";
        return box;
    }
    const ZefTool::SourceNode& node = source.nodes[0];
    box.centre = node.position;
    box.half = node.box;
    for (int c = 0; c < 3; ++c)
        box.colour |= uint32_t(std::lround(node.colour[size_t(c)] * 255.0f)) << (16 - 8 * c);
    return box;
}

// The one drawn box of the sample prop model ("crate" for "models/props/crate.mdl").
inline SBox ReadPropBox(const std::string& model, const SPlacement& placement)
{
    const std::optional<SBox> box = ReadModelBox("models/props/" + model + ".mdl", placement);
    EXPECT_TRUE(box.has_value()) << model << " draws nothing";
    return box.value_or(SBox{});
}

struct SPoint
{
    float x, y;
};

// The convex outline of points, counter-clockwise in screen pixels (y down: clockwise on the page).
inline std::vector<SPoint> Hull(std::vector<SPoint> points)
{
    std::sort(points.begin(), points.end(),
              [](SPoint a, SPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto cross = [](SPoint o, SPoint a, SPoint b)
    { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<SPoint> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, low = k + 1; i-- > 0;)
    {
        while (k >= low && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// The distance of the point inside the outline to its nearest edge; negative outside.
inline float Inside(const std::vector<SPoint>& hull, SPoint p)
{
    float nearest = 1e9f;
    for (size_t i = 0; i < hull.size(); ++i)
    {
        const SPoint a = hull[i];
        const SPoint b = hull[(i + 1) % hull.size()];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        const float side = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
        nearest = std::min(nearest, side);
    }
    return nearest;
}

struct SOutline
{
    std::vector<SPoint> hull;
    uint32_t colour;
    // Pixels inside are not compared (what shows there is not known).
    bool ignored = false;
};

// The outline of the box's eight corners, placed as its link stands, projected by the camera.
inline SOutline Project(Gnar::Gfx::CCamera& camera, const SBox& box)
{
    std::vector<SPoint> corners;
    for (int i = 0; i < 8; ++i)
    {
        const Common::Vector3 local{box.centre[0] + (i & 1 ? box.half[0] : -box.half[0]),
                                    box.centre[1] + (i & 2 ? box.half[1] : -box.half[1]),
                                    box.centre[2] + (i & 4 ? box.half[2] : -box.half[2])};
        const SPlacement& at = box.placement;
        const Common::Vector3 turned = at.rotation.RotateVector(local.Scale(at.scale));
        const Common::Vector3 corner{at.foot.x + turned.x, at.foot.y + turned.y, at.foot.z + turned.z};
        SPoint point{};
        camera.ProjectToScreen(Common::FixedVector3::FromVector3(corner), point.x, point.y);
        corners.push_back(point);
    }
    return {Hull(corners), box.colour};
}

// Whether every corner of the outline falls inside the width × height picture (a point the
// camera does not see projects to the picture's corner).
inline bool IsWhollyInView(const SOutline& outline, int width, int height)
{
    return outline.hull.size() >= 3 &&
           std::all_of(outline.hull.begin(), outline.hull.end(),
                       [&](SPoint p)
                       { return p.x > 0.0f && p.y > 0.0f && p.x < float(width) && p.y < float(height); });
}

// The first pixel of the width × height picture off its expected colour; empty when all match.
// Counts the box pixels compared.
inline std::string Mismatch(const std::vector<SOutline>& outlines, const std::vector<uint32_t>& pixels,
                            int width, int height, size_t& boxPixels)
{
    boxPixels = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const SPoint centre{float(x) + 0.5f, float(y) + 0.5f};
            uint32_t expected = kClearColour;
            bool near = false;
            int covering = 0;
            bool ignored = false;
            for (const SOutline& outline : outlines)
            {
                const float inside = Inside(outline.hull, centre);
                if (outline.ignored)
                {
                    ignored = ignored || inside > -kOutlineMargin;
                    continue;
                }
                near = near || std::fabs(inside) < kOutlineMargin;
                if (inside >= kOutlineMargin)
                {
                    expected = outline.colour;
                    ++covering;
                }
            }
            // Near an outline, or where boxes overlap on the screen, nothing is compared.
            if (near || covering > 1 || ignored)
                continue;
            boxPixels += expected != kClearColour;
            const uint32_t shown = pixels[size_t(y) * size_t(width) + size_t(x)];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((shown >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) >
                    kColourTolerance)
                {
                    char text[96];
                    std::snprintf(text, sizeof(text), "pixel %d, %d shows 0x%06X, expected 0x%06X", x, y,
                                  shown, expected);
                    return text;
                }
        }
    return {};
}
} // namespace GfxTest
