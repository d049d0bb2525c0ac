// Property: what shades one draw: an ordered list of modifiers that feed the shader, the
// system-memory buffers they are written into (constant, dynamic, instance), the shader, the
// property key that tells the device layer when its recorded parameters must be redone, the
// device map in which the device layer keeps them, and the material pack applied after a read.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Serialization/Serializer.h"
#include "Common/Utils/Array.h"
#include "ZorRenderer/InputLayout.h"

namespace ZorRenderer
{
class BufferReference;
class InputLayout;
class InputLayoutMap;
class PropertyModifier;
class PropertyVisitor;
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
    // Entries held in the property itself; the in-place count kOnHeap marks that they all
    // moved to the heap array, whose own count then holds.
    static constexpr int32_t kInPlace = 10;
    static constexpr int32_t kOnHeap = 11;
    // Material pack keys: none, and the pack of the shader's id (else of its name).
    static constexpr uint32_t kNoPack = 0xFFFFFFFFu;
    static constexpr uint32_t kShaderPack = 0;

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
    // Drops the references on the modifiers that Release did not.
    ~Property();

    // Takes a reference (none on an orphan); the key and cached kinds must be redone.
    void AddModifier(PropertyModifier* modifier);
    void RemoveModifier(PropertyModifier* modifier);
    uint32_t GetModifierCount() const { return EntryCount(); }
    PropertyModifier* GetModifier(uint32_t index) const;
    // The n-th modifier of a class id (0 the first); null when there is none.
    PropertyModifier* FindModifier(uint32_t classId, uint32_t nth = 0) const;
    // 0-10 entries in place, or kOnHeap.
    int32_t GetInPlaceCount() const { return m_inPlaceCount; }

    void SetShader(Shader* shader) { m_pShader = shader; }
    Shader* GetShader() const { return m_pShader; }
    void SetUnique() { m_unique = 1; }
    bool IsUnique() const { return m_unique != 0; }
    void SetStep(uint32_t step) { m_stepMask |= 1u << (step & 31); }
    void ClearStep(uint32_t step) { m_stepMask &= ~(1u << (step & 31)); }
    bool HasStep(uint32_t step) const { return (m_stepMask >> (step & 31)) & 1; }
    uint32_t GetStepMask() const { return m_stepMask; }
    void SetMaterialPackKey(uint32_t key) { m_packKey = key; }
    uint32_t GetMaterialPackKey() const { return m_packKey; }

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
    // Takes a new device map (a bucket's property gets one when taken from the pool).
    void SetDeviceMap(InputLayoutMap* map) { m_pDeviceMap = map; }
    // Each of the three buffers (constant, dynamic, instance): an existing one gains a count; a
    // missing one with descriptions is made (flags 0x1004, the shared layout of the
    // descriptions, one row, the instance buffer multiplier rows) and counted.
    void CreateBuffers(const std::vector<InputElementDesc>& constants,
                       const std::vector<InputElementDesc>& dynamics,
                       const std::vector<InputElementDesc>& instance, uint32_t multiplier);

    // Lays the modifiers' declarations out into the three buffers and creates them (with the
    // device map when there is none yet); an instanced property then draws nothing until its
    // owner sets a quantity.
    void Init();
    // Releases the buffers through the renderer, the parameter blocks and the device map, and
    // drops the references on the modifiers.
    void Release(Renderer& renderer);
    // Releases only the three buffers through the renderer.
    void ReleaseBuffers(Renderer& renderer);

    // The other's mask, buffers, modifiers, key, shader, pack, quantity and cached states,
    // holding a count of each buffer and a reference on each non-orphan modifier ("Unvalid
    // buffer reference" for a buffer that holds no constants). The device map stays this
    // property's own (one is made when it has none).
    void CopyFrom(const Property& other);
    // The same; with dropBuffers the buffers are left null ("InputLayoutMap should have been
    // created by a RenderThread->CreateProperty call" without a device map).
    void CopyFrom(const Property& other, bool dropBuffers);

    // True when the quantity is non-zero or a particle-system layout modifier is active for
    // value.
    bool IsActiveFor(uint32_t value) const;
    // The visitor's property visit, then each modifier's Accept in order; the AND of the
    // modifiers' answers.
    bool Accept(PropertyVisitor& visitor);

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
    // Clears the all-ready bit, so that readiness is asked again.
    void ClearReady() { m_flags &= ~kAllReady; }

    // Mask, unique flag, the three buffers (null for a unique property), the ten in-place
    // modifiers, the heap array, the in-place count, the shader's full name and defines flag,
    // then the pack key. Reading refuses an in-place count outside 0-11, a heap count the
    // stream cannot hold, a heap beside in-place entries and buffers that hold no constants;
    // null entries are dropped. After a read the modifiers are referenced, the shader comes
    // from the reading bucket and the pack is applied; a skip-mode write deletes the device
    // parameter blocks on the render thread first.
    void Serialize(Serializer serializer);

private:
    PropMod* Entries() { return m_inPlaceCount == kOnHeap ? m_heap.Data() : m_inPlace; }
    const PropMod* Entries() const { return m_inPlaceCount == kOnHeap ? m_heap.Data() : m_inPlace; }
    uint32_t EntryCount() const
    {
        return m_inPlaceCount == kOnHeap ? uint32_t(m_heap.Count()) : uint32_t(m_inPlaceCount);
    }
    void AppendEntry(const PropMod& entry);
    void RemoveEntry(uint32_t index);
    // Drops every reference and empties the list.
    void ClearModifiers();
    void Invalidate();
    PropMod MakeEntry(PropertyModifier* modifier) const;
    // Step (a)-(d) for one modifier and one buffer; false when it supplied nothing.
    bool ApplyModifier(PropertyApplyContext& context, int index, int buffer);
    void CopyState(const Property& other);

    // Serialize's parts.
    void SerializeShaderName(Serializer& serializer, char** fullName);
    bool CheckRead(Serializer& serializer);
    void FinishRead(Serializer& serializer, const char* fullName, uint8_t definesFlag);
    void ApplyPackAfterRead(Serializer& serializer);
    static void UndoRead(void* property);
    void ForgetRead();

    uint32_t m_stepMask = 0xFFFFFFFFu;
    BufferReference* m_pBuffers[3] = {};
    InputLayoutMap* m_pDeviceMap = nullptr;
    uint32_t m_quantity = 1;
    uint32_t m_keyLow = 0xFFFFFFFFu;
    uint32_t m_keyHigh = 0xFFFFFFFFu;
    Shader* m_pShader = nullptr;
    uint32_t m_packKey = kShaderPack;
    uint8_t m_unique = 0;
    uint32_t m_flags = kRenderableUnknown | kInstancedUnknown | kTextureSetChanged;
    PropMod m_inPlace[kInPlace];
    Common::TArray<PropMod> m_heap;
    int32_t m_inPlaceCount = 0;
    // The heap array as the last read made it; its buffer belongs to the reading run until the
    // run ends, so the list is copied out of it and it is freed later.
    Common::TArray<PropMod> m_readHeap;
};
} // namespace ZorRenderer
