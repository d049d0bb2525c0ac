// NullGpuEffect: the null backend's effect: the shared effect whose calls go to the null
// system's trace.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Gpu/GpuEffectBase.h"

namespace Platform::Gpu
{
class NullGpuSettings;

class NullGpuEffect : public GpuEffectBase
{
public:
    NullGpuEffect(std::shared_ptr<NullGpuSettings> settings, EffectDesc desc, uint32_t id)
        : GpuEffectBase(std::move(desc), id), m_settings(std::move(settings))
    {
    }

protected:
    bool IsTracing() const override;
    void WriteTrace(const std::string& line) const override;

private:
    std::shared_ptr<NullGpuSettings> m_settings;
};
} // namespace Platform::Gpu
