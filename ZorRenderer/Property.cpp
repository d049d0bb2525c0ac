// The property: its modifier list, key and versions, buffer layout and application, copies.
#include "ZorRenderer/Property.h"

#include <algorithm>
#include <vector>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayoutMap.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
namespace
{
// One CRC-32 step over the four bytes of value, most significant first.
uint32_t CrcStep(uint32_t crc, uint32_t value)
{
    // Undoes the complement that ended the previous step. Chained calls starting from 0 therefore
    // give the CRC-32 of all the bytes in a row, which ComputeKey relies on.
    crc = ~crc;
    for (int shift = 24; shift >= 0; shift -= 8)
        crc = Common::Crc32TableEntry(uint8_t((crc ^ (value >> shift)) & 0xFF)) ^ (crc >> 8);
    return ~crc;
}

// Returns null when there are no elements or no layout for them, so a property can lack any of its
// three buffers. The size is the layout's size times the rows, with at least one row: 64 bytes and
// 128 rows make 8192.
BufferReference* MakeBuffer(const std::vector<InputElementDesc>& elements, uint32_t rows)
{
    if (elements.empty())
        return nullptr;
    InputLayout* layout =
        InputLayoutTree::GetInstance().GetLayout(elements.data(), uint32_t(elements.size()));
    if (!layout)
        return nullptr;
    BufferReference* buffer =
        CreateConstantBufferReference(layout->GetSize() * std::max<uint32_t>(rows, 1),
                                      BBF_RESOURCE_SYSTEMMEMORY | BBF_RESOURCE_CONSTANTS, layout);
    buffer->AddRef();
    return buffer;
}
} // namespace

// Slot 0 holds the constants, slot 1 the dynamic values and slot 2 the instance rows;
// ApplyModifier and SetQuantity rely on these indices. Only the instance buffer is multiplied. A
// slot that is already filled keeps its buffer and takes another reference on it.
void Property::CreateBuffers(const std::vector<InputElementDesc>& constants,
                             const std::vector<InputElementDesc>& dynamics,
                             const std::vector<InputElementDesc>& instance, uint32_t multiplier)
{
    const std::vector<InputElementDesc>* descriptions[3] = {&constants, &dynamics, &instance};
    for (int i = 0; i < 3; ++i)
    {
        if (m_pBuffers[i])
            m_pBuffers[i]->AddRef();
        else
            m_pBuffers[i] = MakeBuffer(*descriptions[i], i == 2 ? multiplier : 1);
    }
}

// Gives back the modifiers only. The buffers and the device map need the renderer and are given
// back by Release, which has to come first.
Property::~Property()
{
    ClearModifiers();
}

// Records what the modifier answers at the moment it is added; later changes to these answers do
// not reach the entry. A modifier counts as dynamic when its version differs between frames 1 and
// 2.
Property::PropMod Property::MakeEntry(PropertyModifier* modifier) const
{
    PropMod entry;
    entry.modifier = modifier;
    entry.hasTextures = modifier->GetTextureCount() != 0 ? 1 : 0;
    entry.shaderInput = modifier->IsShaderInput() ? 1 : 0;
    entry.dynamic = modifier->GetVersion(2) != modifier->GetVersion(1) ? 1 : 0;
    return entry;
}

// Resets the cached answers of IsRenderable and IsInstanced and sets the last key to all ones. It
// has to follow every change of the modifier list, or those answers would describe the old list.
void Property::Invalidate()
{
    m_flags = (m_flags & ~(kRenderableMask | kInstancedMask)) | kRenderableUnknown | kInstancedUnknown;
    SetLastKey(0xFFFFFFFFu, 0xFFFFFFFFu);
}

