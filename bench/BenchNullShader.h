// A renderer on the null device whose shaders are compiled, for benchmarks of what draws only
// ready shaders: one technique "Default" of one pass.
#pragma once

#include <memory>
#include <string>

#include "Platform/Gpu/NullGpu.h"
#include "Platform/Gpu/NullGpuDevice.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/Shader.h"

namespace Bench
{
class NullShaderMaker
{
public:
    NullShaderMaker()
    {
        auto settings = std::make_shared<Platform::Gpu::NullGpuSettings>();
        m_renderer.SetGpuSystem(std::make_unique<Platform::Gpu::NullGpuSystem>(settings));
        ZorRenderer::RendererInitDesc desc;
        desc.width = 64;
        desc.height = 64;
        m_renderer.Init(desc);
    }
    // Names the shader and gives it a compiled effect.
    void Compile(ZorRenderer::Shader& shader, const char* name)
    {
        shader.SetName(name, "", 1);
        Platform::Gpu::EffectDesc desc;
        Platform::Gpu::EffectTechniqueDesc technique;
        technique.name = "Default";
        technique.passes.emplace_back();
        technique.passes.back().name = "P0";
        desc.techniques.push_back(technique);
        auto* device = static_cast<Platform::Gpu::NullGpuDevice*>(m_renderer.GetDevice());
        if (device)
            shader.SetEffect(device->CreateEffect(desc, nullptr));
    }
    ~NullShaderMaker() { m_renderer.Release(); }

private:
    ZorRenderer::Renderer m_renderer;
};
} // namespace Bench
