// GeometryHost: a render thread on the null device with one bucket, where the tool makes the
// draw geometry of a drawn node (a box in a flat colour, shaded by a named effect) so that the
// game's link writer can store it: buffer contents are written from the device side.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZorRenderer/DX9/DX9Renderer.h"

namespace ZorRenderer
{
class Bucket;
class DrawGeometry;
class Material;
class PropertyModifier;
class RenderThread;
class SharedCameraMod;
} // namespace ZorRenderer

namespace ZefTool
{
class GeometryHost
{
public:
    // The box's vertex and index counts: its eight corners, two triangles a face.
    static constexpr uint32_t kBoxVertices = 8;
    static constexpr uint32_t kBoxTriangles = 12;

    GeometryHost();
    ~GeometryHost();
    GeometryHost(const GeometryHost&) = delete;
    GeometryHost& operator=(const GeometryHost&) = delete;

    // False when the render thread did not start.
    bool IsRunning() const { return m_pBucket != nullptr; }
    // A box of the half extents around the node's origin, its "PROPCOLOR" constant the colour,
    // drawn by the effect with the drawing camera's constants; its streams are filled on the device before it
    // is returned. Null without a running host.
    ZorRenderer::DrawGeometry* MakeBox(const std::array<float, 3>& halfExtents,
                                       const std::array<float, 4>& colour, const std::string& effect);
    // A draw geometry that carries the particle layout of the payload (its quad and effect
    // come with the layout's drawing); null without a running host or for a payload that
    // does not read.
    ZorRenderer::DrawGeometry* MakeParticles(const std::vector<uint8_t>& payload);

private:
    // Waits until the render thread ran everything queued before.
    bool Flush();

    ZorRenderer::Renderer m_renderer;
    std::unique_ptr<ZorRenderer::RenderThread> m_pThread;
    ZorRenderer::Bucket* m_pBucket = nullptr;
    // Materials and particle layouts, one count each, let go with the host; the camera modifier
    // serves every box.
    std::vector<ZorRenderer::PropertyModifier*> m_modifiers;
    ZorRenderer::SharedCameraMod* m_pCamera;
};
} // namespace ZefTool
