// GpuEffectBase: what both backends' effects share, so they report the same metadata.
// Parameter values are real memory that the setters write and GetValue reads; parameter
// blocks are lists of recorded writes replayed on apply; begin / pass / commit / end are
// checked in order. A backend adds its device work through the pass and commit hooks.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/Gpu/GpuEffect.h"

namespace Platform::Gpu
{
class GpuEffectBase : public IGpuEffect
{
public:
    GpuEffectBase(EffectDesc desc, uint32_t id);

    uint32_t AddRef() override { return m_references.fetch_add(1) + 1; }
    uint32_t Release() override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    bool IsLost() const { return m_lost; }

    uint32_t GetId() const override { return m_id; }
    uint32_t GetParameterCount() const override { return uint32_t(m_desc.parameters.size()); }
    EffectHandle GetParameter(uint32_t index) const override;
    EffectHandle GetParameterByName(const char* name) const override;
    EffectHandle GetParameterBySemantic(const char* semantic) const override;
    const EffectParameterDesc* GetParameterDesc(EffectHandle parameter) const override;
    uint32_t GetTechniqueCount() const override { return uint32_t(m_desc.techniques.size()); }
    EffectHandle GetTechnique(uint32_t index) const override;
    EffectHandle GetTechniqueByName(const char* name) const override;
    const EffectTechniqueDesc* GetTechniqueDesc(EffectHandle technique) const override;
    bool IsParameterUsed(EffectHandle parameter, EffectHandle technique) const override;
    bool SetTechnique(EffectHandle technique) override;
    EffectHandle GetCurrentTechnique() const override { return m_technique; }
    bool SetValue(EffectHandle parameter, const void* data, uint32_t bytes) override;
    bool SetFloatArray(EffectHandle parameter, const float* values, uint32_t count) override;
    bool SetMatrixTranspose(EffectHandle parameter, const float* matrix) override;
    bool SetMatrixTransposePointerArray(EffectHandle parameter, const float* const* matrices,
                                        uint32_t count) override;
    bool SetTexture(EffectHandle parameter, uint32_t texture) override;
    bool GetValue(EffectHandle parameter, void* data, uint32_t bytes) const override;
    bool Begin(uint32_t& passes, uint32_t flags) override;
    bool BeginPass(uint32_t pass) override;
    bool CommitChanges() override;
    bool EndPass() override;
    bool End() override;
    bool BeginParameterBlock() override;
    ParameterBlockHandle EndParameterBlock() override;
    bool ApplyParameterBlock(ParameterBlockHandle block) override;
    bool DeleteParameterBlock(ParameterBlockHandle block) override;

    // For tests: the texture bound to a parameter, the live blocks and the writes of one.
    uint32_t GetBoundTexture(EffectHandle parameter) const;
    size_t GetBlockCount() const { return m_blocks.size(); }
    size_t GetBlockWriteCount(ParameterBlockHandle block) const;
    bool IsInPass() const { return m_pass >= 0; }

    const EffectDesc& GetDesc() const { return m_desc; }

    // Public for effects held whole (tests); effects of a device go by Release.
    ~GpuEffectBase() override = default;

protected:
    // Device work of the backend: a pass's states and values at BeginPass, changed values at
    // CommitChanges, the end of a pass; true by default.
    virtual bool OnBeginPass(const EffectPassDesc&, uint32_t /*pass*/) { return true; }
    virtual bool OnCommitChanges() { return true; }
    virtual void OnEndPass() {}
    virtual void OnLost() {}
    virtual void OnReset() {}
    // A trace line of the call (the null backend writes them to its trace).
    virtual bool IsTracing() const { return false; }
    virtual void WriteTrace(const std::string&) const {}
    void Trace(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // The bytes of parameter index (0-based) and the texture bound to it.
    const std::vector<uint8_t>& GetValueBytes(uint32_t index) const { return m_values[index].bytes; }
    uint32_t GetValueTexture(uint32_t index) const { return m_values[index].texture; }
    // True once a value changed since the last ClearChanged.
    bool HasChanged(uint32_t index) const { return m_values[index].changed; }
    void ClearChanged();

private:
    struct Write
    {
        EffectHandle parameter = 0;
        std::vector<uint8_t> bytes;
        bool texture = false;
        uint32_t textureHandle = 0;
    };
    struct Value
    {
        std::vector<uint8_t> bytes;
        uint32_t texture = 0;
        bool changed = true;
    };
    const char* NameOf(EffectHandle parameter) const;
    // Stores a write and records it in the open block.
    bool Store(EffectHandle parameter, const void* data, uint32_t bytes, const char* call);

    std::atomic<uint32_t> m_references{1};
    bool m_lost = false;
    EffectDesc m_desc;
    uint32_t m_id;
    std::vector<Value> m_values;
    EffectHandle m_technique = 0;
    bool m_begun = false;
    int32_t m_pass = -1;
    bool m_recording = false;
    std::vector<Write> m_recorded;
    std::map<ParameterBlockHandle, std::vector<Write>> m_blocks;
    ParameterBlockHandle m_nextBlock = 1;
};
} // namespace Platform::Gpu
