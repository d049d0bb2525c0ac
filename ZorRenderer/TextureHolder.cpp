// TextureHolder: the size command, the stored form and the streaming count.
#include "ZorRenderer/TextureHolder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/PropertyVisitor.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/StreamingContext.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
namespace
{
// The three streaming updates, through the run's render thread and bucket.
enum class StreamingUpdate
{
    Acquire,
    Release,
    Refresh,
};

void QueueStreamingUpdate(SerializationManager& manager, Texture* texture, StreamingUpdate update)
{
    RenderThread* thread = FindStreamingRenderThread(manager);
    if (!thread)
    {
        ENGINE_ASSERT(false, "No render thread or bucket specify");
        return;
    }
    // Can be null even with a thread, when that thread came from RenderThread::GetInstance.
    Bucket* bucket = manager.GetBucket();
    switch (update)
    {
    case StreamingUpdate::Acquire:
        thread->AcquireStreamingTexture(texture, bucket);
        break;
    case StreamingUpdate::Release:
        thread->ReleaseStreamingTexture(texture, bucket);
        break;
    case StreamingUpdate::Refresh:
        thread->RefreshStreamingTexture(texture, bucket);
        break;
    }
}

// One count less; true when none is left.
bool DropStreamingCount(Texture& texture)
{
    // The value is the count after the drop: 1 gives 0 and true, 2 gives 1 and false, and 0 gives
    // -1, which asserts and answers false so that no update is queued.
    const int32_t left = texture.RemoveStreamingReference();
    if (left < 0)
        ENGINE_ASSERT(false, "Negative Texture Streaming Refcount");
    return left == 0;
}
} // namespace

// Changes the pointer and flags only; the streaming counts of the old and the new texture stay as
// they are.
void TextureHolder::SetTexture(Texture* texture, bool publishSize, bool streamed)
{
    m_pTexture = texture;
    m_publishSize = publishSize ? 1 : 0;
    m_streamed = streamed ? 1 : 0;
    Touch();
}

bool TextureHolder::Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*)
{
    if (!m_publishSize || !m_pTexture)
        return true;
    if (!block)
    {
        ENGINE_ASSERT(false,
                      "Set constant set but no buffer to update for TextureHolder : TextureHolder added "
                      "after Property::Init ?");
        return false;
    }
    // A slot named "Diffuse" gets the constant "DiffuseSIZE".
    const std::string name = std::string(m_pTexture->GetName()) + "SIZE";
    // The 16 bytes are the four floats that WriteSize produces. It reads the size when the command
    // runs, so a later change of the texture's size needs no new layout.
    CreateCommandLayout<TextureHolder>(block->layout, &TextureHolder::WriteSize, 0, name.c_str(), 16, 0);
    return false;
}

void TextureHolder::WriteSize(unsigned char* destination, uint32_t size, PropertyApplyContext&, uint32_t)
{
    if (!m_pTexture)
        return;
    const float width = float(m_pTexture->GetWidth());
    const float height = float(m_pTexture->GetHeight());
    // A 256 x 128 texture gives 256, 128, 0.00390625, 0.0078125. A texture without a buffer
    // reference reports 0 x 0, and the tests keep that from dividing by zero.
    const float values[4] = {width, height, width > 0 ? 1.0f / width : 0.0f,
                             height > 0 ? 1.0f / height : 0.0f};
    std::memcpy(destination, values, std::min<uint32_t>(size, sizeof(values)));
}

uint32_t TextureHolder::GetSortKey() const
{
    // Where pointers are 64 bits wide this keeps the low half, so the key serves for grouping and
    // is no proof that two textures are the same.
    return uint32_t(reinterpret_cast<uintptr_t>(m_pTexture));
}

bool TextureHolder::IsReady() const
{
    return m_pTexture && m_pTexture->IsReady();
}

bool TextureHolder::Accept(PropertyVisitor& visitor)
{
    return visitor.VisitTextureHolder(*this);
}

void TextureHolder::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    const bool reading = serializer.IsReading();
    const bool skipping = serializer.IsSkipping();
    TextureDesc desc;
    // Without a texture an empty descriptor is written, so the stored form keeps the same fields
    // in the same order.
    if (!reading && m_pTexture)
        desc = m_pTexture->m_desc;
    desc.Serialize(Serializer(manager));
    if (reading && !skipping)
    {
        // Cleared first so that flags from an earlier state do not outlive a failed read. A
        // skipping walk leaves them, as it tests m_streamed below.
        m_publishSize = 0;
        m_streamed = 0;
    }
    serializer.SerializeByte(&m_publishSize);
    serializer.SerializeByte(&m_streamed);
    // After a failure the descriptor cannot be relied on, so the held texture and the counts stay
    // untouched.
    if (serializer.HasFailed())
        return;
    if (!reading)
    {
        // An ordinary write changes no count; just the skipping walk does.
        if (skipping && m_streamed && m_pTexture)
            CountSkippedWrite(manager);
        return;
    }
    if (skipping)
    {
        if (m_streamed && m_pTexture)
            CountSkippedRead(manager);
        return;
    }
    Bucket* bucket = manager.GetBucket();
    int32_t status = TextureLibrary::STATUS_FOUND;
    m_pTexture = bucket ? bucket->GetTexture(desc, &status) : nullptr;
    Touch();
    if (m_pTexture)
        CountRead(manager, status);
}

void TextureHolder::CountRead(SerializationManager& manager, int32_t status)
{
    if (m_streamed)
    {
        // The count is tested before this holder adds itself, otherwise it could not be 0. A
        // texture with STATUS_LOADING needs no Acquire, as the bucket has just started its load.
        if (status == TextureLibrary::STATUS_FOUND && m_pTexture->GetStreamingCount() == 0)
            QueueStreamingUpdate(manager, m_pTexture, StreamingUpdate::Acquire);
        else if (status == TextureLibrary::STATUS_ALIAS)
            QueueStreamingUpdate(manager, m_pTexture, StreamingUpdate::Refresh);
    }
    m_pTexture->AddStreamingReference();
}

void TextureHolder::CountSkippedRead(SerializationManager& manager)
{
    if (DropStreamingCount(*m_pTexture))
        QueueStreamingUpdate(manager, m_pTexture, StreamingUpdate::Acquire);
    m_pTexture->AddStreamingReference();
}

// The count stays lowered: the walk that takes it from 1 to 0 queues the Release, one that takes
// it from 3 to 2 queues nothing.
void TextureHolder::CountSkippedWrite(SerializationManager& manager)
{
    if (DropStreamingCount(*m_pTexture))
        QueueStreamingUpdate(manager, m_pTexture, StreamingUpdate::Release);
}
} // namespace ZorRenderer
