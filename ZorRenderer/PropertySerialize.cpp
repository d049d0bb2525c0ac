// The stored form of a property: mask, buffers, modifiers, shader name and material pack, with
// the checks and the steps that follow a read.
#include <string>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/LinkShape.h"
#include "ZorRenderer/MaterialLibrary.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/StreamingContext.h"

namespace ZorRenderer
{
// A heap entry is stored as its modifier reference alone.
namespace SerialDetail
{
template <> struct MinBytes<Property::PropMod>
{
    static constexpr uint64_t value = 8;
};
template <> struct Transfer<Property::PropMod>
{
    static void Run(SerializationManager& manager, Property::PropMod& entry)
    {
        QueuePointer(manager, &entry.modifier, false);
    }
};
} // namespace SerialDetail

namespace
{
// The array head and its elements, queued behind the fields before it (no flush of its own,
// so that the objects of every field follow the in-place count and the shader name).
void QueueArray(SerializationManager& manager, Common::TArray<Property::PropMod>& array)
{
    if (!manager.CanTransfer())
        return;
    if (manager.IsReading())
        array.Clear();
    int32_t count = int32_t(array.Count());
    int64_t id = 0;
    if (!manager.TransferContainerHead(&count, &id, array.Data() != nullptr && count > 0,
                                       SerialDetail::MinBytes<Property::PropMod>::value,
                                       sizeof(Property::PropMod)))
        return;
    manager.QueueArray<Property::PropMod>(id, &array, count, false, false);
}
} // namespace

void Property::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    const bool reading = serializer.IsReading();
    if (reading)
    {
        ClearModifiers();
        m_readHeap.Clear();
    }
    else if (serializer.IsSkipping() && m_pDeviceMap)
    {
        // The release walk of a scene: the recorded parameter blocks go first.
        if (RenderThread* thread = FindStreamingRenderThread(manager))
            thread->DeleteParameterBlocks(m_pDeviceMap);
    }
    serializer.SerializeUInt(&m_stepMask);
    serializer.SerializeByte(&m_unique);
    // A unique property stores none of its buffers (the fields queued stay alive to the flush).
    BufferReference* none[3] = {};
    for (int i = 0; i < 3; ++i)
        serializer.SerializePointer(!reading && m_unique ? &none[i] : &m_pBuffers[i]);
    for (PropMod& entry : m_inPlace)
        serializer.SerializePointer(&entry.modifier);
    Common::TArray<PropMod> noHeap;
    QueueArray(manager, reading ? m_readHeap : m_inPlaceCount == kOnHeap ? m_heap : noHeap);
    serializer.SerializeInteger(&m_inPlaceCount);
    std::string fullName = !reading && m_pShader ? m_pShader->GetFullName() : std::string();
    serializer.SerializeText(&fullName);
    uint8_t definesFlag = !reading && m_pShader ? m_pShader->GetDefinesFlag() : 0;
    serializer.SerializeByte(&definesFlag);
    manager.Flush();
    serializer.SerializeUInt(&m_packKey);
    if (!reading)
        return;
    if (!CheckRead(serializer))
    {
        ForgetRead();
        return;
    }
    FinishRead(serializer, fullName.c_str(), definesFlag);
}

bool Property::CheckRead(Serializer& serializer)
{
    if (serializer.HasFailed())
        return false;
    if (m_inPlaceCount < 0 || m_inPlaceCount > kOnHeap)
    {
        serializer.Fail("a property's in-place count is out of range");
        return false;
    }
    const bool onHeap = m_inPlaceCount == kOnHeap;
    for (int32_t i = 0; i < kInPlace; ++i)
    {
        if (onHeap && m_inPlace[i].modifier)
        {
            serializer.Fail("a property's modifiers are both in place and on the heap");
            return false;
        }
        // Entries past the count are never written; they stay out of the list.
        if (i >= m_inPlaceCount)
            m_inPlace[i] = PropMod();
    }
    if (!onHeap && m_readHeap.Count() != 0)
    {
        serializer.Fail("a property's modifiers are both in place and on the heap");
        return false;
    }
    for (BufferReference* buffer : m_pBuffers)
    {
        if (buffer && !(buffer->m_flags & BBF_RESOURCE_CONSTANTS))
        {
            serializer.Fail("a property's buffer holds no constants");
            return false;
        }
    }
    return true;
}