// The first kInPlace entries live inside the property. One more moves them all to the heap, in
// order, and m_inPlaceCount becomes the marker kOnHeap instead of a count. Pointers obtained from
// Entries() before the move no longer reach the list.
void Property::AppendEntry(const PropMod& entry)
{
    if (m_inPlaceCount < kInPlace)
    {
        m_inPlace[m_inPlaceCount++] = entry;
        return;
    }
    if (m_inPlaceCount == kInPlace)
    {
        m_heap.Reserve(kInPlace + 1);
        for (PropMod& moved : m_inPlace)
        {
            m_heap.Add(moved);
            moved = PropMod();
        }
        m_inPlaceCount = kOnHeap;
    }
    m_heap.Add(entry);
}

// The index must be below EntryCount(). A list on the heap stays there however short it gets; only
// ClearModifiers returns to the in-place store.
void Property::RemoveEntry(uint32_t index)
{
    if (m_inPlaceCount == kOnHeap)
    {
        m_heap.RemoveAt(int(index));
        return;
    }
    // Closes the gap and keeps the order, which the key depends on: removing index 1 from A, B, C
    // leaves A, C and blanks the last slot.
    for (int32_t i = int32_t(index); i + 1 < m_inPlaceCount; ++i)
        m_inPlace[i] = m_inPlace[i + 1];
    m_inPlace[--m_inPlaceCount] = PropMod();
}

// Orphans are held without a reference, so they must not be released here. AddModifier,
// RemoveModifier and CopyState follow the same rule, which keeps the counts balanced.
void Property::ClearModifiers()
{
    const PropMod* entries = Entries();
    for (uint32_t i = 0; i < EntryCount(); ++i)
        if (entries[i].modifier && !entries[i].modifier->IsOrphan())
            entries[i].modifier->Release();
    for (PropMod& entry : m_inPlace)
        entry = PropMod();
    m_heap.Clear();
    m_inPlaceCount = 0;
}

void Property::AddModifier(PropertyModifier* modifier)
{
    if (!modifier)
        return;
    if (!modifier->IsOrphan())
        modifier->AddRef();
    const PropMod entry = MakeEntry(modifier);
    AppendEntry(entry);
    if (entry.hasTextures)
    {
        // A modifier with textures may not be ready yet, so the cached all-ready answer is
        // withdrawn and IsReady asks again.
        m_flags &= ~kAllReady;
        m_flags |= kTextureSetChanged;
    }
    Invalidate();
}

// Takes out the first entry with this modifier; if it was added twice, the other stays. With null
// the loop does not run, but the cached state is still invalidated.
void Property::RemoveModifier(PropertyModifier* modifier)
{
    const PropMod* entries = Entries();
    for (uint32_t i = 0; modifier && i < EntryCount(); ++i)
    {
        if (entries[i].modifier != modifier)
            continue;
        if (entries[i].hasTextures)
            m_flags |= kTextureSetChanged;
        // The entry goes before the reference, because Release may destroy the modifier and the
        // list must not point to it then. The texture flag is read above while the entry still
        // exists.
        RemoveEntry(i);
        if (!modifier->IsOrphan())
            modifier->Release();
        break;
    }
    Invalidate();
}

PropertyModifier* Property::GetModifier(uint32_t index) const
{
    return index < EntryCount() ? Entries()[index].modifier : nullptr;
}

PropertyModifier* Property::FindModifier(uint32_t classId, uint32_t nth) const
{
    const PropMod* entries = Entries();
    // nth is counted down only on a match of the class, as && stops before it otherwise; 0 gives
    // the first match and 1 the second.
    for (uint32_t i = 0; i < EntryCount(); ++i)
        if (entries[i].modifier->GetClassId() == classId && nth-- == 0)
            return entries[i].modifier;
    return nullptr;
}

// Returns the capacity on success and 0 on refusal. Without an instance buffer the capacity is 0,
// so any other quantity is refused and the result is 0 in both cases.
uint32_t Property::SetQuantity(uint32_t quantity)
{
    const uint32_t capacity = m_pBuffers[2] ? m_pBuffers[2]->GetElementCount() : 0;
    if (quantity > capacity)
    {
        ENGINE_ASSERT(false, "Invalid quantity number");
        // More rows than the instance buffer holds would be read past its end.
        m_quantity = capacity;
        return 0;
    }
    m_quantity = quantity;
    return capacity;
}

