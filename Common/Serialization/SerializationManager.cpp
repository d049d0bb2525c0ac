// SerializationManager: the run, its primitives on the stream, the flush and the undo of a failed read.
#include "Common/Serialization/SerializationManager.h"

#include <cinttypes>
#include <cstring>

#include "Common/Logger.h"

namespace ZorRenderer
{
bool SerializationManager::BeginRun(IOSTreamBase* stream, int32_t context, int32_t swap)
{
    if (!stream)
    {
        LogMessage(LOG_POS, "No Stream : can't serialize !");
        return false;
    }
    ClearRun();
    m_pStream = stream;
    m_bReading = stream->IsReading();
    m_iContext = context;
    m_iSwap = swap;
    return true;
}

bool SerializationManager::EndRun()
{
    Flush();
    const bool reading = IsReading();
    m_pStream = nullptr;
    m_bReading = false;
    m_iContext = 0;
    const bool ok = !m_bFailed;
    if (!ok && reading)
        Rollback();
    m_created.clear(); // what a good read made belongs to the objects that point to it now
    m_targets.clear();
    ClearRun();
    return ok;
}

void SerializationManager::ClearRun()
{
    m_pending.clear();
    m_done.clear();
    m_nodes.clear();
    m_objectIds.clear();
    m_nextId = 1;
    m_iDepth = 0;
    m_bFailed = false;
}

void SerializationManager::Rollback()
{
    // Fields first, newest first (fields inside made objects and buffers are set after those
    // were made), while everything they lie in still exists; then what was made.
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it)
        it->reset(it->target);
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
        it->destroy(it->object);
    m_targets.clear();
    m_created.clear();
}

bool SerializationManager::CanTransfer()
{
    if (!m_pStream)
    {
        LogMessage(LOG_POS, "No Stream : can't serialize !");
        return false;
    }
    return !m_bFailed;
}

void SerializationManager::Fail(const char* reason)
{
    if (m_bFailed)
        return;
    m_bFailed = true;
    const uint64_t position = m_pStream ? m_pStream->GetPosition() : 0;
    LogMessage(LOG_POS, "Serializer: %s at byte %" PRIu64, reason, position);
}

void SerializationManager::TransferWord(uint64_t* word, uint32_t width)
{
    if (!CanTransfer())
        return;
    unsigned char bytes[8];
    if (m_bReading)
    {
        if (!m_pStream->ReadExact(bytes, width))
        {
            Fail("the stream ends inside a value");
            return;
        }
        *word = DecodeWord(bytes, width);
        return;
    }
    EncodeWord(bytes, *word, width);
    if (!m_pStream->WriteExact(bytes, width))
        Fail("the stream refused a value");
}

void SerializationManager::TransferBool(bool* value)
{
    uint64_t word = IsReading() ? 0 : (*value ? 1 : 0);
    TransferWord(&word, 1);
    if (IsReading() && !m_bFailed)
        *value = word != 0;
}

void SerializationManager::TransferBytes(void* data, uint32_t length)
{
    if (length == 0 || !CanTransfer())
        return;
    if (IsReading())
    {
        if (!m_pStream->ReadExact(data, length))
            Fail("the stream ends inside a block of bytes");
        return;
    }
    if (!m_pStream->WriteExact(data, length))
        Fail("the stream refused a block of bytes");
}

int64_t SerializationManager::GetRemaining() const
{
    if (!m_pStream)
        return -1;
    const int size = m_pStream->GetSize();
    if (size < 0)
        return -1;
    const uint64_t position = m_pStream->GetPosition();
    return position >= uint64_t(size) ? 0 : int64_t(uint64_t(size) - position);
}

bool SerializationManager::CheckCount(int64_t count, uint64_t minBytesEach, uint64_t elementSize)
{
    if (count < 0)
    {
        Fail("a negative element count");
        return false;
    }
    const int64_t remaining = GetRemaining();
    if (remaining >= 0 && uint64_t(count) > uint64_t(remaining) / (minBytesEach ? minBytesEach : 1))
    {
        Fail("an element count larger than the rest of the stream");
        return false;
    }
    if (uint64_t(count) > kMaxArrayBytes / (elementSize ? elementSize : 1))
    {
        Fail("an element count beyond the largest array");
        return false;
    }
    return true;
}

bool SerializationManager::TransferContainerHead(int32_t* count, int64_t* id, bool present, uint64_t minBytesEach,
                                                 uint64_t elementSize)
{
    if (m_bReading)
        *count = 0;
    TransferValue(count);
    *id = m_bReading ? 0 : NewArrayId(present);
    TransferValue(id);
    if (m_bFailed || !m_bReading)
        return !m_bFailed;
    if (!CheckCount(*count, minBytesEach, elementSize))
        return false;
    if (*count > 0 && *id == 0)
    {
        Fail("an array of elements has no buffer id");
        return false;
    }
    return true;
}

int64_t SerializationManager::GetObjectId(const void* object, const void* typeTag)
{
    if (!object)
        return 0;
    const auto [it, added] = m_objectIds.try_emplace(ObjectKey{object, typeTag}, m_nextId);
    if (added)
        ++m_nextId;
    return it->second;
}

void SerializationManager::Queue(int64_t id, std::unique_ptr<Node> node)
{
    m_pending.push_back(PendingEntry{id, std::move(node)});
}

bool SerializationManager::EnterObject()
{
    if (m_iDepth >= kMaxDepth)
    {
        Fail("objects nested too deep");
        return false;
    }
    ++m_iDepth;
    return true;
}

bool SerializationManager::Claim(Node& first, const Node& reference)
{
    if (!reference.IsOwning())
        return true;
    if (first.IsClaimed())
    {
        Fail("an owned object is named by two owners");
        return false;
    }
    first.Claim();
    return true;
}

void SerializationManager::Flush()
{
    std::vector<PendingEntry> batch;
    while (!m_pending.empty())
    {
        if (m_bFailed)
        {
            m_pending.clear();
            return;
        }
        batch.clear();
        batch.swap(m_pending);
        for (PendingEntry& entry : batch)
        {
            if (m_bFailed)
                break;
            Node* node = entry.node.get();
            Node* existing = nullptr;
            if (entry.id != 0)
            {
                const auto [found, added] = m_done.try_emplace(entry.id, node);
                if (added)
                    m_nodes.push_back(std::move(entry.node));
                else
                    existing = found->second;
                if (!Claim(*found->second, *node))
                    break;
            }
            node->Serialize(*this, m_pStream, entry.id, existing);
        }
    }
}
} // namespace ZorRenderer
