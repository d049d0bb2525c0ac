// Shader: one effect as the renderer draws with it: its four technique kinds with their pass
// records, the constant and instance layouts taken from the effect's parameters, the instance
// buffer of instanced draws, and the cache of parameter handles per property layout.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Gpu/GpuEffect.h"

namespace ZorRenderer
{
class BufferReference;
class InputLayout;
class Renderer;

// What a pass asks before it draws: a colour target by key, and clears.
struct ShaderPassRecord
{
    uint64_t targetKey = 0;
    bool hasTarget = false;
    bool clearColour = false;
    bool clearDepth = false;
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float depth = 1.0f;
};

struct ShaderTechniqueRecord
{
    static constexpr uint32_t kMaxPasses = 10;
    bool restorePass = false;
    Platform::Gpu::EffectHandle handle = 0;
    uint32_t passCount = 0;
    ShaderPassRecord passes[kMaxPasses];
};

class Shader
{
public:
    enum TechniqueKind : uint32_t
    {
        TECHNIQUE_DEFAULT = 0,
        TECHNIQUE_INSTANCED = 1,
        TECHNIQUE_SKINNED = 2,
        TECHNIQUE_INSTANCEDSKIN = 3,
        TECHNIQUE_COUNT = 4,
    };

    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    ~Shader();

    // "Default", "Instanced", "Skinned", "InstancedSkin"; any other kind "Default".
    static const char* GetVariantName(uint32_t kind);
    static const char* GetRestorePassName() { return "Restore"; }
    static const char* GetInstanceDataName() { return "InstanceData"; }

    // The full name (the name, or the name, ";" and the defines) and the id from it.
    void SetName(const char* fullName);
    const std::string& GetFullName() const { return m_fullName; }
    uint32_t GetId() const { return m_id; }

    // Takes the effect: builds the layouts and reads the techniques and annotations. A shader
    // that has an effect keeps it and ignores the call.
    void SetEffect(std::unique_ptr<Platform::Gpu::IGpuEffect> effect);
    Platform::Gpu::IGpuEffect* GetEffect() const { return m_pEffect.get(); }
    bool IsCompiled() const { return m_pEffect != nullptr; }
    // The 32-bit value of the compiled effect that enters property keys; 0 until compiled.
    uint32_t GetEffectValue() const { return m_pEffect ? m_pEffect->GetId() : 0; }

    // False (reported) without an effect or without a technique of that kind.
    bool SelectTechnique(uint32_t kind);
    uint32_t GetCurrentTechnique() const { return m_technique; }
    const ShaderTechniqueRecord& GetTechniqueRecord(uint32_t kind) const { return m_techniques[kind & 3]; }
    // The handle of the parameter with that semantic (else that name) when the technique kind
    // uses it, else 0; cached per property layout key and running parameter index.
    Platform::Gpu::EffectHandle GetParameterHandle(uint64_t cacheKey, uint32_t index, const char* semantic,
                                                   uint32_t kind);
    // Forgets the handles cached for a property layout key.
    void InvalidateParameterHandles(uint64_t cacheKey);
    bool CommitChanges();

    bool AllowsInstancing() const { return m_allowInstancing != 0; }
    bool IgnoresStepShader() const { return m_ignoreStepShader; }
    uint32_t GetRenderStepId() const { return m_renderStepId; }
    // True when this shader ignores step shaders or declares the step shader's id.
    bool AcceptsStepShader(const Shader& stepShader) const;

    InputLayout* GetConstantLayout() const { return m_pConstantLayout; }
    InputLayout* GetInstanceLayout() const { return m_pInstanceLayout; }
    // The key parameter blocks are recorded for: the constant layout's id.
    uint32_t GetLayoutKey() const;
    BufferReference* GetInstanceBuffer() const { return m_pInstanceBuffer; }
    void SetInstanceBuffer(BufferReference* buffer) { m_pInstanceBuffer = buffer; }
    uint32_t GetInstancesUsed() const { return m_instancesUsed; }
    void ResetInstanceCounter() { m_instancesUsed = 0; }
    void AddInstances(uint32_t count) { m_instancesUsed += count; }
    // Releases the instance buffer through the renderer and the effect.
    void ReleaseDeviceObjects(Renderer& renderer);

private:
    struct CachedHandle
    {
        Platform::Gpu::EffectHandle handle = 0;
        uint32_t state = 0;
        uint32_t nameCrc = 0;
    };
    void BuildLayouts();
    void ReadAnnotations();
    void ReadPassScript(const std::string& script, ShaderPassRecord& pass) const;
    Platform::Gpu::EffectHandle FindParameter(const std::string& name) const;
    // The layout key text: the name, or "<name>_<crc of the defines>".
    std::string GetVariantKey() const;

    uint32_t m_id = 0;
    uint32_t m_allowInstancing = 1;
    std::unique_ptr<Platform::Gpu::IGpuEffect> m_pEffect;
    InputLayout* m_pConstantLayout = nullptr;
    InputLayout* m_pInstanceLayout = nullptr;
    BufferReference* m_pInstanceBuffer = nullptr;
    uint32_t m_instancesUsed = 0;
    ShaderTechniqueRecord m_techniques[TECHNIQUE_COUNT];
    uint32_t m_technique = 0;
    uint32_t m_renderStepId = 0;
    bool m_ignoreStepShader = false;
    std::string m_fullName;
    std::map<uint64_t, std::vector<CachedHandle>> m_handles;
};
} // namespace ZorRenderer
