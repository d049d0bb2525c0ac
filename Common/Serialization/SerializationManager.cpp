// SerializationManager: the run, its primitives on the stream and its memory window, the flush
// and the undo of a failed read.
#include "Common/Serialization/SerializationManager.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstring>

#include "Common/Logger.h"

namespace ZorRenderer
{
namespace
{
// Little-endian, or big-endian with the swap option.
uint64_t DecodeWord(const unsigned char* bytes, uint32_t width, bool big)
{
    switch (width)
    {
    case 1:
        return bytes[0];
    case 2:
        return Common::LoadOrdered<uint16_t>(bytes, big);
    case 4:
        return Common::LoadOrdered<uint32_t>(bytes, big);
    default:
        return Common::LoadOrdered<uint64_t>(bytes, big);
    }
}

void EncodeWord(unsigned char* bytes, uint64_t value, uint32_t width, bool big)
{
    switch (width)
    {
    case 1:
        bytes[0] = static_cast<unsigned char>(value);
        break;
    case 2:
        Common::StoreOrdered<uint16_t>(bytes, uint16_t(value), big);
        break;
    case 4:
        Common::StoreOrdered<uint32_t>(bytes, uint32_t(value), big);
        break;
    default:
        Common::StoreOrdered<uint64_t>(bytes, value, big);
        break;
    }
}
} // namespace

bool SerializationManager::BeginRun(IOSTreamBase* stream, int32_t context, int32_t swap)
{
    if (!stream)
    {
        LogMessage(LOG_POS, "No Stream : can't serialize !");
        return false;
    }
    ClearRun();
    TakeSpareTables();
    m_pStream = stream;
    m_bReading = stream->IsReading();
    m_iContext = context;
    m_iSwap = swap;
    // A stream read holds at most one id per 8 bytes, so the ids of a sound stream are below
    // that; ids beyond it (damaged ones) go to the hash map and cost no memory by their value.
    const int size = stream->GetSize();
    m_iReadSize = m_bReading ? size : -1; // a stream being read keeps its size
    m_denseLimit = !m_bReading ? int64_t(INT32_MAX) : size >= 0 ? int64_t(size / 8 + 1) : int64_t(1) << 16;
    return true;
}

bool SerializationManager::EndRun()
{
    Flush();
    SyncStream();
    const bool reading = IsReading();
    m_pStream = nullptr;
    m_bReading = false;
    m_iContext = 0;
    const bool ok = !m_bFailed;
    if (!ok && reading)
        Rollback();
    // What a good read made belongs to the objects that point to it now; counted objects lose
    // the run's count.
    if (m_bCountedMade)
        for (auto it = m_tables.created.rbegin(); it != m_tables.created.rend(); ++it)
            if (it->release)
                it->release(*this, it->object);
    m_tables.created.clear();
    m_tables.targets.clear();
    ClearRun();
    return ok;
}

struct SerializationManager::SpareGuard
{
    // Plain values, so they stay readable while the thread's other objects are destroyed
    // (a manager that goes after the guard frees its tables itself).
    static thread_local Tables* s_pSpare;
    static thread_local bool s_bEnded;
    SpareGuard() = default;
    SpareGuard(const SpareGuard&) = delete;
    SpareGuard& operator=(const SpareGuard&) = delete;
    ~SpareGuard()
    {
        delete s_pSpare;
        s_pSpare = nullptr;
        s_bEnded = true;
    }
};
thread_local SerializationManager::Tables* SerializationManager::SpareGuard::s_pSpare = nullptr;
thread_local bool SerializationManager::SpareGuard::s_bEnded = false;

SerializationManager::~SerializationManager()
{
    // One set of tables is kept per thread, up to a size, for the next manager.
    const size_t bytes = m_tables.CapacityBytes();
    if (SpareGuard::s_bEnded || SpareGuard::s_pSpare || bytes == 0 || bytes > kMaxHandedOnBytes)
        return;
    static thread_local SpareGuard s_guard;
    m_tables.Clear();
    SpareGuard::s_pSpare = new Tables(std::move(m_tables));
}

void SerializationManager::TakeSpareTables()
{
    // Once per manager, and only while it holds nothing of its own: a manager made for one
    // save starts with the memory the last one of this thread grew.
    if (m_bTablesTaken)
        return;
    m_bTablesTaken = true;
    if (!SpareGuard::s_pSpare || m_tables.CapacityBytes() != 0)
        return;
    m_tables = std::move(*SpareGuard::s_pSpare);
    delete SpareGuard::s_pSpare;
    SpareGuard::s_pSpare = nullptr;
}

void SerializationManager::Tables::Clear()
{
    pending.clear();
    for (std::vector<PendingEntry>& batch : batches)
        batch.clear();
    denseDone.clear();
    done.Clear();
    records.clear();
    objectIds.Clear();
    created.clear();
    targets.clear();
    fieldRunIds.clear();
}

size_t SerializationManager::Tables::CapacityBytes() const
{
    size_t bytes = pending.capacity() * sizeof(PendingEntry) + denseDone.capacity() * sizeof(int32_t) +
                   records.capacity() * sizeof(DoneRecord) + created.capacity() * sizeof(Created) +
                   targets.capacity() * sizeof(Target) + fieldRunIds.capacity() * sizeof(int64_t) +
                   done.CapacityBytes() + objectIds.CapacityBytes();
    for (const std::vector<PendingEntry>& batch : batches)
        bytes += batch.capacity() * sizeof(PendingEntry);
    return bytes;
}

void SerializationManager::ClearRun()
{
    m_pWindow = m_pCursor = m_pWindowEnd = nullptr;
    m_tables.Clear();
    m_flushDepth = 0;
    m_nextId = 1;
    m_bForceIO = false;
    m_iDepth = 0;
    m_bFailed = false;
    m_bCountedMade = false;
}

void SerializationManager::Rollback()
{
    // Fields first, newest first (fields inside made objects and buffers are set after those
    // were made), while everything they lie in still exists; then what was made.
    for (auto it = m_tables.targets.rbegin(); it != m_tables.targets.rend(); ++it)
        it->reset(it->target);
    for (auto it = m_tables.created.rbegin(); it != m_tables.created.rend(); ++it)
    {
        if (it->release)
            it->release(*this, it->object);
        else
            it->destroy(it->object);
    }
    m_tables.targets.clear();
    m_tables.created.clear();
}

bool SerializationManager::CanTransferAfterAll()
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
    SyncStream();
    const uint64_t position = m_pStream ? m_pStream->GetPosition() : 0;
    LogMessage(LOG_POS, "Serializer: %s at byte %" PRIu64, reason, position);
}

