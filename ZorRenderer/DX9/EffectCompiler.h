// EffectCompiler: what turns effect files into a shader's effect: the holder of the shader
// whose compiled effect the loading thread reads and the process thread hands on, and the
// creation of effects from a source file (synchronous compiles) or from compiled bytes (on
// the render thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Gpu/GpuDevice.h"
#include "Platform/Gpu/GpuEffect.h"
#include "ZorRenderer/ShaderDefine.h"

namespace ZorRenderer
{
class Shader;

class EffectCompiler
{
public:
    explicit EffectCompiler(Shader* shader) : m_pShader(shader) {}
    Shader* GetShader() const { return m_pShader; }

    // The effect of a source file under the data folder with the defines (a null define
    // ends them). Compiler messages go to the log after "Error in shader : " and the path;
    // null, with "Effect can't be created...", when there is no effect.
    static Platform::Gpu::EffectPointer CreateEffectFromFile(Platform::Gpu::IGpuDevice& device,
                                                             const std::string& path,
                                                             const std::vector<ShaderDefine>& defines);
    // The effect of a compiled file's bytes; null ("D3DXCreateEffect failed ", the messages
    // after "Error in shader : " and "Effect can't be created...") when they hold none.
    static Platform::Gpu::EffectPointer CreateEffectFromMemory(Platform::Gpu::IGpuDevice& device,
                                                               const uint8_t* data, size_t size);

private:
    Shader* m_pShader;
};
} // namespace ZorRenderer