InputLayout* Property::GetConstantLayout() const
{
    return m_pBuffers[0] ? m_pBuffers[0]->m_pLayout : nullptr;
}

// Has each modifier declare its inputs and sorts them by how they change: the same version in
// frames 1 and 2 goes to the constants, a differing one to the dynamics. Instance inputs go to one
// list either way. The largest quantity a modifier asks for is passed on as the number of rows.
void Property::Init()
{
    std::vector<InputElementDesc> constants;
    std::vector<InputElementDesc> dynamics;
    std::vector<InputElementDesc> instance;
    uint32_t largest = 0;
    const PropMod* entries = Entries();
    for (uint32_t i = 0; i < EntryCount(); ++i)
    {
        PropertyModifier* modifier = entries[i].modifier;
        if (modifier->GetVersion(2) == modifier->GetVersion(1))
            modifier->DeclareBuffers(constants, instance);
        else
            modifier->DeclareBuffers(dynamics, instance);
        largest = std::max(largest, modifier->GetMaxQuantity());
    }
    RenderThread::CreateProperty(this, constants.data(), uint32_t(constants.size()), instance.data(),
                                 uint32_t(instance.size()), dynamics.data(), uint32_t(dynamics.size()),
                                 largest);
    if (!m_pDeviceMap)
        m_pDeviceMap = InputLayoutMap::Create();
    // A property with several rows starts with none in use; until SetQuantity is called,
    // IsActiveFor depends on its particle layouts alone.
    if (largest > 1)
        m_quantity = 0;
}

// The parameter blocks are released through the device map, so this has to happen before the map
// itself goes.
void Property::Release(Renderer& renderer)
{
    if (m_pDeviceMap)
        renderer.ReleaseParameterBlocks(m_pDeviceMap);
    InputLayoutMap::Release(m_pDeviceMap);
    m_pDeviceMap = nullptr;
    ReleaseBuffers(renderer);
    ClearModifiers();
    m_readHeap.Clear();
}

void Property::ReleaseBuffers(Renderer& renderer)
{
    for (BufferReference*& buffer : m_pBuffers)
    {
        if (buffer)
            renderer.ReleaseReference(buffer);
        buffer = nullptr;
    }
}

// The other property must not be this one, since the own entries are cleared before the copy.
// Entries are taken over with their applied versions and cached sort keys, and each modifier that
// is not an orphan gets a reference for the new holder.
void Property::CopyState(const Property& other)
{
    ClearModifiers();
    m_stepMask = other.m_stepMask;
    m_unique = other.m_unique;
    m_keyLow = other.m_keyLow;
    m_keyHigh = other.m_keyHigh;
    m_pShader = other.m_pShader;
    m_packKey = other.m_packKey;
    m_quantity = other.m_quantity;
    const PropMod* entries = other.Entries();
    for (uint32_t i = 0; i < other.EntryCount(); ++i)
    {
        AppendEntry(entries[i]);
        if (!entries[i].modifier->IsOrphan())
            entries[i].modifier->AddRef();
    }
    const uint32_t cached = kAllReady | kRenderableMask | kInstancedMask;
    // Only the cached answers are taken over, as they hold for the same modifiers. The texture set
    // is marked as changed whatever the other's state.
    m_flags = (other.m_flags & cached) | kTextureSetChanged;
}

// Shares the other's buffers, with a reference for each, instead of making new ones. Only buffers
// made for constants are expected here.
void Property::CopyFrom(const Property& other)
{
    CopyState(other);
    for (int i = 0; i < 3; ++i)
    {
        BufferReference* buffer = other.m_pBuffers[i];
        if (buffer && !(buffer->m_flags & BBF_RESOURCE_CONSTANTS))
            ENGINE_ASSERT(false, "Unvalid buffer reference");
        if (buffer)
            buffer->AddRef();
        m_pBuffers[i] = buffer;
    }
    // Parameter blocks are recorded per property: a map shared by two would be freed twice.
    if (!m_pDeviceMap)
        m_pDeviceMap = InputLayoutMap::Create();
}

