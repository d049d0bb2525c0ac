// BufferReference: the stored form, with the contents read back from the device when saving
// and uploaded through the render thread when loading.
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/LinkShape.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/StreamingContext.h"

namespace ZorRenderer
{
namespace
{
// True when every byte of a record is some component of its elements, so that swapping
// component by component keeps them all.
bool SwapsWholeRecords(const InputLayout& layout)
{
    if (layout.GetElementCount() == 0)
        return false;
    for (uint32_t i = 0; i < layout.GetElementCount(); ++i)
    {
        const uint32_t format = uint32_t(layout.GetElement(i).format);
        const uint32_t itemBits = GetFormatBitSize(format);
        const uint32_t componentBits = GetFormatComponentBitSize(format);
        if (itemBits == 0 || componentBits < 8 || componentBits % 8 != 0 || itemBits % componentBits != 0)
            return false;
    }
    return true;
}

} // namespace

void RetrieveContents(RenderThread& thread, BufferUpdate& block, std::chrono::microseconds poll)
{
    if (!thread.HasDevice() || !thread.IsRunning())
    {
        std::memset(block.data, 0, block.length);
        return;
    }
    if (thread.IsCurrent())
    {
        thread.GetRenderer()->RetrieveDeviceData(block);
        return;
    }
    spQuery query = thread.CreateQuery(__FILE__, __LINE__);
    thread.QueueRetrieveDeviceData(&block);
    // A render thread that stops meanwhile drops the work, which cancels the query.
    while (query->GetStatus() != QueryBase::STATUS_DONE &&
           query->GetStatus() != QueryBase::STATUS_CANCELLED && thread.IsRunning())
        std::this_thread::sleep_for(poll);
}

namespace
{

// The contents in the stream's order: record by record when the stream swaps and the layout
// swaps whole records, else as bytes.
void TransferContents(BufferReference& reference, Serializer& serializer, unsigned char* data)
{
    SerializationManager& manager = serializer.GetManager();
    const uint32_t stride = reference.GetStride();
    const bool swapped = manager.GetSwap() && !(reference.m_flags & BBF_RESOURCE_INDEXBUFFER16) &&
                         reference.m_pLayout && SwapsWholeRecords(*reference.m_pLayout) && stride != 0;
    if (!swapped)
    {
        manager.TransferBytes(data, reference.m_size);
        return;
    }
    const uint32_t records = reference.m_size / stride;
    reference.m_pLayout->SerializeData(serializer, data, records);
    manager.TransferBytes(data + size_t(records) * stride, reference.m_size - records * stride);
}
} // namespace

void BufferReference::KeepPositionBounds(const unsigned char* data)
{
    uint32_t offset = 0;
    uint32_t size = 0;
    GetOffsetAndSize("POSITION", offset, size);
    const uint32_t stride = GetStride();
    if (size < 3 * sizeof(float) || stride == 0 || offset + size > stride)
        return;
    for (uint32_t at = offset; at + 3 * sizeof(float) <= m_size; at += stride)
    {
        float xyz[3];
        std::memcpy(xyz, data + at, sizeof(xyz));
        m_positionBounds.AddPoint({xyz[0], xyz[1], xyz[2]});
    }
}

BufferReference* BufferReference::MakeForRead(SerializationManager&, uint32_t)
{
    auto* reference = new BufferReference();
    reference->AddRef();
    return reference;
}

void BufferReference::ReleaseMadeForRead(SerializationManager& manager, BufferReference* reference)
{
    if (reference->DecrementCount() != 0)
        return;
    RenderThread* thread = FindStreamingRenderThread(manager);
    if (!reference->HasDeviceSide() || !thread)
    {
        delete reference;
        return;
    }
    // Its device side goes on the render thread, by the release of one more count.
    reference->AddRef();
    thread->DeleteBuffer(reference);
}

void BufferReference::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    const bool reading = serializer.IsReading();
    serializer.SerializeUInt(&m_flags);
    InputLayout::Serialize(serializer, m_pLayout);
    serializer.SerializeUInt(&m_size);
    serializer.SerializeUInt(&m_width);
    serializer.SerializeUInt(&m_height);
    serializer.SerializeInt16(&m_depth);
    serializer.SerializeUInt(&m_access);
    if (serializer.HasFailed())
        return;
    // A shape's read keeps the contents itself: no render thread takes part.
    LinkShape* shape = reading ? LinkShape::ForRun(manager) : nullptr;
    RenderThread* thread = shape ? nullptr : FindStreamingRenderThread(manager);
    if (!thread && !shape)
    {
        Common::EngineAssert(LOG_POS, "No Render thread while streaming");
        serializer.Fail("buffer contents need a render thread");
        return;
    }
    if ((m_flags & BBF_RESOURCE_CONSTANTS) || serializer.IsSkipping() || m_size == 0)
        return;
    if (reading)
    {
        // Sizes come from the file: nothing is allocated for contents the stream cannot hold.
        const int64_t remaining = manager.GetRemaining();
        const uint64_t limit = remaining >= 0 ? uint64_t(remaining) : SerializationManager::kMaxArrayBytes;
        if (m_size > limit)
        {
            serializer.Fail("buffer contents larger than the rest of the stream");
            return;
        }
    }
    if (shape)
    {
        std::vector<uint8_t> contents(m_size);
        TransferContents(*this, serializer, contents.data());
        if (!serializer.HasFailed())
            shape->KeepContents(this, std::move(contents));
        return;
    }
    BufferUpdatePtr block = AllocateBufferUpdate(this, m_size);
    if (!block)
    {
        serializer.Fail("no memory for buffer contents");
        return;
    }
    if (!reading)
        RetrieveContents(*thread, *block, std::chrono::microseconds(200));
    TransferContents(*this, serializer, block->data);
    if (!reading || serializer.HasFailed())
        return;
    KeepPositionBounds(block->data);
    AddRef();
    thread->UpdateBuffer(std::move(block));
    thread->DeleteBuffer(this);
}
} // namespace ZorRenderer