void SerializationManager::SyncStream()
{
    if (m_pStream && m_pCursor != m_pWindow)
    {
        const uint32_t used = uint32_t(m_pCursor - m_pWindow);
        if (m_bReading)
            m_pStream->Skip(used);
        else
            m_pStream->CommitWritten(used);
    }
    m_pWindow = m_pCursor = m_pWindowEnd = nullptr;
}

bool SerializationManager::RefillWindow(uint32_t length)
{
    SyncStream();
    uint32_t size = 0;
    if (m_bReading)
    {
        const unsigned char* window = nullptr;
        size = m_pStream->GetReadWindow(&window);
        m_pWindow = const_cast<unsigned char*>(window); // only ever read from
    }
    else
        size = m_pStream->GetWriteWindow(&m_pWindow);
    if (!m_pWindow || size < length)
    {
        m_pWindow = nullptr;
        return false;
    }
    m_pCursor = m_pWindow;
    m_pWindowEnd = m_pWindow + size;
    m_windowStart = m_pStream->GetPosition();
    return true;
}

uint64_t SerializationManager::GetPosition() const
{
    // While the run holds a window the stream stands where the window starts.
    if (m_pWindow)
        return m_windowStart + uint64_t(m_pCursor - m_pWindow);
    return m_pStream ? m_pStream->GetPosition() : 0;
}