// With dropBuffers the modifiers and state are copied while the buffers and device map of this
// property stay in place, which is why the map must already exist.
void Property::CopyFrom(const Property& other, bool dropBuffers)
{
    if (!dropBuffers)
    {
        CopyFrom(other);
        return;
    }
    if (!m_pDeviceMap)
        ENGINE_ASSERT(false,
                      "InputLayoutMap should have been created by a RenderThread->CreateProperty call");
    CopyState(other);
}

// Any quantity above 0 is enough. With 0, only the particle layouts among the modifiers are asked,
// since they hold their instances themselves.
bool Property::IsActiveFor(uint32_t value) const
{
    if (m_quantity != 0)
        return true;
    const PropMod* entries = Entries();
    for (uint32_t i = 0; i < EntryCount(); ++i)
    {
        const PropertyModifier* modifier = entries[i].modifier;
        if (modifier->GetClassId() == ParticleSystemLayout::StaticClassId() && modifier->IsActiveFor(value))
            return true;
    }
    return false;
}

bool Property::Accept(PropertyVisitor& visitor)
{
    visitor.VisitProperty(*this);
    bool all = true;
    for (uint32_t i = 0; i < EntryCount(); ++i)
        all &= Entries()[i].modifier->Accept(visitor);
    return all;
}

// Builds the low half from the sort keys of all entries and the high half from those with
// textures. The steps are chained, so the same modifiers in another order generally give another
// key.
uint64_t Property::ComputeKey(uint32_t base)
{
    uint32_t sortRegister = 0;
    uint32_t textureRegister = 0;
    PropMod* entries = Entries();
    for (uint32_t i = 0; i < EntryCount(); ++i)
    {
        PropMod& entry = entries[i];
        // 0 stands for a key not asked for yet; a modifier whose key really is 0 is asked again
        // each time.
        if (entry.sortKey == 0)
            entry.sortKey = entry.modifier->GetSortKey();
        sortRegister = CrcStep(sortRegister, entry.sortKey);
        if (entry.hasTextures == 1)
            textureRegister = CrcStep(textureRegister, entry.sortKey);
    }
    if (m_pShader)
    {
        const uint32_t effect = m_pShader->GetEffectValue();
        sortRegister ^= effect;
        // The high half has all its bits flipped when the top bit of the effect value is set, and
        // is left alone otherwise.
        textureRegister ^= int32_t(effect) < 0 ? 0xFFFFFFFFu : 0u;
    }
    // The base is added to the full 64 bits, so a carry reaches the high half: a low half of
    // 0xFFFFFFFF and a base of 1 give a low half of 0 and raise the high half by 1.
    return (uint64_t(textureRegister) << 32 | sortRegister) + uint64_t(base);
}

// Compares without storing the new versions; that is left to StoreVersions, so a second call
// reports the same changes again.
PropertyChanges Property::CheckChanges(int32_t frame, uint32_t base)
{
    PropertyChanges changes;
    changes.key = ComputeKey(base);
    changes.keyChanged = changes.key != GetLastKey();
    const PropMod* entries = Entries();
    for (uint32_t i = 0; i < EntryCount(); ++i)
    {
        const PropMod& entry = entries[i];
        // -1 marks an entry that was never applied or was reset by ResetVersions. It counts as a
        // change, but not as a change of something already applied.
        if (entry.appliedVersion == -1)
        {
            changes.anyChanged = true;
            continue;
        }
        if (entry.modifier->GetVersion(frame) != entry.appliedVersion)
        {
            changes.anyChanged = true;
            changes.appliedChanged = true;
        }
    }
    return changes;
}

void Property::StoreVersions(int32_t frame)
{
    PropMod* entries = Entries();
    for (uint32_t i = 0; i < EntryCount(); ++i)
        entries[i].appliedVersion = entries[i].modifier->GetVersion(frame);
}

