// IGpuSystem: the graphics system the device comes from: adapters, their display modes and
// capabilities, format checks and device creation. CreateGpuSystem picks the backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Gpu/GpuDevice.h"

namespace Platform::Gpu
{
class IGpuSystem
{
public:
    virtual ~IGpuSystem() = default;

    virtual const char* GetBackendName() const = 0;
    virtual uint32_t GetAdapterCount() const = 0;
    virtual std::string GetAdapterDescription(uint32_t adapter) const = 0;
    // The modes of the adapter in the given format, in the system's order.
    virtual std::vector<DisplayMode> EnumAdapterModes(uint32_t adapter, uint32_t format) const = 0;
    virtual DisplayMode GetAdapterDisplayMode(uint32_t adapter) const = 0;
    virtual bool HasHardwareTransformAndLight(uint32_t adapter, DeviceType type) const = 0;
    virtual bool CheckDeviceFormat(uint32_t adapter, DeviceType type, uint32_t displayFormat,
                                   FormatUsage usage, uint32_t format) const = 0;
    // The display of the adapter in mode (scaled to the screen when the screen's own mode
    // differs), for the full-screen window: with testOnly only whether it could, else the
    // switch itself, the window taken full screen. False when the mode cannot be had.
    virtual bool ChangeDisplayMode(uint32_t adapter, void* window, const DisplayMode& mode,
                                   bool testOnly) = 0;
    // Null on failure. The parameters may be adjusted to what was made.
    virtual std::unique_ptr<IGpuDevice> CreateDevice(uint32_t adapter, DeviceType type, void* window,
                                                     uint32_t flags, PresentParameters& parameters) = 0;
};

// The null backend when asked or when there is no display (logged), else OpenGL; null
// when the OpenGL system cannot start.
std::unique_ptr<IGpuSystem> CreateGpuSystem(bool nullDevice);
} // namespace Platform::Gpu