void SerializationManager::TransferWord(uint64_t* word, uint32_t width)
{
    if (!CanTransfer())
        return;
    if (unsigned char* window = TakeWindow(width))
    {
        if (m_bReading)
            *word = DecodeWord(window, width, m_iSwap != 0);
        else
            EncodeWord(window, *word, width, m_iSwap != 0);
        return;
    }
    unsigned char bytes[8];
    if (m_bReading)
    {
        if (!m_pStream->ReadExact(bytes, width))
        {
            Fail("the stream ends inside a value");
            return;
        }
        *word = DecodeWord(bytes, width, m_iSwap != 0);
        return;
    }
    EncodeWord(bytes, *word, width, m_iSwap != 0);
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

void SerializationManager::TransferBytesAfterAll(void* data, uint32_t length)
{
    if (length == 0 || !CanTransfer())
        return;
    if (unsigned char* window = TakeWindow(length))
    {
        if (IsReading())
            std::memcpy(data, window, length);
        else
            std::memcpy(window, data, length);
        return;
    }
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
    const int size = m_bReading ? m_iReadSize : m_pStream->GetSize();
    if (size < 0)
        return -1;
    const uint64_t position = GetPosition();
    return position >= uint64_t(size) ? 0 : int64_t(uint64_t(size) - position);
}

bool SerializationManager::CheckCount(int64_t count, uint64_t minBytesEach, uint64_t elementSize)
{
    if (count < 0)
    {
        Fail("a negative element count");
        return false;
    }
    // count > floor(a / b) exactly when count * b > a (b >= 1), without a division; a product
    // that overflows is larger than any a.
    const auto exceeds = [](uint64_t n, uint64_t each, uint64_t limit)
    {
        uint64_t product = 0;
        return __builtin_mul_overflow(n, each ? each : 1, &product) || product > limit;
    };
    const int64_t remaining = GetRemaining();
    if (remaining >= 0 && exceeds(uint64_t(count), minBytesEach, uint64_t(remaining)))
    {
        Fail("an element count larger than the rest of the stream");
        return false;
    }
    if (exceeds(uint64_t(count), elementSize, kMaxArrayBytes))
    {
        Fail("an element count beyond the largest array");
        return false;
    }
    return true;
}

bool SerializationManager::TransferContainerHeadAfterAll(int32_t* count, int64_t* id, bool present,
                                                         uint64_t minBytesEach, uint64_t elementSize)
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
    const auto [found, added] = m_tables.objectIds.FindOrAdd(ObjectKey{object, typeTag}, m_nextId);
    if (added)
        ++m_nextId;
    return *found;
}

bool SerializationManager::Claim(DoneRecord& first, bool owning)
{
    if (!owning)
        return true;
    if (first.claimed)
    {
        Fail("an owned object is named by two owners");
        return false;
    }
    first.claimed = true;
    return true;
}

int32_t& SerializationManager::RecordSlotAfterAll(int64_t id)
{
    if (id > 0 && id <= m_denseLimit)
    {
        if (uint64_t(id) >= m_tables.denseDone.size())
            m_tables.denseDone.resize(
                size_t(std::min(std::max(id + 1, int64_t(m_tables.denseDone.size()) * 2), m_denseLimit + 1)),
                -1);
        return m_tables.denseDone[size_t(id)];
    }
    return *m_tables.done.FindOrAdd(id, -1).first;
}

void SerializationManager::FlushPending()
{
    // Each nesting level takes the pending entries over into its own list; the lists stay
    // in the manager, so their memory is reused by every flush of every run.
    if (m_flushDepth == m_tables.batches.size())
        m_tables.batches.emplace_back();
    std::vector<PendingEntry>& batch = m_tables.batches[m_flushDepth];
    ++m_flushDepth;
    while (!m_tables.pending.empty())
    {
        if (m_bFailed)
        {
            m_tables.pending.clear();
            break;
        }
        batch.clear();
        batch.swap(m_tables.pending);
        for (const PendingEntry& entry : batch)
        {
            if (m_bFailed)
                break;
            TransferEntry(entry);
        }
    }
    batch.clear();
    --m_flushDepth;
}

bool SerializationManager::OpenLaterRecord(bool owning, int32_t& index, const DoneRecord*& existing)
{
    if (index < 0)
    {
        // A later reference to a buffer's id.
        if (owning && index == kArrayClaimed)
        {
            Fail("an owned object is named by two owners");
            return false;
        }
        if (owning)
            index = kArrayClaimed;
        existing = &kArrayRecord;
        return true;
    }
    DoneRecord& first = m_tables.records[size_t(index)];
    if (!Claim(first, owning))
        return false;
    // The transfer reads the record before it adds any other (the records may move then).
    existing = &first;
    return true;
}
} // namespace ZorRenderer
