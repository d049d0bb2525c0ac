// The defaults of the property modifier's operations, its aligned storage and its command map.
#include "ZorRenderer/PropertyModifier.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "Common/Assert.h"
#include "Common/Serialization/ClassFactory.h"
#include "ZorRenderer/EngineTypeRegistrar.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
namespace
{
// The size is rounded up to a multiple of 16 because aligned_alloc expects a multiple of the
// alignment: 40 bytes become (40 + 15) & ~15 = 48, while 48 stays 48.
void* AllocateAligned(size_t size)
{
    void* block = std::aligned_alloc(16, (size + 15) & ~size_t(15));
    if (!block)
        throw std::bad_alloc();
    return block;
}
} // namespace

void* PropertyModifier::operator new(size_t size)
{
    return AllocateAligned(size);
}

void* PropertyModifier::operator new[](size_t size)
{
    return AllocateAligned(size);
}

// Pairs with aligned_alloc, whose blocks go back through free. The virtual destructor makes a
// delete through a BaseObject pointer reach this operator too.
void PropertyModifier::operator delete(void* block)
{
    std::free(block);
}

void PropertyModifier::operator delete[](void* block)
{
    std::free(block);
}

// The modifier owns its map here, so one that shares another's map must call ResetInputLayoutMap
// first, or the same arrays would be deleted twice.
PropertyModifier::~PropertyModifier()
{
    ReleaseCommandMap(m_pCommandMap);
    m_pCommandMap = nullptr;
}

void PropertyModifier::ReleaseCommandMap(InputLayoutMap* map)
{
    if (!map)
        return;
    // The map holds its payloads as untyped pointers, so the arrays are deleted here, by their
    // real base type, before the map is given back. Nulling each payload leaves no dangling
    // pointer in an entry.
    for (auto& entry : map->GetEntries())
    {
        InputLayoutMapData* data = entry.value;
        delete static_cast<BufferCommandArray*>(data->payload);
        data->payload = nullptr;
        if (data->nested)
            for (auto& nested : data->nested->GetEntries())
            {
                delete static_cast<BufferCommandArray*>(nested.value->payload);
                nested.value->payload = nullptr;
            }
    }
    InputLayoutMap::Release(map);
}

uint32_t PropertyModifier::GetClassId() const
{
    ENGINE_ASSERT(false, "You forgot to specify CLASS_ID for your virtual class");
    return 0;
}

bool PropertyModifier::Apply(Property*, PropertyBufferBlock*, DrawGeometry*, const RenderDrawItem*)
{
    return false;
}

// The block passed on is null when that buffer is not being written, so an Apply override has to
// allow for it.
bool PropertyModifier::ApplyToBuffer(PropertyApplyContext& context, int buffer)
{
    if (buffer < 0 || buffer >= PropertyApplyContext::kBufferCount)
        return false;
    return Apply(context.property, context.blocks[buffer], context.drawGeometry, context.drawItems);
}

uint32_t PropertyModifier::GetSortKey() const
{
    // The low 32 bits of the address, as the key asks for 32 bits.
    return uint32_t(reinterpret_cast<uintptr_t>(this));
}

void PropertyModifier::DeclareConstants(std::vector<InputElementDesc>&)
{
    ENGINE_ASSERT(
        false,
        "Don't the default, make sure your implementation explicitly refuses to have a constant buffer.  ");
}

void PropertyModifier::DeclareBuffers(std::vector<InputElementDesc>& constants,
                                      std::vector<InputElementDesc>&)
{
    DeclareConstants(constants);
}

void PropertyModifier::Serialize(Serializer serializer)
{
    serializer.GetManager().Flush();
}

bool PropertyModifier::Accept(PropertyVisitor& visitor)
{
    return visitor.VisitModifier(*this);
}

