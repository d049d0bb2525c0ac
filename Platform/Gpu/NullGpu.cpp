// The null graphics system: settings, trace, adapters, format checks and device creation.
#include "Platform/Gpu/NullGpu.h"

#include <cstdio>

#include "Platform/Gpu/NullGpuDevice.h"

namespace Platform::Gpu
{
namespace
{
// Holds what a test wants the null system to report and answers adapter, format, mode and device
// requests straight from it. The system and the devices it creates share one settings object, so a
// change made after creation still reaches them. A mutex guards the loss flags and the trace
// lines; the adapter fields are plain members read without it. Format checks, mode changes and
// device requests are traced before they are decided, so refused ones show up too.
const char* DeviceTypeName(DeviceType type)
{
    switch (type)
    {
    case DeviceType::Hardware:
        return "HAL";
    case DeviceType::Reference:
        return "REF";
    case DeviceType::NullReference:
        return "NULLREF";
    }
    return "?";
}
} // namespace

void NullGpuSettings::LoseDevice()
{
    std::lock_guard lock(m_mutex);
    // A new loss clears the resettable flag too, so the level reads Lost again even if an earlier
    // loss had already been made resettable.
    m_lost = true;
    m_resettable = false;
}

void NullGpuSettings::MakeResettable()
{
    std::lock_guard lock(m_mutex);
    m_resettable = true;
}

bool NullGpuSettings::IsLost() const
{
    std::lock_guard lock(m_mutex);
    return m_lost;
}

bool NullGpuSettings::IsResettable() const
{
    std::lock_guard lock(m_mutex);
    return m_resettable;
}

void NullGpuSettings::ClearLoss()
{
    std::lock_guard lock(m_mutex);
    m_lost = false;
    m_resettable = false;
}

void NullGpuSettings::EnableTrace(size_t bound)
{
    std::lock_guard lock(m_mutex);
    // A bound of 0 becomes 1, so Trace never pops from an empty deque. Shrinking drops the oldest
    // lines: 250 lines under a new bound of 100 lose the first 150.
    m_traceBound = bound > 0 ? bound : 1;
    while (m_trace.size() > m_traceBound)
        m_trace.pop_front();
    m_tracing.store(true, std::memory_order_relaxed);
}

void NullGpuSettings::DisableTrace()
{
    std::lock_guard lock(m_mutex);
    m_tracing.store(false, std::memory_order_relaxed);
    m_trace.clear();
}

size_t NullGpuSettings::GetTraceBound() const
{
    std::lock_guard lock(m_mutex);
    return m_traceBound;
}

void NullGpuSettings::Trace(const std::string& line)
{
    // The atomic flag is checked before the lock, so calls take no lock here while the trace is
    // off.
    if (!IsTracing())
        return;
    std::lock_guard lock(m_mutex);
    if (m_trace.size() >= m_traceBound)
        m_trace.pop_front();
    m_trace.push_back(line);
}

std::vector<std::string> NullGpuSettings::GetTrace() const
{
    std::lock_guard lock(m_mutex);
    return {m_trace.begin(), m_trace.end()};
}

void NullGpuSettings::ClearTrace()
{
    std::lock_guard lock(m_mutex);
    m_trace.clear();
}

bool NullGpuSettings::Traced(const std::string& prefix) const
{
    return CountTraced(prefix) > 0;
}

size_t NullGpuSettings::CountTraced(const std::string& prefix) const
{
    std::lock_guard lock(m_mutex);
    size_t count = 0;
    // Comparing from position 0 cannot throw, and a line shorter than the prefix does not match.
    // Numbers match by their leading digits: "ReleaseBuffer 1" also counts "ReleaseBuffer 12".
    for (const std::string& line : m_trace)
        if (line.compare(0, prefix.size(), prefix) == 0)
            ++count;
    return count;
}

NullGpuSystem::NullGpuSystem(std::shared_ptr<NullGpuSettings> settings) : m_settings(std::move(settings)) {}

uint32_t NullGpuSystem::GetAdapterCount() const
{
    return m_settings->adapterCount;
}

std::string NullGpuSystem::GetAdapterDescription(uint32_t) const
{
    return m_settings->adapterDescription;
}

std::vector<DisplayMode> NullGpuSystem::EnumAdapterModes(uint32_t, uint32_t format) const
{
    std::vector<DisplayMode> modes;
    for (const DisplayMode& mode : m_settings->modes)
        if (mode.format == format)
            modes.push_back(mode);
    return modes;
}

DisplayMode NullGpuSystem::GetAdapterDisplayMode(uint32_t) const
{
    return m_settings->desktop;
}

bool NullGpuSystem::HasHardwareTransformAndLight(uint32_t, DeviceType) const
{
    return m_settings->hardwareTransformAndLight;
}

bool NullGpuSystem::CheckDeviceFormat(uint32_t adapter, DeviceType, uint32_t displayFormat, FormatUsage usage,
                                      uint32_t format) const
{
    char line[96];
    // Three ten-digit numbers still fit: the longest line is 71 characters of the 95 available.
    std::snprintf(line, sizeof(line), "CheckDeviceFormat %u %u %s %u", adapter, displayFormat,
                  usage == FormatUsage::DepthStencilTexture ? "DEPTHSTENCIL TEXTURE" : "RENDERTARGET SURFACE",
                  format);
    m_settings->Trace(line);
    // Only D24S8 can pass as a depth texture, and only if the setting allows it; as a render
    // target, every format but FORMAT_NULL passes whatever the settings.
    if (usage == FormatUsage::DepthStencilTexture)
        return format == FORMAT_D24S8 && m_settings->acceptDepthStencilTexture;
    if (format == FORMAT_NULL)
        return m_settings->acceptNullTarget;
    return true;
}

bool NullGpuSystem::ChangeDisplayMode(uint32_t adapter, void*, const DisplayMode& mode, bool testOnly)
{
    char line[96];
    std::snprintf(line, sizeof(line), "ChangeDisplaySettings %u %ux%u %s", adapter, mode.width, mode.height,
                  testOnly ? "test" : "fullscreen");
    m_settings->Trace(line);
    if (testOnly)
        return m_settings->acceptModeTest;
    if (!m_settings->acceptModeSwitch)
        return false;
    // The format is left alone, so GetAdapterDisplayMode shows only the size and refresh rate of
    // the new mode. A test returns earlier and changes nothing.
    m_settings->desktop.width = mode.width;
    m_settings->desktop.height = mode.height;
    m_settings->desktop.refreshRate = mode.refreshRate;
    return true;
}

std::unique_ptr<IGpuDevice> NullGpuSystem::CreateDevice(uint32_t adapter, DeviceType type, void* window,
                                                        uint32_t flags, PresentParameters& parameters)
{
    char line[160];
    std::snprintf(line, sizeof(line), "CreateDevice %u %s 0x%X window=%s %ux%u", adapter,
                  DeviceTypeName(type), flags, window ? "yes" : "none", parameters.width, parameters.height);
    m_settings->Trace(line);
    if (m_settings->failDeviceCreation)
        return nullptr;
    return std::make_unique<NullGpuDevice>(m_settings, parameters);
}
} // namespace Platform::Gpu
