// Property: what shades one draw: an ordered list of modifiers that feed the shader, the
// system-memory buffers they are written into (constant, dynamic, instance), the shader, the
// property key that tells the device layer when its recorded parameters must be redone, and
// the device map in which the device layer keeps them.
#pragma once

#include <cstdint>
#include <vector>

namespace ZorRenderer
{
class BufferReference;
class InputLayout;
class InputLayoutMap;
class PropertyModifier;
class Renderer;
class Shader;
struct PropertyApplyContext;

// What CheckChanges finds.
struct PropertyChanges
{
    uint64_t key = 0;
    bool keyChanged = false;
    bool anyChanged = false;
    bool appliedChanged = false;
};

class Property
{
public:
    // State flags.
    static constexpr uint32_t kAllReady = 0x1;
    static constexpr uint32_t kRenderableMask = 0x6;
    static constexpr uint32_t kRenderable = 0x2;
    static constexpr uint32_t kRenderableUnknown = 0x4;
    static constexpr uint32_t kInstancedMask = 0x18;
    static constexpr uint32_t kInstanced = 0x8;
    static constexpr uint32_t kInstancedUnknown = 0x10;
    static constexpr uint32_t kTextureSetChanged = 0x20;

    // One modifier of the list and what the property remembers of it.
    struct PropMod
    {
        uint32_t sortKey = 0;
        int32_t appliedVersion = -1;
        uint32_t hasTextures = 2;
        uint32_t shaderInput = 2;
        uint32_t dynamic = 2;
        PropertyModifier* modifier = nullptr;
    };

    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    ~Property() = default;

    // Takes a reference (none on an orphan); the key and cached kinds must be redone.
    void AddModifier(PropertyModifier* modifier);
    void RemoveModifier(PropertyModifier* modifier);
    uint32_t GetModifierCount() const { return uint32_t(m_modifiers.size()); }
    PropertyModifier* GetModifier(uint32_t index) const;
    // The n-th modifier of a class id (0 the first); null when there is none.
    PropertyModifier* FindModifier(uint32_t classId, uint32_t nth = 0) const;

    void SetShader(Shader* shader) { m_pShader = shader; }
    Shader* GetShader() const { return m_pShader; }
    void SetUnique() { m_unique = 1; }
    bool IsUnique() const { return m_unique != 0; }
    void SetStep(uint32_t step) { m_stepMask |= 1u << (step & 31); }
    void ClearStep(uint32_t step) { m_stepMask &= ~(1u << (step & 31)); }
    bool HasStep(uint32_t step) const { return (m_stepMask >> (step & 31)) & 1; }

    // The instance buffer's capacity in rows; a count above it is reported ("Invalid
    // quantity number"), 0 returned and the quantity held to the capacity.
    uint32_t SetQuantity(uint32_t quantity);
    uint32_t GetQuantity() const { return m_quantity; }

    BufferReference* GetConstantBuffer() const { return m_pBuffers[0]; }
    BufferReference* GetDynamicBuffer() const { return m_pBuffers[1]; }
    BufferReference* GetInstanceBuffer() const { return m_pBuffers[2]; }
    BufferReference* GetBuffer(int index) const
    {
        return index >= 0 && index < 3 ? m_pBuffers[index] : nullptr;
    }
    // The constant buffer's layout, or null.
    InputLayout* GetConstantLayout() const;
    InputLayoutMap* GetDeviceMap() const { return m_pDeviceMap; }

    // Lays the modifiers' declarations out into the three buffers and creates them (with the
    // device map when there is none yet); an instanced property then draws nothing until its
    // owner sets a quantity.
    void Init();
    // Releases the buffers through the renderer, the parameter blocks and the device map, and
    // drops the references on the modifiers.
    void Release(Renderer& renderer);

    uint64_t ComputeKey(uint32_t base);
    PropertyChanges CheckChanges(int32_t frame, uint32_t base);
    void SetLastKey(uint32_t low, uint32_t high)
    {
        m_keyLow = low;
        m_keyHigh = high;
    }
    uint64_t GetLastKey() const { return uint64_t(m_keyHigh) << 32 | m_keyLow; }
    void StoreVersions(int32_t frame);
    void ResetVersions();
    // Writes the modifiers into the context's mapped blocks, in list order; a class id other
    // than 0 keeps only the modifiers of that class. Always true.
    bool Apply(PropertyApplyContext& context, bool excludeInstanced, bool onlyChanged, uint32_t classId);

    bool IsReady();
    bool IsRenderable();
    bool IsInstanced();
    bool HasTextureSetChanged() const { return (m_flags & kTextureSetChanged) != 0; }
    void ClearTextureSetChanged() { m_flags &= ~kTextureSetChanged; }

private:
    void Invalidate();
    PropMod MakeEntry(PropertyModifier* modifier) const;
    // Step (a)-(d) for one modifier and one buffer; false when it supplied nothing.
    bool ApplyModifier(PropertyApplyContext& context, int index, int buffer);

    uint32_t m_stepMask = 0xFFFFFFFFu;
    BufferReference* m_pBuffers[3] = {};
    InputLayoutMap* m_pDeviceMap = nullptr;
    uint32_t m_quantity = 1;
    uint32_t m_keyLow = 0xFFFFFFFFu;
    uint32_t m_keyHigh = 0xFFFFFFFFu;
    Shader* m_pShader = nullptr;
    uint32_t m_packKey = 0;
    uint8_t m_unique = 0;
    uint32_t m_flags = kRenderableUnknown | kInstancedUnknown | kTextureSetChanged;
    std::vector<PropMod> m_modifiers;
};
} // namespace ZorRenderer
