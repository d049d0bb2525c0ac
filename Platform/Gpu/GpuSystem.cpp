// The choice of the graphics backend.
#include "Platform/Gpu/GpuSystem.h"

#include "Common/Logger.h"
#include "Platform/Gpu/GlGpu.h"
#include "Platform/Gpu/NullGpu.h"
#include "Platform/Window/DisplayModes.h"

namespace Platform::Gpu
{
// Picks the graphics backend: the null device on request or without a display, otherwise OpenGL.
std::unique_ptr<IGpuSystem> CreateGpuSystem(bool nullDevice)
{
    if (nullDevice)
        return std::make_unique<NullGpuSystem>();
    if (!HasDisplay())
    {
        LogFormat("No display: the renderer runs on the null device\n");
        return std::make_unique<NullGpuSystem>();
    }
    auto system = std::make_unique<GlGpuSystem>();
    // A failed OpenGL start yields null rather than the null device, so the caller must check the
    // result.
    if (!system->IsReady())
        return nullptr;
    return system;
}
} // namespace Platform::Gpu
