// PropertyModifier: the reference-counted base of everything that feeds shader constants and
// textures into a Property, with the command layouts through which it copies its values into
// a property's buffers; PropertyApplyContext and PropertyBufferBlock: what the device layer
// hands a modifier while it fills a property's buffers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Common/Assert.h"
#include "Common/Serialization/BaseObject.h"
#include "Common/Serialization/Serializer.h"
#include "ZorRenderer/BufferCommandArray.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutMap.h"

namespace ZorRenderer
{
class BufferReference;
class DrawGeometry;
class Node;
class Property;
class PropertyModifier;
class PropertyVisitor;
class SerializationManager;
class Texture;
struct LinkState;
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

    // The cache value of a modifier that supplies nothing for a buffer.
    static BufferCommandArray* Declined() { return reinterpret_cast<BufferCommandArray*>(~uintptr_t(0)); }
    void ClearCache() { std::memset(cache, 0, sizeof(cache)); }

    Property* property = nullptr;
    PropertyBufferBlock* blocks[kBufferCount] = {};
    // The draw geometry being drawn and the draw items handed to the modifiers.
    DrawGeometry* drawGeometry = nullptr;
    const RenderDrawItem* drawItems = nullptr;
    // The link snapshot and node of the first item drawn; null outside a tree draw.
    const LinkState* link = nullptr;
    const Node* node = nullptr;
    PropertyModifier* camera = nullptr;
    uint32_t itemCount = 0;
    int32_t frame = 0;
    float frameDelta = 0.0f;
    float frameTime = 0.0f;
    int32_t modifier = -1;
    // Per modifier index below 16 and buffer: the command array found for the buffer's
    // layout (null while none was found), or Declined().
    BufferCommandArray* cache[kCachedModifiers][kBufferCount] = {};
    bool instancingOff = false;
};

// Allocated 16-byte aligned (the class's own allocation functions, arrays included) and freed
// as such by Release.
class alignas(16) PropertyModifier : public BaseObject
{
public:
    static void* operator new(size_t size);
    static void* operator new[](size_t size);
    static void operator delete(void* block);
    static void operator delete[](void* block);

    PropertyModifier() = default;
    PropertyModifier(const PropertyModifier&) = delete;
    PropertyModifier& operator=(const PropertyModifier&) = delete;

    // The operations in slot order, with their defaults.
    // Deletes the command arrays and returns the command map to its pool.
    ~PropertyModifier() override;
    // Reports "You forgot to specify CLASS_ID for your virtual class" and answers 0.
    uint32_t GetClassId() const override;
    // Writes the modifier's values into the block and answers true, or registers commands
    // for the block's layout (CreateCommandLayout) and answers false; false by default.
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
    // Appends the modifier's shader constants; the default reports that the class forgot to
    // refuse a constant buffer.
    virtual void DeclareConstants(std::vector<InputElementDesc>& elements);
    // The constant (or dynamic) array and the instance array; DeclareConstants by default.
    virtual void DeclareBuffers(std::vector<InputElementDesc>& constants,
                                std::vector<InputElementDesc>& instance);
    // The payload after the class id; nothing by default.
    virtual void Serialize(Serializer serializer);
    // Changes whenever a value reaching the shader changes; a modifier that changes every
    // frame returns the frame.
    virtual int32_t GetVersion(int32_t /*frame*/) const { return int32_t(m_changes); }
    virtual uint32_t GetMaxQuantity() const { return 1; }
    virtual bool IsShaderInput() const { return true; }
    // Calls the visitor's visit of the modifier's own class (the generic one by default).
    virtual bool Accept(PropertyVisitor& visitor);
    virtual bool IsActiveFor(uint32_t /*value*/) const { return false; }
    virtual bool Notify(void* /*pointer*/) { return true; }

    int32_t AddRef() { return m_references.fetch_add(1) + 1; }
    // One count less; at 0 the modifier deletes itself. Returns the count left.
    int32_t Release();
    int32_t GetReferenceCount() const { return m_references.load(); }
    void Touch() { ++m_changes; }
    uint32_t GetChangeCount() const { return m_changes; }
    bool IsOrphan() const { return m_orphan != 0; }
    void SetOrphan(bool orphan) { m_orphan = orphan ? 1 : 0; }

