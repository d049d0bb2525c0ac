// PropertyModifier: the reference-counted base of everything that feeds shader constants and
// textures into a Property; PropertyApplyContext and PropertyBufferBlock: what the device layer
// hands a modifier while it fills a property's buffers.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "ZorRenderer/InputLayout.h"

namespace ZorRenderer
{
class BufferReference;
class DrawGeometry;
class InputLayoutMap;
class Property;
class PropertyModifier;
class Texture;
struct RenderDrawItem;

// One buffer of a property mapped for writing: its reference, layout and bytes.
struct PropertyBufferBlock
{
    BufferReference* reference = nullptr;
    InputLayout* layout = nullptr;
    unsigned char* data = nullptr;
    uint32_t size = 0;
};

// What one application of a property works with; buffer blocks are null when not written.
struct PropertyApplyContext
{
    static constexpr int kBufferCount = 3;
    static constexpr int kCachedModifiers = 16;
    // Marks a modifier that supplies nothing for a buffer.
    static constexpr int32_t kDeclined = -1;

    Property* property = nullptr;
    PropertyBufferBlock* blocks[kBufferCount] = {};
    // The draw geometry being drawn and the draw items handed to the modifiers.
    DrawGeometry* drawGeometry = nullptr;
    const RenderDrawItem* drawItems = nullptr;
    PropertyModifier* camera = nullptr;
    uint32_t itemCount = 0;
    int32_t frame = 0;
    float frameDelta = 0.0f;
    float frameTime = 0.0f;
    int32_t modifier = -1;
    int32_t cache[kCachedModifiers][kBufferCount] = {};
    bool instancingOff = false;
};

class PropertyModifier
{
public:
    PropertyModifier() = default;
    PropertyModifier(const PropertyModifier&) = delete;
    PropertyModifier& operator=(const PropertyModifier&) = delete;
    virtual ~PropertyModifier() = default;

    virtual uint32_t GetClassId() const;
    // Writes the modifier's values into the block; false when it supplies nothing for it.
    virtual bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
                       const RenderDrawItem* items);
    // Apply with the context's block of that index (0 constant, 1 dynamic, 2 instance).
    virtual bool ApplyToBuffer(PropertyApplyContext& context, int buffer);
    // What the property key hashes: the modifier's own address by default.
    virtual uint32_t GetSortKey() const;
    virtual uint32_t GetTextureCount() const { return 0; }
    virtual bool IsRenderable() const { return true; }
    virtual bool IsInstanced() const { return false; }
    virtual Texture* GetTexture(uint32_t /*index*/) const { return nullptr; }
    // True once the modifier's device resources are loaded.
    virtual bool IsReady() const { return true; }
    // Appends the modifier's shader constants.
    virtual void DeclareConstants(std::vector<InputElementDesc>& elements);
    // The constant (or dynamic) array and the instance array; DeclareConstants by default.
    virtual void DeclareBuffers(std::vector<InputElementDesc>& constants,
                                std::vector<InputElementDesc>& instance);
    // Changes whenever a value reaching the shader changes; a modifier that changes every
    // frame returns the frame.
    virtual int32_t GetVersion(int32_t /*frame*/) const { return int32_t(m_changes); }
    virtual uint32_t GetMaxQuantity() const { return 1; }
    virtual bool IsShaderInput() const { return true; }

    int32_t AddRef() { return m_references.fetch_add(1) + 1; }
    // One count less; at 0 the modifier deletes itself. Returns the count left.
    int32_t Release();
    int32_t GetReferenceCount() const { return m_references.load(); }
    void Touch() { ++m_changes; }
    bool IsOrphan() const { return m_orphan != 0; }
    void SetOrphan(bool orphan) { m_orphan = orphan ? 1 : 0; }

private:
    std::atomic<int32_t> m_references{0};
    uint32_t m_changes = 0;
    uint8_t m_orphan = 0;
};
} // namespace ZorRenderer
