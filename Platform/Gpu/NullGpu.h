// The null backend: no window and no GPU. Surfaces are real memory (a clear writes pixels a
// read-back returns), a test that turns the trace on reads every call from it, and tests decide
// which formats are accepted, when queries signal and when the device is lost.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Gpu/GpuSystem.h"

namespace Platform::Gpu
{
// What the null system reports and how its devices behave; shared by the system, its
// devices and the test that set them up.
class NullGpuSettings
{
public:
    std::string adapterDescription = "Null adapter";
    uint32_t adapterCount = 1;
    std::vector<DisplayMode> modes{{1280, 720, 60, FORMAT_X8R8G8B8}, {1920, 1080, 60, FORMAT_X8R8G8B8}};
    DisplayMode desktop{1920, 1080, 60, FORMAT_X8R8G8B8};
    bool hardwareTransformAndLight = true;
    bool acceptDepthStencilTexture = true;
    bool acceptNullTarget = true;
    bool failDeviceCreation = false;
    // Display-mode changes: whether the test and the switch succeed. A switch makes the mode
    // the adapter's current one.
    bool acceptModeTest = true;
    bool acceptModeSwitch = true;
    // Queries signal at once unless held; held queries stay busy until released.
    bool holdQueries = false;

    // Device loss: Present reports it while lost; the level reads Lost until resettable, then
    // NotReset until a Reset succeeds.
    void LoseDevice();
    void MakeResettable();
    bool IsLost() const;
    bool IsResettable() const;
    void ClearLoss();

    // The call trace is off unless a test turns it on: a game that runs headless for hours
    // keeps nothing. While on, it holds the latest `bound` lines and drops older ones.
    static constexpr size_t kDefaultTraceBound = 65536;
    void EnableTrace(size_t bound = kDefaultTraceBound);
    // Stops recording and empties the trace.
    void DisableTrace();
    bool IsTracing() const { return m_tracing.load(std::memory_order_relaxed); }
    size_t GetTraceBound() const;

    // Every call of the system and its devices, in order, while the trace is on.
    void Trace(const std::string& line);
    std::vector<std::string> GetTrace() const;
    void ClearTrace();
    // True when some line starts with the prefix.
    bool Traced(const std::string& prefix) const;
    size_t CountTraced(const std::string& prefix) const;

private:
    mutable std::mutex m_mutex;
    std::atomic<bool> m_tracing{false};
    size_t m_traceBound = kDefaultTraceBound;
    std::deque<std::string> m_trace;
    bool m_lost = false;
    bool m_resettable = false;
};

class NullGpuSystem : public IGpuSystem
{
public:
    explicit NullGpuSystem(std::shared_ptr<NullGpuSettings> settings = std::make_shared<NullGpuSettings>());

    const char* GetBackendName() const override { return "null"; }
    uint32_t GetAdapterCount() const override;
    std::string GetAdapterDescription(uint32_t adapter) const override;
    std::vector<DisplayMode> EnumAdapterModes(uint32_t adapter, uint32_t format) const override;
    DisplayMode GetAdapterDisplayMode(uint32_t adapter) const override;
    bool HasHardwareTransformAndLight(uint32_t adapter, DeviceType type) const override;
    bool CheckDeviceFormat(uint32_t adapter, DeviceType type, uint32_t displayFormat, FormatUsage usage,
                           uint32_t format) const override;
    bool ChangeDisplayMode(uint32_t adapter, void* window, const DisplayMode& mode, bool testOnly) override;
    std::unique_ptr<IGpuDevice> CreateDevice(uint32_t adapter, DeviceType type, void* window, uint32_t flags,
                                             PresentParameters& parameters) override;

    NullGpuSettings& GetSettings() { return *m_settings; }
    const std::shared_ptr<NullGpuSettings>& GetSharedSettings() const { return m_settings; }

private:
    std::shared_ptr<NullGpuSettings> m_settings;
};
} // namespace Platform::Gpu