    // The commands registered for layout, with the context's cache for its current modifier
    // index: false when there are none, true for a modifier marked as supplying nothing,
    // else the commands' result.
    bool ApplyCommands(InputLayout* layout, unsigned char* destination, PropertyApplyContext& context,
                       int buffer);
    // The command array registered for the layout's id, or null.
    BufferCommandArray* FindCommands(const InputLayout* layout) const;
    // Registers a command of T for layout. Without names: destination offset 0, true when
    // size is the layout's byte size. With names ('|' between them, each of at most 31
    // characters): nothing for an empty text or for names that are not back to back in the
    // layout or weigh nothing (true); otherwise the command at the first name's offset, which
    // writes at most the run's bytes, and true when size is the run's ("BufferCommand size
    // are different from Property InputLayout !" when not).
    template <typename T>
    bool CreateCommandLayout(InputLayout* layout, typename BufferCommandArrayT<T>::Routine routine,
                             int32_t sourceAdjust, const char* names, uint32_t size, uint32_t userValue);
    // Forgets the command map without freeing it (copies that share another's map).
    void ResetInputLayoutMap() { m_pCommandMap = nullptr; }
    InputLayoutMap* GetCommandMap() const { return m_pCommandMap; }

    // Drops every registered command (values moved within the modifier's own layout).
    void ResetCommands()
    {
        ReleaseCommandMap(m_pCommandMap);
        m_pCommandMap = nullptr;
    }

    // Reading engine files: the modifier of a class id, made by the class registry, with one
    // count that the run holds until it ends; null for an id that is not registered.
    static PropertyModifier* MakeForRead(SerializationManager& manager, uint32_t classId);
    static void ReleaseMadeForRead(SerializationManager& manager, PropertyModifier* modifier);

private:
    // Where a command of the class of typeTag goes: the map entry's array, made by make when
    // the entry has none; null (reported) when the map cannot grow or the entry holds
    // another class's commands.
    BufferCommandArray* PrepareCommands(InputLayout* layout, const void* typeTag,
                                        BufferCommandArray* (*make)());
    // The byte offset and size of the '|'-separated run of names in layout; false when the
    // names are not back to back.
    static bool FindRun(const InputLayout& layout, const char* names, uint32_t& offset, uint32_t& size);
    static void ReleaseCommandMap(InputLayoutMap* map);

    std::atomic<int32_t> m_references{0};
    InputLayoutMap* m_pCommandMap = nullptr;
    uint32_t m_changes = 0;
    uint8_t m_orphan = 0;
};

template <typename T>
bool PropertyModifier::CreateCommandLayout(InputLayout* layout,
                                           typename BufferCommandArrayT<T>::Routine routine,
                                           int32_t sourceAdjust, const char* names, uint32_t size,
                                           uint32_t userValue)
{
    if (!layout)
        return false;
    using Array = BufferCommandArrayT<T>;
    BufferCommandArray* prepared =
        PrepareCommands(layout, Array::TypeTag(), []() -> BufferCommandArray* { return new Array(); });
    if (!prepared)
        return false;
    auto* commands = static_cast<Array*>(prepared);
    typename Array::Command command;
    command.routine = routine;
    command.sourceAdjust = sourceAdjust;
    command.userValue = userValue;
    if (!names)
    {
        command.size = layout->GetSize();
        commands->Append(command);
        return size == command.size;
    }
    if (names[0] == 0)
        return true;
    uint32_t offset = 0;
    uint32_t run = 0;
    if (!FindRun(*layout, names, offset, run) || run == 0)
        return true;
    if (size != run)
        ENGINE_ASSERT(false, "BufferCommand size are different from Property InputLayout !");
    command.destinationOffset = offset;
    command.size = run;
    commands->Append(command);
    return size == run;
}
} // namespace ZorRenderer
