// Shader: one effect as the renderer draws with it, named by its name and defines: its four
// technique kinds with their pass records, the constant and instance layouts taken from the
// effect's parameters, the render steps it takes part in and the shaders that replace it in
// some, the instance buffer and per-frame batches of instanced draws, and the cache of
// parameter handles per property layout.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"
#include "Platform/Gpu/GpuEffect.h"
#include "ZorRenderer/ShaderDefine.h"

namespace ZorRenderer
{
class Bucket;
class BufferReference;
class InputLayout;
class Renderer;
struct RenderDrawItem;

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

    // Rebuilds the full name (the name, or the name, ";" and the defines), the id and the
    // defines (with the global ones when definesFlag is 0); a null name reports "Null shader
    // name" and changes nothing.
    void SetName(const char* name, const char* defines, uint8_t definesFlag);
    const std::string& GetFullName() const { return m_fullName; }
    // The name alone (the full name up to its first ";").
    std::string GetName() const { return m_fullName.substr(0, m_fullName.find(';')); }
    uint32_t GetId() const { return m_id; }
    uint8_t GetDefinesFlag() const { return m_definesFlag; }
    // The defines handed to the compiler, ended by a null define; empty for none.
    const std::vector<ShaderDefine>& GetDefines() const { return m_defines; }

    // The CRC-32 (register from 0, inverted) of the full name of name and defines.
    static uint32_t GenerateShaderId(const char* name, const char* defines);
    // Cuts fullName at its first ";" and returns the text after it (an empty text when none).
    static char* SplitShaderName(char* fullName);
    // The defines of a full name: the global ones in key order (with includeGlobals), then
    // its own NAME=VALUE items, then a null define; empty when there are none, when the full
    // name holds not as many ";" as "=", or when its defines text is longer than 511
    // characters (refused whole, logged).
    static std::vector<ShaderDefine> ParseDefines(const char* fullName, bool includeGlobals);
    static constexpr size_t kMaxDefinesLength = 511;
    // Where effect sources are found: folder + name + extension.
    static const std::string& GetSourceFolder();
    static const std::string& GetSourceExtension();

    // The bucket whose shader library made the shader.
    void SetBucket(Bucket* bucket) { m_pBucket = bucket; }
    Bucket* GetBucket() const { return m_pBucket; }

    // Render steps: bit (step & 31) of the mask; the shader that replaces this one in a step,
    // else this one.
    bool HasStep(uint32_t step) const { return (m_stepMask >> (step & 31)) & 1; }
    void SetStepMask(uint32_t mask) { m_stepMask = mask; }
    uint32_t GetStepMask() const { return m_stepMask; }
    void SetStepShader(uint32_t step, Shader* shader) { m_stepShaders.Set(step, shader); }
    Shader* GetShaderForStep(uint32_t step);
    int32_t GetSortBias() const { return m_sortBias; }
    void SetSortBias(int32_t bias) { m_sortBias = bias; }
    uint32_t GetSortMode() const { return m_sortMode; }
    void SetSortMode(uint32_t mode) { m_sortMode = mode; }

    // The index of key's batch in the batch map, made empty when absent; the draw items of
    // one property key collected in a frame.
    int GetOrCreateBatch(uint64_t key);
    // Empties key's batch, keeping its storage.
    void ResetBatch(uint64_t key);
    Common::TArray<const RenderDrawItem*>& GetBatch(int index) { return m_batches[index].value; }
    int GetBatchCount() const { return m_batches.Count(); }

    // True when the effect is there; false while a compilation is pending; otherwise starts
    // one: a synchronous one answers true whether or not it gave an effect, one through the
    // loading, process and render threads false until the effect arrived.
    bool EnsureCompiled(Renderer& renderer, bool synchronous);
    // Synchronous: the effect of "3d/shaders/<name>.fx" under the data folder, false (logged)
    // without one. Otherwise the compiled file of the name and defines is loaded for the
    // bucket's render thread, with the loading thread's pending loads counting it.
    bool Compile(Renderer& renderer, bool synchronous);
    bool IsCompilePending() const { return m_compilePending.load(); }
    // Takes the effect: builds the layouts and reads the techniques and annotations (render
    // steps from the renderer's table when given), then clears the pending flag. A shader
    // that has an effect ignores the call (the effect given is released).
    void SetEffect(Platform::Gpu::EffectPointer effect, const Renderer* renderer = nullptr);
    // The bits of the render steps named in text ('|' between the names) in the renderer's
    // table; 0 without a renderer.
    static uint32_t ParseRenderStepMask(const Renderer* renderer, const char* text);
    // The render steps the shader does not draw in.
    uint32_t GetDiscardMask() const { return m_discardMask; }
    const Common::TMap<uint32_t, Shader*>& GetStepShaders() const { return m_stepShaders; }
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
    // The constant layout (and the instance layout, when a parameter has "InstanceData")
    // from the effect's used parameters; once per shader ("InputLayout already exist"), and
    // only with an effect ("No Effect !").
    void BuildLayouts();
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
    void ReadAnnotations(const Renderer* renderer);
    void ReadEffectValues(const Renderer* renderer);
    void ReadStepShaders(const std::string& text);
    void ReadTechniques();
    void ReadPassScript(const std::string& script, ShaderPassRecord& pass) const;
    Platform::Gpu::EffectHandle FindParameter(const std::string& name) const;
    // The layout key text: the name, or "<name>_<crc of the defines>".
    std::string GetVariantKey() const;

    uint32_t m_id = 0;
    uint32_t m_allowInstancing = 1;
    Common::TMap<uint64_t, Common::TArray<const RenderDrawItem*>> m_batches;
    Platform::Gpu::EffectPointer m_pEffect;
    InputLayout* m_pConstantLayout = nullptr;
    InputLayout* m_pInstanceLayout = nullptr;
    BufferReference* m_pInstanceBuffer = nullptr;
    uint32_t m_instancesUsed = 0;
    ShaderTechniqueRecord m_techniques[TECHNIQUE_COUNT];
    uint32_t m_technique = 0;
    uint32_t m_renderStepId = 0;
    bool m_ignoreStepShader = false;
    uint32_t m_stepMask = 0;
    uint32_t m_discardMask = 0;
    std::atomic<bool> m_compilePending{false};
    Common::TMap<uint32_t, Shader*> m_stepShaders;
    int32_t m_sortBias = 0;
    uint32_t m_sortMode = 0;
    Bucket* m_pBucket = nullptr;
    std::string m_fullName;
    uint8_t m_definesFlag = 0;
    std::vector<ShaderDefine> m_defines;
    std::map<uint64_t, std::vector<CachedHandle>> m_handles;
};
} // namespace ZorRenderer
