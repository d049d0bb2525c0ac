// The OpenGL 3.3 backend on SDL2 (Mesa under Xvfb works): the system reads the display's
// modes through SDL; its device draws into an SDL window made by CreateGpuWindow.
#pragma once

#include "Platform/Gpu/GpuSystem.h"

namespace Platform::Gpu
{
class GlGpuSystem : public IGpuSystem
{
public:
    // Starts SDL's video; IsReady tells whether it did.
    GlGpuSystem();
    ~GlGpuSystem() override;
    bool IsReady() const { return m_ready; }

    const char* GetBackendName() const override { return "opengl"; }
    uint32_t GetAdapterCount() const override;
    std::string GetAdapterDescription(uint32_t adapter) const override;
    std::vector<DisplayMode> EnumAdapterModes(uint32_t adapter, uint32_t format) const override;
    DisplayMode GetAdapterDisplayMode(uint32_t adapter) const override;
    bool HasHardwareTransformAndLight(uint32_t adapter, DeviceType type) const override;
    bool CheckDeviceFormat(uint32_t adapter, DeviceType type, uint32_t displayFormat, FormatUsage usage,
                           uint32_t format) const override;
    // SDL's closest mode of the display must have the size; the switch sets it as the
    // window's full-screen mode and takes the window full screen.
    bool ChangeDisplayMode(uint32_t adapter, void* window, const DisplayMode& mode, bool testOnly) override;
    // Needs a window; a null-reference device is made by the null backend instead.
    std::unique_ptr<IGpuDevice> CreateDevice(uint32_t adapter, DeviceType type, void* window, uint32_t flags,
                                             PresentParameters& parameters) override;

private:
    bool m_ready = false;
};
} // namespace Platform::Gpu
