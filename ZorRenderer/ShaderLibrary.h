// ShaderLibrary: a bucket's shaders, one per name and defines, found by shader id under the
// library's lock; it checks that an entry found really carries the name asked for. It tells
// every effect (its shaders' and the ones registered with it) of device loss and reset, and
// releases them all with the bucket.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Mutex.h"
#include "Common/Utils/Map.h"
#include "Platform/Gpu/GpuEffect.h"

namespace ZorRenderer
{
class Renderer;
class Shader;

class ShaderLibrary
{
public:
    ShaderLibrary() = default;
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;
    ~ShaderLibrary();

    // The shader of name and defines, made (named with the flag) on first request. A found
    // shader whose name does not start with name logs "GenerateUIntIdFromString failed"; a
    // made one whose own id differs from the one computed logs "Incoherent shader id
    // computation !".
    Shader* GetShader(const char* name, const char* defines, uint8_t definesFlag);
    int GetShaderCount() const;
    // The shader ids in the order the shaders were made.
    std::vector<uint32_t> GetIds() const;

    // An effect besides the shaders' own that the library tells and releases.
    void RegisterEffect(Platform::Gpu::EffectPointer effect);
    size_t GetEffectCount() const;
    // The effect of every shader, in the order they were made, then every registered effect.
    void OnLostDevice();
    void OnResetDevice();
    // Render thread: every shader releases its device objects and goes; every registered
    // effect is released ("Refcount problem !" when someone else still holds it).
    void ReleaseAll(Renderer& renderer);

private:
    mutable Common::CMutex m_lock;
    std::vector<uint32_t> m_ids;
    Common::TMap<uint32_t, Shader*> m_shaders;
    std::vector<std::unique_ptr<Shader>> m_owned;
    std::vector<Platform::Gpu::EffectPointer> m_effects;
};
} // namespace ZorRenderer