void Property::ForgetRead()
{
    // Nothing was counted yet: the run frees what it made.
    for (PropMod& entry : m_inPlace)
        entry = PropMod();
    m_heap.Clear();
    m_inPlaceCount = 0;
    for (BufferReference*& buffer : m_pBuffers)
        buffer = nullptr;
    m_pShader = nullptr;
}

void Property::FinishRead(Serializer& serializer, const char* fullName, uint8_t definesFlag)
{
    SerializationManager& manager = serializer.GetManager();
    // The list as the entries read; entries without a modifier are dropped.
    PropMod read[kInPlace];
    int32_t inPlace = 0;
    for (int32_t i = 0; i < kInPlace; ++i)
        if (m_inPlace[i].modifier)
            read[inPlace++] = m_inPlace[i];
    const bool onHeap = m_inPlaceCount == kOnHeap;
    for (PropMod& entry : m_inPlace)
        entry = PropMod();
    m_inPlaceCount = 0;
    m_heap.Clear();
    if (onHeap)
    {
        m_inPlaceCount = kOnHeap;
        for (const PropMod& entry : m_readHeap)
            if (entry.modifier)
                m_heap.Add(entry);
    }
    else
    {
        for (int32_t i = 0; i < inPlace; ++i)
            m_inPlace[i] = read[i];
        m_inPlaceCount = inPlace;
    }
    PropMod* entries = Entries();
    for (uint32_t i = 0; i < EntryCount(); ++i)
    {
        entries[i] = MakeEntry(entries[i].modifier);
        if (!entries[i].modifier->IsOrphan())
            entries[i].modifier->AddRef();
    }
    // A shape's property is never drawn: it keeps no buffers (the run frees them), no shader
    // and no pack.
    const bool shape = LinkShape::ForRun(manager) != nullptr;
    if (m_unique || shape)
        for (BufferReference*& buffer : m_pBuffers)
            buffer = nullptr;
    for (BufferReference* buffer : m_pBuffers)
        if (buffer)
            buffer->AddRef();
    serializer.AddUndo(this, &UndoRead);
    m_flags = kRenderableUnknown | kInstancedUnknown | kTextureSetChanged;
    if (!serializer.IsSkipping() && !shape)
    {
        m_pShader = nullptr;
        if (fullName[0])
        {
            std::string name = fullName;
            const char* defines = Shader::SplitShaderName(name.data());
            Bucket* bucket = manager.GetBucket();
            m_pShader = bucket ? bucket->GetShader(name.c_str(), defines, definesFlag) : nullptr;
            if (!m_pShader)
                ENGINE_ASSERT(false, "Shader is missing from library");
        }
        ApplyPackAfterRead(serializer);
    }
    ResetVersions();
    SetLastKey(0xFFFFFFFFu, 0xFFFFFFFFu);
}

void Property::ApplyPackAfterRead(Serializer& serializer)
{
    RenderThread* thread = FindStreamingRenderThread(serializer.GetManager());
    if (!thread)
    {
        ENGINE_ASSERT(false, "No Render thread while streaming");
        return;
    }
    const MaterialLibrary* library = thread->GetMaterialLibrary();
    if (!library || m_packKey == kNoPack)
        return;
    if (m_packKey != kShaderPack)
    {
        library->ApplyPack(m_packKey, this);
        return;
    }
    if (!m_pShader)
        return;
    if (!library->ApplyPack(m_pShader->GetId(), this))
        library->ApplyPackByName(m_pShader->GetName().c_str(), this);
}

void Property::UndoRead(void* target)
{
    auto* property = static_cast<Property*>(target);
    property->ClearModifiers();
    // The run's own count keeps a buffer it made until the run lets it go.
    for (BufferReference*& buffer : property->m_pBuffers)
    {
        if (buffer)
            buffer->DecrementCount();
        buffer = nullptr;
    }
    property->m_pShader = nullptr;
}
} // namespace ZorRenderer
