// The null backend's effect: the shared effect, traced.
#include "Platform/Gpu/NullGpuEffect.h"

#include "Platform/Gpu/NullGpu.h"

namespace Platform::Gpu
{
bool NullGpuEffect::IsTracing() const
{
    return m_settings->IsTracing();
}

void NullGpuEffect::WriteTrace(const std::string& line) const
{
    m_settings->Trace(line);
}
} // namespace Platform::Gpu
