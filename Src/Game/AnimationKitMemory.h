// CAnimationKitMemory: the memory system of the skeletal animation kit. The kit's allocations
// are plain heap allocations here, so the system keeps no pool: it only starts and stops with
// the application object and reports 0 bytes in use.
#pragma once

#include <cstddef>

namespace Gnar
{
class CAnimationKitMemory
{
public:
    using ErrorReport = void (*)(const char* text);

    // Starts the memory and base systems with the error-report callback.
    void Start(ErrorReport report)
    {
        m_pReport = report;
        m_bStarted = true;
    }
    void Stop()
    {
        m_bStarted = false;
        m_pReport = nullptr;
    }
    bool IsStarted() const { return m_bStarted; }
    ErrorReport GetErrorReport() const { return m_pReport; }
    size_t GetBytesInUse() const { return 0; }

private:
    ErrorReport m_pReport = nullptr;
    bool m_bStarted = false;
};
} // namespace Gnar