// fetch_sub returns the old count, so only the call that takes it from 1 to 0 deletes. The result
// is kept in a local because the object is gone by the return. A new modifier starts at 0 and
// needs an AddRef before its first Release.
int32_t PropertyModifier::Release()
{
    const int32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

BufferCommandArray* PropertyModifier::FindCommands(const InputLayout* layout) const
{
    if (!m_pCommandMap || !layout)
        return nullptr;
    const InputLayoutMapData* entry = m_pCommandMap->Find(layout);
    return entry ? static_cast<BufferCommandArray*>(entry->payload) : nullptr;
}

bool PropertyModifier::ApplyCommands(InputLayout* layout, unsigned char* destination,
                                     PropertyApplyContext& context, int buffer)
{
    // The cache is indexed by modifier and buffer, not by layout, so a context reused with other
    // layouts needs ClearCache first. Index 16 or above, or -1, bypasses it and searches the map
    // on each call.
    const int32_t index = context.modifier;
    const bool cached = index >= 0 && index < PropertyApplyContext::kCachedModifiers && buffer >= 0 &&
                        buffer < PropertyApplyContext::kBufferCount;
    BufferCommandArray* commands = cached ? context.cache[index][buffer] : nullptr;
    if (!commands)
    {
        commands = FindCommands(layout);
        if (cached)
            context.cache[index][buffer] = commands;
    }
    if (!commands)
        return false;
    // The marker is not a real address and must be caught before Execute is called on it.
    if (commands == PropertyApplyContext::Declined())
        return true;
    return commands->Execute(this, destination, context);
}

BufferCommandArray* PropertyModifier::PrepareCommands(InputLayout* layout, const void* typeTag,
                                                      BufferCommandArray* (*make)())
{
    if (!m_pCommandMap)
        m_pCommandMap = InputLayoutMap::Create();
    if (!m_pCommandMap)
    {
        ENGINE_ASSERT(false, "unable to create CommandLayout");
        return nullptr;
    }
    InputLayoutMapData* entry = m_pCommandMap->Find(layout);
    if (!entry)
        entry = m_pCommandMap->Add(layout);
    if (!entry)
        return nullptr;
    // Later registrations for the same layout find this array and append to it.
    if (!entry->payload)
        entry->payload = make();
    auto* commands = static_cast<BufferCommandArray*>(entry->payload);
    // CreateCommandLayout casts the result to the array of its own T, so an array made for another
    // class must be refused here.
    if (commands->GetTypeTag() != typeTag)
    {
        ENGINE_ASSERT(false, "unable to create CommandLayout");
        return nullptr;
    }
    return commands;
}

// Each name must start where the run so far ends. With A at offset 16, size 16, and B at 32, size
// 16, "A|B" gives offset 16 and size 32; B at 48 fails because 16 + 16 is not 48. On failure the
// outputs hold a partial run.
bool PropertyModifier::FindRun(const InputLayout& layout, const char* names, uint32_t& offset, uint32_t& size)
{
    offset = size = 0;
    bool first = true;
    for (const char* at = names;;)
    {
        const char* end = std::strchr(at, '|');
        const size_t length = end ? size_t(end - at) : std::strlen(at);
        // The zeroed array and the 31-character limit keep the copy terminated; longer names are
        // cut.
        char name[32] = {};
        std::memcpy(name, at, length < sizeof(name) - 1 ? length : sizeof(name) - 1);
        uint32_t elementOffset = 0;
        uint32_t elementSize = 0;
        layout.GetOffsetAndSize(name, false, elementOffset, elementSize);
        if (first)
            offset = elementOffset;
        else if (uint64_t(offset) + size != elementOffset)
            return false;
        first = false;
        size += elementSize;
        if (!end)
            return true;
        at = end + 1;
    }
}

PropertyModifier* PropertyModifier::MakeForRead(SerializationManager&, uint32_t classId)
{
    GetEngineTypeRegistrar();
    BaseObject* made = CreateObjectByTypeId(classId, -1);
    auto* modifier = dynamic_cast<PropertyModifier*>(made);
    // Either nothing was made, and the delete does nothing, or the id belongs to a class that is
    // not a modifier.
    if (!modifier)
    {
        delete made;
        return nullptr;
    }
    modifier->AddRef();
    return modifier;
}

// Gives back the count taken by MakeForRead; a modifier that a property has referenced meanwhile
// lives on.
void PropertyModifier::ReleaseMadeForRead(SerializationManager&, PropertyModifier* modifier)
{
    modifier->Release();
}
} // namespace ZorRenderer