void Property::ResetVersions()
{
    PropMod* entries = Entries();
    for (uint32_t i = 0; i < EntryCount(); ++i)
        entries[i].appliedVersion = -1;
}

// Tries the cheapest way first: commands already known for the layout, then the modifier's own
// ApplyToBuffer, then a search for commands followed by a second attempt. A missing block counts
// as success, as there is nothing to write.
bool Property::ApplyModifier(PropertyApplyContext& context, int index, int buffer)
{
    PropertyBufferBlock* block = context.blocks[buffer];
    if (!block)
        return true;
    PropertyModifier* modifier = Entries()[index].modifier;
    if (modifier->ApplyCommands(block->layout, block->data, context, buffer))
        return true;
    if (modifier->ApplyToBuffer(context, buffer))
        return true;
    if (modifier->FindCommands(block->layout) &&
        modifier->ApplyCommands(block->layout, block->data, context, buffer))
        return true;
    // Records the refusal for this modifier and buffer; the cache has room for the first
    // kCachedModifiers entries only, so later ones are not recorded.
    if (index < PropertyApplyContext::kCachedModifiers)
        context.cache[index][buffer] = PropertyApplyContext::Declined();
    return false;
}

// Writes the shader inputs that pass the filters into the three buffers; a classId of 0 lets every
// class through. A refusal does not stop the loop and ends in one assert, and the result is true
// in either case. The applied versions are not updated here, so StoreVersions has to follow for
// onlyChanged to skip anything next time.
bool Property::Apply(PropertyApplyContext& context, bool excludeInstanced, bool onlyChanged, uint32_t classId)
{
    // A unique property is written in full each time, whatever the caller asked for.
    if (m_unique)
        onlyChanged = false;
    bool failed = false;
    for (uint32_t i = 0; i < EntryCount(); ++i)
    {
        const PropMod& entry = Entries()[i];
        PropertyModifier* modifier = entry.modifier;
        if (entry.shaderInput != 1)
            continue;
        if (classId != 0 && modifier->GetClassId() != classId)
            continue;
        if (excludeInstanced && modifier->IsInstanced())
            continue;
        if (onlyChanged && modifier->GetVersion(context.frame) == entry.appliedVersion)
            continue;
        const int index = int(i);
        context.modifier = index;
        failed |= !ApplyModifier(context, index, 0);
        failed |= !ApplyModifier(context, index, 1);
        if (!context.instancingOff)
            failed |= !ApplyModifier(context, index, 2);
    }
    if (failed)
        ENGINE_ASSERT(false,
                      "Property can't apply modifier on shader : check that you overload correctly Apply "
                      "method on PropertyModifier");
    return true;
}

// Only a positive answer is cached; while a modifier is not ready, each call asks again from the
// start of the list.
bool Property::IsReady()
{
    if (m_flags & kAllReady)
        return true;
    for (uint32_t i = 0; i < EntryCount(); ++i)
        if (!Entries()[i].modifier->IsReady())
            return false;
    m_flags |= kAllReady;
    return true;
}

// Both answers are cached until Invalidate sets the unknown state again. All modifiers must agree,
// so an empty list is renderable.
bool Property::IsRenderable()
{
    if (m_flags & kRenderableUnknown)
    {
        bool renderable = true;
        for (uint32_t i = 0; i < EntryCount() && renderable; ++i)
            renderable = Entries()[i].modifier->IsRenderable();
        m_flags = (m_flags & ~kRenderableMask) | (renderable ? kRenderable : 0);
    }
    return (m_flags & kRenderableMask) == kRenderable;
}

// One instanced modifier is enough, so an empty list is not instanced.
bool Property::IsInstanced()
{
    if (m_flags & kInstancedUnknown)
    {
        bool instanced = false;
        for (uint32_t i = 0; i < EntryCount() && !instanced; ++i)
            instanced = Entries()[i].modifier->IsInstanced();
        m_flags = (m_flags & ~kInstancedMask) | (instanced ? kInstanced : 0);
    }
    return (m_flags & kInstancedMask) == kInstanced;
}
} // namespace ZorRenderer
