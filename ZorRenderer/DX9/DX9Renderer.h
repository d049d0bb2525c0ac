// ZorRenderer::Renderer: the owner of the device that every render-thread work receives.
// So far it holds what the render thread reads of it: the frame delta, the state reset,
// the release and the count of device resets.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
// What the renderer is started with; so far the thread affinities the render thread applies.
struct RendererInitDesc
{
    uint64_t renderThreadAffinity = 0;
    uint64_t processThreadAffinity = 0;
    uint64_t loadingThreadAffinity = 0;
    // The three masks apply only when this is set.
    uint8_t useAffinity = 0;
};

class Renderer
{
public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer() = default;

    // Seconds since the previous frame, as given by the last begin of frame.
    float GetFrameDelta() const { return m_frameDelta; }
    void SetFrameDelta(float seconds) { m_frameDelta = seconds; }

    // Unbinds the geometry streams and, or, the textures bound to the device.
    void ResetStates(bool geometry, bool textures);
    // Releases the device objects and the window; the renderer is then unusable.
    void Release();
    bool IsReleased() const { return m_released; }

    uint32_t GetDeviceResetCount() const { return m_deviceResetCount; }
    // How often each kind of binding was reset (geometry, textures).
    uint32_t GetGeometryResetCount() const { return m_geometryResets; }
    uint32_t GetTextureResetCount() const { return m_textureResets; }

private:
    float m_frameDelta = 0.0f;
    uint32_t m_deviceResetCount = 0;
    uint32_t m_geometryResets = 0;
    uint32_t m_textureResets = 0;
    bool m_released = false;
};
} // namespace ZorRenderer
