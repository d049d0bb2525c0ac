// SerializationManager: one serialization run over a stream. It gives every pointer target an
// object id, queues an entry per target and transfers each id's object once, so shared objects
// stay shared and cycles end. Values go straight into the stream's memory window when it has
// one, so the stream sees the same bytes in the same order in fewer, larger steps. Reading treats the stream
// as outside input: every count, id and class id is checked, and a failed read deletes everything it created
// and clears every field it set, so no half-built object stays reachable.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

#include "Common/Serialization/BaseObject.h"
#include "Common/Serialization/ClassFactory.h"
#include "Common/Serialization/Serializer.h"
#include "Common/Stream/IOSTreamBase.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/ByteOrder.h"
#include "Common/Utils/Map.h"
#include "Common/Utils/OpenMap.h"
#include "Common/Utils/Pair.h"

namespace ZorRenderer
{
class Bucket;

class SerializationManager
{
public:
    // Deepest chain of objects inside objects (each level nests the transfer of its targets).
    static constexpr int kMaxDepth = 1000;
    // Largest buffer one array read may allocate.
    static constexpr uint64_t kMaxArrayBytes = uint64_t(256) << 20;

    // What the run knows of an id once its first reference was transferred.
    struct DoneRecord
    {
        const void* typeTag = nullptr;
        void* object = nullptr; // the object after transfer (the re-created one when reading)
        bool array = false;
        bool claimed = false; // some owning reference has named the object in the run
    };
    struct PendingEntry;
    // Transfers a queued target; self is the id's record when this reference is its first
    // (-1 otherwise), existing the record of the first reference when this one is not.
    using TransferFunction = void (*)(SerializationManager& manager, const PendingEntry& entry, int32_t self,
                                      const DoneRecord* existing);
    // A queued pointer target, array buffer or run of pointer fields, kept by value in the
    // pending lists.
    struct PendingEntry
    {
        int64_t id;
        void* target; // the pointer field, the holder of the buffer, or the first field of a run
        TransferFunction transfer;
        const void* typeTag;
        int32_t count; // elements of an array, or fields of a run; -1 for one object
        bool array;
        bool owning;       // an owning reference (owned pointer, owned array element) names its object
        bool terminate;    // a text buffer whose last byte is forced to zero on reading
        bool inMadeBuffer; // reading: the pointer field lies in a buffer of pointers the run made
        uint32_t idsAt;    // a run of pointer fields: where its ids start in the run's id list
    };

    template <typename T> struct ObjectTransfer;
    template <typename T, typename Holder> struct ArrayTransfer;
    template <typename T> struct FieldRunTransfer;

    SerializationManager() = default;
    ~SerializationManager();
    SerializationManager(const SerializationManager&) = delete;
    SerializationManager& operator=(const SerializationManager&) = delete;

    // Writes or reads root (as the stream decides) and everything its pointers reach. False,
    // with a log line, when there is no stream or the transfer failed; a failed read leaves
    // root's pointer fields null and its arrays empty, and frees every object it made.
    template <typename T>
    bool SerializeRoot(T& root, IOSTreamBase* stream, int32_t context = 0, int32_t swap = 0)
    {
        if (!BeginRun(stream, context, swap))
            return false;
        {
            Serializer handle(*this);
            handle.Serialize(root);
        }
        return EndRun();
    }

    // The stream, brought up to date with what the run has transferred so far.
    IOSTreamBase* GetStream()
    {
        SyncStream();
        return m_pStream;
    }
    bool HasStream() const { return m_pStream != nullptr; }
    bool IsReading() const { return m_bReading; }
    bool IsSkipping() const { return m_pStream && m_pStream->IsCountMode(); }
    int32_t GetContext() const { return m_iContext; }
    bool GetSwap() const { return m_iSwap != 0; }
    bool HasFailed() const { return m_bFailed; }
    // Makes readers that would skip a counting stream read it instead (file headers).
    void SetForceIO(bool force) { m_bForceIO = force; }
    bool IsForceIO() const { return m_bForceIO; }
    // The bucket whose resources a read run creates (engine files); null for none.
    void SetBucket(Bucket* bucket) { m_pBucket = bucket; }
    Bucket* GetBucket() const { return m_pBucket; }
    // The object that the objects a read run makes belong to (a game world), for their
    // MakeForRead; null for none. Not owned; kept from run to run.
    void SetOwner(void* owner) { m_pOwner = owner; }
    void* GetOwner() const { return m_pOwner; }

    // Whether a transfer may go on: logs "No Stream : can't serialize !" without a stream.
    bool CanTransfer()
    {
        if (m_pStream && !m_bFailed)
            return true;
        return CanTransferAfterAll();
    }
    // One value of width 1, 2, 4 or 8 bytes (swapped when the option is on).
    template <typename T> void TransferValue(T* value)
    {
        static_assert(std::is_trivially_copyable_v<T> &&
                      (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
        using Word = Common::WordOf<T>;
        if (size_t(m_pWindowEnd - m_pCursor) >= sizeof(T))
        {
            // The common case: the value lies in the stream's memory window.
            if (m_bReading)
                *value = __builtin_bit_cast(T, Common::LoadOrdered<Word>(m_pCursor, m_iSwap != 0));
            else
                Common::StoreOrdered<Word>(m_pCursor, __builtin_bit_cast(Word, *value), m_iSwap != 0);
            m_pCursor += sizeof(T);
            return;
        }
        uint64_t word = IsReading() ? 0 : static_cast<uint64_t>(__builtin_bit_cast(Word, *value));
        TransferWord(&word, sizeof(T));
        if (IsReading() && !m_bFailed)
            *value = __builtin_bit_cast(T, static_cast<Word>(word));
    }
    // count numbers of one width in place, in pieces (the same bytes as one by one).
    template <typename T> void TransferValues(T* values, int32_t count)
    {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        using Word = Common::WordOf<T>;
        constexpr int32_t kPiece = 4096 / int32_t(sizeof(T));
        const bool big = m_iSwap != 0;
        if constexpr (std::endian::native == std::endian::little)
        {
            // The common case: the stream's order is the host's and the values lie whole in
            // the memory window.
            const uint64_t length = uint64_t(count > 0 ? count : 0) * sizeof(T);
            if (!big && m_pStream && !m_bFailed && length <= size_t(m_pWindowEnd - m_pCursor))
            {
                if (m_bReading)
                    CopyBytes(values, m_pCursor, uint32_t(length));
                else
                    CopyBytes(m_pCursor, values, uint32_t(length));
                m_pCursor += length;
                return;
            }
        }
        unsigned char bytes[kPiece * sizeof(T)];
        for (int32_t done = 0; done < count && CanTransfer();)
        {
            const int32_t n = count - done < kPiece ? count - done : kPiece;
            const uint32_t length = uint32_t(n * sizeof(T));
            if (m_bReading)
            {
                const unsigned char* source = TakeWindow(length);
                if (!source)
                {
                    if (!m_pStream->ReadExact(bytes, length))
                    {
                        Fail("the stream ends inside an array");
                        return;
                    }
                    source = bytes;
                }
                if (big)
                    for (int32_t i = 0; i < n; ++i)
                        values[done + i] =
                            __builtin_bit_cast(T, Common::LoadBig<Word>(source + i * sizeof(T)));
                else if constexpr (std::endian::native == std::endian::little)
                    CopyBytes(values + done, source, length); // the stream's order is the host's
                else
                    for (int32_t i = 0; i < n; ++i)
                        values[done + i] =
                            __builtin_bit_cast(T, Common::LoadLittle<Word>(source + i * sizeof(T)));
            }
            else
            {
                unsigned char* target = TakeWindow(length);
                unsigned char* into = target ? target : bytes;
                if (big)
                    for (int32_t i = 0; i < n; ++i)
                        Common::StoreBig<Word>(into + i * sizeof(T),
                                               __builtin_bit_cast(Word, values[done + i]));
                else if constexpr (std::endian::native == std::endian::little)
                    CopyBytes(into, values + done, length);
                else
                    for (int32_t i = 0; i < n; ++i)
                        Common::StoreLittle<Word>(into + i * sizeof(T),
                                                  __builtin_bit_cast(Word, values[done + i]));
                if (!target && !m_pStream->WriteExact(bytes, length))
                {
                    Fail("the stream refused an array");
                    return;
                }
            }
            done += n;
        }
    }
    void TransferBool(bool* value);
    // Bytes as they are, in one piece.
    void TransferBytes(void* data, uint32_t length)
    {
        if (!ReadFromWindow(data, length))
            TransferBytesAfterAll(data, length);
    }
    // Writing: a fixed character field of length bytes (the text up to its terminator, then
    // zeros) put whole into the memory window; false (nothing done) when it does not fit.
    bool WriteCharsToWindow(const char* text, uint32_t length)
    {
        if (m_bReading || !m_pStream || m_bFailed || length > size_t(m_pWindowEnd - m_pCursor))
            return false;
        const size_t used = strnlen(text, length);
        std::memcpy(m_pCursor, text, used);
        std::memset(m_pCursor + used, 0, length - used);
        m_pCursor += length;
        return true;
    }
    // Reading: the common case of bytes that lie whole in the stream's memory window, copied
    // and consumed; false (nothing done) otherwise.
    bool ReadFromWindow(void* data, uint32_t length)
    {
        if (!m_bReading || length > size_t(m_pWindowEnd - m_pCursor) || length == 0 || m_bFailed)
            return false;
        std::memcpy(data, m_pCursor, length);
        m_pCursor += length;
        return true;
    }

    // Stops the run: logs "Serializer: <reason> at byte <position>" once.
    void Fail(const char* reason);
    // Reading: checks an element count against what is left of the stream.
    bool CheckCount(int64_t count, uint64_t minBytesEach, uint64_t elementSize);
    // Bytes left to read, or -1 when the stream cannot tell.
    int64_t GetRemaining() const;

    // Writing: the id of an object (0 for null), the same for every reference in this run.
    int64_t GetObjectId(const void* object, const void* typeTag);
    // A container's element count and buffer id (a fresh one when present and writing);
    // reading checks both against the stream. False when the run has failed.
    bool TransferContainerHead(int32_t* count, int64_t* id, bool present, uint64_t minBytesEach,
                               uint64_t elementSize)
    {
        if (m_bReading && !m_bFailed && ReadSoundHead(count, id, minBytesEach, elementSize))
            return true;
        if (!m_bReading && WriteHead(*count, id, present))
            return true;
        return TransferContainerHeadAfterAll(count, id, present, minBytesEach, elementSize);
    }
    // A buffer of numbers in the stream's order whose head and elements lie whole in the memory
    // window while nothing waits before it: transferred at once, as the queued path transfers
    // it at its flush, and true. False (nothing transferred) otherwise.
    template <typename T, typename SizeT>
    bool TransferNumbersNow(Common::TArray<T, SizeT>& array, bool owning)
    {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        if constexpr (std::endian::native != std::endian::little)
            return false;
        if (!m_pStream || m_bFailed || m_iSwap != 0 || !m_tables.pending.empty() ||
            size_t(m_pWindowEnd - m_pCursor) < kHeadBytes)
            return false;
        return m_bReading ? ReadNumbersNow(array, owning) : WriteNumbersNow(array, owning);
    }
    // Writing: a fresh id for an array buffer (0 for none); buffers are never shared.
    int64_t NewArrayId(bool present) { return present ? m_nextId++ : 0; }
    // Queues the object behind field under id.
    template <typename T> void QueueObject(int64_t id, T** field, bool owning)
    {
        Queue(id, field, &ObjectTransfer<T>::Run, TypeTag<T>(), -1, false, owning, false);
    }
    // Queues a buffer of count elements that holder keeps.
    template <typename T, typename Holder>
    void QueueArray(int64_t id, Holder* holder, int32_t count, bool owning, bool terminate)
    {
        Queue(id, holder, &ArrayTransfer<T, Holder>::Run, TypeTag<T[]>(), count, true, owning, terminate);
    }
    // As QueueArray, for a caller whose flush follows at once: when nothing waits before the
    // buffer, that flush would transfer it first, so it is transferred now.
    template <typename T, typename Holder>
    void QueueArrayBeforeFlush(int64_t id, Holder* holder, int32_t count, bool owning)
    {
        if (!m_tables.pending.empty())
        {
            QueueArray<T>(id, holder, count, owning, false);
            return;
        }
        const PendingEntry entry{
            id, holder, &ArrayTransfer<T, Holder>::Run, TypeTag<T[]>(), count, true, owning, false, false, 0};
        int32_t self = -1;
        const DoneRecord* existing = nullptr;
        if (OpenEntry(entry, self, existing))
            ArrayTransfer<T, Holder>::Run(*this, entry, self, existing);
    }
    // The ids of count pointer fields one after another, and one entry that transfers their
    // objects at the flush as count entries of their own would, in the same order.
    // madeBuffer: the fields lie in a buffer this run made.
    template <typename T> void QueueFieldRun(T** fields, int32_t count, bool owning, bool madeBuffer);
    // QueueFieldRun's ids one by one, when they do not lie whole in the window; false when the
    // run stopped.
    template <typename T> bool TransferRunIds(T** fields, int64_t* ids, int32_t count);
    // A reference that is not the first to an object of T already transferred: the field is
    // linked now, as its entry would do at the flush, and true. False when the id has no such
    // object yet (the entry is queued then and the flush decides).
    template <typename T> [[gnu::always_inline]] inline bool LinkTransferred(int64_t id, T** field);
    // Transfers every queued target, and those they queue, in order.
    void Flush()
    {
        if (!m_tables.pending.empty())
            FlushPending();
    }
    // Sets the object of a record (before its content, so references back to it find it).
    void SetRecordObject(int32_t self, void* object)
    {
        if (self >= 0)
            m_tables.records[size_t(self)].object = object;
    }

    // Reading: what the run made and what it set, undone when it fails (every field first,
    // newest first, then every object made, newest first).
    [[gnu::always_inline]] void RecordCreated(void* object, void (*destroy)(void*))
    {
        m_tables.created.push_back({object, destroy, nullptr});
    }
    // An object made with a count the run holds: release drops that count when the run ends,
    // well or failed (it stands in for destroy).
    void RecordCounted(void* object, void (*release)(SerializationManager&, void*))
    {
        m_tables.created.push_back({object, nullptr, release});
        m_bCountedMade = true;
    }
    void RecordTarget(void* target, void (*reset)(void*)) { m_tables.targets.push_back({target, reset}); }
    bool EnterObject()
    {
        if (m_iDepth < kMaxDepth)
        {
            ++m_iDepth;
            return true;
        }
        Fail("objects nested too deep");
        return false;
    }
    void LeaveObject() { --m_iDepth; }

    template <typename T> static const void* TypeTag()
    {
        static const char s_tag = 0;
        return &s_tag;
    }

private:
    struct Created
    {
        void* object;
        void (*destroy)(void*);
        void (*release)(SerializationManager&, void*);
    };
    struct Target
    {
        void* target;
        void (*reset)(void*);
    };
    struct ObjectKey
    {
        const void* object;
        const void* typeTag;
        bool operator==(const ObjectKey& other) const
        {
            return object == other.object && typeTag == other.typeTag;
        }
    };
    struct ObjectKeyHash
    {
        // Objects made one after another land in neighbouring slots: the lookups of a run that
        // walks them in order stay in the cache. Pointers are the program's own, never input.
        size_t operator()(const ObjectKey& key) const
        {
            return size_t((uintptr_t(key.object) >> 4) + (uintptr_t(key.typeTag) >> 4) * 0x9E3779B1u);
        }
    };
    struct IdHash
    {
        size_t operator()(int64_t id) const { return Common::MixBits(uint64_t(id)); }
    };

    // The next length bytes in the stream's memory window, consumed; null when the stream has
    // no window holding them all (the window is then handed back, so the stream is exact).
    unsigned char* TakeWindow(uint32_t length)
    {
        if (size_t(m_pWindowEnd - m_pCursor) < length && !RefillWindow(length))
            return nullptr;
        unsigned char* bytes = m_pCursor;
        m_pCursor += length;
        return bytes;
    }
    // Hands the used part of the window to the stream and asks for a new one of at least length.
    bool RefillWindow(uint32_t length);
    // Hands the used part of the window to the stream and drops the window.
    void SyncStream();
    // The stream position the run has reached.
    uint64_t GetPosition() const;

    // CanTransfer's answer when the run has no stream or has failed.
    bool CanTransferAfterAll();
    // The C library's copy. The length is hidden from the compiler: knowing it small, it
    // would copy with a string instruction that is slow to start for a few dozen bytes.
    static void CopyBytes(void* to, const void* from, uint32_t length)
    {
        __asm__("" : "+r"(length));
        std::memcpy(to, from, length);
    }
    void TransferBytesAfterAll(void* data, uint32_t length);
    bool TransferContainerHeadAfterAll(int32_t* count, int64_t* id, bool present, uint64_t minBytesEach,
                                       uint64_t elementSize);
    // Reading: a container head that lies whole in the window and passes every check, taken;
    // false (nothing taken) otherwise, and the full path reads it and says what is wrong.
    bool ReadSoundHead(int32_t* count, int64_t* id, uint64_t minBytesEach, uint64_t elementSize)
    {
        if (size_t(m_pWindowEnd - m_pCursor) < 12 || m_iReadSize < 0)
            return false;
        const bool big = m_iSwap != 0;
        const int32_t n = int32_t(Common::LoadOrdered<uint32_t>(m_pCursor, big));
        const int64_t buffer = int64_t(Common::LoadOrdered<uint64_t>(m_pCursor + 4, big));
        const uint64_t position = m_windowStart + uint64_t(m_pCursor + 12 - m_pWindow);
        const uint64_t remaining = position >= uint64_t(m_iReadSize) ? 0 : uint64_t(m_iReadSize) - position;
        uint64_t least = 0;
        uint64_t bytes = 0;
        if (n < 0 || (n > 0 && buffer == 0) ||
            __builtin_mul_overflow(uint64_t(n), minBytesEach ? minBytesEach : 1, &least) ||
            least > remaining || __builtin_mul_overflow(uint64_t(n), elementSize ? elementSize : 1, &bytes) ||
            bytes > kMaxArrayBytes)
            return false;
        *count = n;
        *id = buffer;
        m_pCursor += 12;
        return true;
    }
    // Writing: a container head (count, then a fresh buffer id) put whole into the window;
    // false (nothing done, no id taken) when it does not fit.
    bool WriteHead(int32_t count, int64_t* id, bool present)
    {
        if (!m_pStream || m_bFailed || size_t(m_pWindowEnd - m_pCursor) < 12)
            return false;
        const bool big = m_iSwap != 0;
        *id = NewArrayId(present);
        Common::StoreOrdered<uint32_t>(m_pCursor, uint32_t(count), big);
        Common::StoreOrdered<uint64_t>(m_pCursor + 4, uint64_t(*id), big);
        m_pCursor += 12;
        return true;
    }
    // A container head: int32 count, int64 buffer id.
    static constexpr size_t kHeadBytes = 12;
    // TransferNumbersNow's two directions; the head lies in the window.
    template <typename T, typename SizeT>
    [[gnu::always_inline]] inline bool ReadNumbersNow(Common::TArray<T, SizeT>& array, bool owning);
    template <typename T, typename SizeT>
    [[gnu::always_inline]] inline bool WriteNumbersNow(Common::TArray<T, SizeT>& array, bool owning);
    void TransferWord(uint64_t* word, uint32_t width);
    // Fills the new entry in place (no temporary to copy).
    void Queue(int64_t id, void* target, TransferFunction transfer, const void* typeTag, int32_t count,
               bool array, bool owning, bool terminate)
    {
        PendingEntry& entry = m_tables.pending.emplace_back();
        entry.id = id;
        entry.target = target;
        entry.transfer = transfer;
        entry.typeTag = typeTag;
        entry.count = count;
        entry.array = array;
        entry.owning = owning;
        entry.terminate = terminate;
        entry.inMadeBuffer = false;
        entry.idsAt = 0;
    }
    void FlushPending();
    // Transfers one entry: its record, its owner check, then its target.
    void TransferEntry(const PendingEntry& entry)
    {
        int32_t self = -1;
        const DoneRecord* existing = nullptr;
        if (OpenEntry(entry, self, existing))
            entry.transfer(*this, entry, self, existing);
    }
    // The record step of an entry: self becomes the index of the record made for its id when
    // this reference is the first, existing the record of the first reference otherwise.
    // False when the run has failed or fails on the entry.
    bool OpenEntry(const PendingEntry& entry, int32_t& self, const DoneRecord*& existing)
    {
        return OpenRecord(entry.id, entry.typeTag, entry.array, entry.owning, self, existing);
    }
    // OpenEntry for a reference to id of an object of typeTag, or to a buffer.
    bool OpenRecord(int64_t id, const void* typeTag, bool array, bool owning, int32_t& self,
                    const DoneRecord*& existing)
    {
        if (m_bFailed)
            return false;
        if (id == 0)
            return true;
        int32_t& index = RecordSlot(id);
        if (index != kNoRecord)
            return OpenLaterRecord(owning, index, existing);
        if (array)
        {
            // A buffer is never looked up again: its slot only says it was transferred.
            index = owning ? kArrayClaimed : kArrayDone;
            return true;
        }
        index = self = int32_t(m_tables.records.size());
        m_tables.records.push_back(DoneRecord{typeTag, nullptr, array, owning});
        return true;
    }
    // OpenRecord for a reference to an id that has its slot already.
    bool OpenLaterRecord(bool owning, int32_t& index, const DoneRecord*& existing);
    // Reading: room for count more objects in the record and made lists, grown once for a run
    // of pointers rather than object by object.
    void ReserveObjects(size_t count)
    {
        Reserve(m_tables.records, count);
        Reserve(m_tables.created, count);
    }
    template <typename V> static void Reserve(std::vector<V>& list, size_t count)
    {
        if (list.capacity() - list.size() < count)
            list.reserve(std::max(list.size() + count, list.capacity() * 2));
    }
    // The record of id, or null when it has none yet.
    const DoneRecord* FindRecord(int64_t id)
    {
        if (id > 0 && uint64_t(id) < m_tables.denseDone.size())
            return RecordOf(m_tables.denseDone[size_t(id)]);
        if (id > 0 && id <= m_denseLimit)
            return nullptr;
        const int32_t* index = m_tables.done.Find(id);
        return index ? RecordOf(*index) : nullptr;
    }
    // What a slot of the id lists names.
    const DoneRecord* RecordOf(int32_t index) const
    {
        if (index >= 0)
            return &m_tables.records[size_t(index)];
        return index == kNoRecord ? nullptr : &kArrayRecord;
    }
    // Slots of the id lists: a record's index, or one of these.
    static constexpr int32_t kNoRecord = -1;
    static constexpr int32_t kArrayDone = -2;    // a buffer was transferred under the id
    static constexpr int32_t kArrayClaimed = -3; // ... and an owning reference named it
    // What a later reference to a buffer's id finds: a buffer, of no type of object.
    static constexpr DoneRecord kArrayRecord{nullptr, nullptr, true, true};
    // The record index of id (-1 until it has one), a slot the caller may set.
    int32_t& RecordSlot(int64_t id)
    {
        if (id > 0 && uint64_t(id) < m_tables.denseDone.size())
            return m_tables.denseDone[size_t(id)];
        return RecordSlotAfterAll(id);
    }
    // RecordSlot for an id beyond the dense list as it is (which it grows or passes by).
    int32_t& RecordSlotAfterAll(int64_t id);
    // Records an owning reference to the object of first (the id's first record); fails when
    // the object already has an owner.
    bool Claim(DoneRecord& first, bool owning);

    bool BeginRun(IOSTreamBase* stream, int32_t context, int32_t swap);
    // Takes over the tables a manager of this thread left, when this one has none yet.
    void TakeSpareTables();
    bool EndRun();
    void Rollback();
    void ClearRun();

    int32_t m_iContext = 0;
    IOSTreamBase* m_pStream = nullptr;
    // The stream's memory window: transferred bytes up to the cursor are not yet handed over.
    unsigned char* m_pWindow = nullptr;
    unsigned char* m_pCursor = nullptr;
    unsigned char* m_pWindowEnd = nullptr;
    uint64_t m_windowStart = 0; // the stream's position when the window was taken
    // The lists and tables of a run. They keep their memory from run to run, and a manager
    // that goes hands them to the next one made on its thread, so a save made with a new
    // manager does not grow them again.
    struct Tables
    {
        // Entries queued since the last flush; each nesting of flushes takes them over into a
        // list of its own, so no entry is allocated on its own.
        std::vector<PendingEntry> pending;
        std::deque<std::vector<PendingEntry>> batches;
        // Every id transferred in this run, with the index of its record: ids up to the dense
        // limit by position (a run's own ids count up from 1), any other in a hash map. Looked
        // up only, never walked, so the run's order and bytes stay deterministic while ids
        // arrive in any order.
        std::vector<int32_t> denseDone;
        Common::TOpenMap<int64_t, int32_t, IdHash> done;
        std::vector<DoneRecord> records;
        Common::TOpenMap<ObjectKey, int64_t, ObjectKeyHash> objectIds; // writing; looked up only
        std::vector<Created> created;
        std::vector<Target> targets;
        std::vector<int64_t> fieldRunIds; // the ids of every run of pointer fields queued

        // Empties every list, keeping the memory.
        void Clear();
        // The memory the lists hold.
        size_t CapacityBytes() const;
    };
    // Tables larger than this are freed with their manager rather than handed on.
    static constexpr size_t kMaxHandedOnBytes = size_t(16) << 20;
    // Holds the tables a manager of this thread left, and frees them when the thread ends.
    struct SpareGuard;

    Tables m_tables;
    bool m_bTablesTaken = false; // this manager has looked for its thread's spare tables
    size_t m_flushDepth = 0;
    int64_t m_denseLimit = 0;
    int m_iReadSize = -1; // reading: the stream's size, taken when the run begins
    int32_t m_iSwap = 0;
    bool m_bReading = false; // the stream's direction, fixed for the run
    bool m_bFailed = false;
    bool m_bForceIO = false;
    bool m_bCountedMade = false; // reading: the made list holds an object with a count
    Bucket* m_pBucket = nullptr;
    void* m_pOwner = nullptr;
    int m_iDepth = 0;
    int64_t m_nextId = 1;
};

namespace SerialDetail
{
// Whether objects behind a T* are made again by class id.
template <typename T> constexpr bool IsPolymorphic = SavedByClassId<T>::value;
// Classes whose objects belong to an owner (a game world) give a static MakeForRead(manager,
// class id) that makes one for the run's owner, or null when it cannot; the others are made
// with their default constructor or, when saved by class id, by the class factories.
template <typename T>
concept MadeForRead = requires(SerializationManager& manager, uint32_t classId)
{
    {
        T::MakeForRead(manager, classId)
        } -> std::convertible_to<T*>;
};

template <typename T> void DeleteObject(void* object)
{
    delete static_cast<T*>(object);
}
// Reference-counted classes: their MakeForRead gives an object with one count for the run,
// which the run drops through T::ReleaseMadeForRead(manager, object) when it ends; owners found
// during the run take counts of their own.
template <typename T>
concept CountedForRead = MadeForRead<T> && requires(SerializationManager& manager, T* object)
{
    T::ReleaseMadeForRead(manager, object);
};
template <typename T> void ReleaseCounted(SerializationManager& manager, void* object)
{
    T::ReleaseMadeForRead(manager, static_cast<T*>(object));
}
template <typename T> void DeleteArray(void* buffer)
{
    delete[] static_cast<T*>(buffer);
}
template <typename T> void ResetPointer(void* field)
{
    *static_cast<T**>(field) = nullptr;
}

// The least bytes one element takes on the stream (bounds the counts a reader accepts).
template <typename T> struct MinBytes
{
    static constexpr uint64_t value = std::is_pointer_v<T> ? 8 : (std::is_class_v<T> ? 1 : sizeof(T));
};
template <typename A, typename B> struct MinBytes<Common::CPair<A, B>>
{
    static constexpr uint64_t value = MinBytes<A>::value + MinBytes<B>::value;
};
template <typename T, typename SizeT> struct MinBytes<Common::TArray<T, SizeT>>
{
    static constexpr uint64_t value = 12;
};
template <typename K, typename V> struct MinBytes<Common::TMap<K, V>>
{
    static constexpr uint64_t value = 12;
};

// A class's own transfer: its Serialize with a new handle, which flushes as it ends.
template <typename T> struct Transfer
{
    static void Run(SerializationManager& manager, T& value) { value.Serialize(Serializer(manager)); }
};

template <typename T>
[[gnu::always_inline]] inline void QueuePointer(SerializationManager& manager, T** field, bool owning);

// One element of any kind, without a handle of its own for numbers and pointers.
template <typename T> void TransferElement(SerializationManager& manager, T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        manager.TransferBool(&value);
    else if constexpr (std::is_enum_v<T>)
    {
        auto raw = static_cast<std::underlying_type_t<T>>(value);
        manager.TransferValue(&raw);
        if (manager.IsReading())
            value = static_cast<T>(raw);
    }
    else if constexpr (std::is_arithmetic_v<T>)
        manager.TransferValue(&value);
    else if constexpr (std::is_pointer_v<T>)
        QueuePointer(manager, &value, false);
    else
        Transfer<T>::Run(manager, value);
}

// Pairs of an int and a bool, and of an unsigned and an int: one 8-byte word as the 32-bit
// layout holds them (the first value low, the second above it, padding zero).
template <> struct Transfer<Common::CPair<int, bool>>
{
    static void Run(SerializationManager& manager, Common::CPair<int, bool>& pair)
    {
        uint64_t word = uint64_t(uint32_t(pair.first)) | (uint64_t(pair.second ? 1 : 0) << 32);
        manager.TransferValue(&word);
        if (manager.IsReading() && !manager.HasFailed())
        {
            pair.first = int(uint32_t(word));
            pair.second = ((word >> 32) & 0xFF) != 0;
        }
    }
};
template <> struct MinBytes<Common::CPair<int, bool>>
{
    static constexpr uint64_t value = 8;
};
template <> struct Transfer<Common::CPair<unsigned int, int>>
{
    static void Run(SerializationManager& manager, Common::CPair<unsigned int, int>& pair)
    {
        uint64_t word = uint64_t(pair.first) | (uint64_t(uint32_t(pair.second)) << 32);
        manager.TransferValue(&word);
        if (manager.IsReading() && !manager.HasFailed())
        {
            pair.first = uint32_t(word);
            pair.second = int(uint32_t(word >> 32));
        }
    }
};
template <> struct MinBytes<Common::CPair<unsigned int, int>>
{
    static constexpr uint64_t value = 8;
};
template <typename A, typename B> struct Transfer<Common::CPair<A, B>>
{
    static void Run(SerializationManager& manager, Common::CPair<A, B>& pair)
    {
        TransferElement(manager, pair.first);
        TransferElement(manager, pair.second);
    }
};
template <typename T, typename SizeT> struct Transfer<Common::TArray<T, SizeT>>
{
    static void Run(SerializationManager& manager, Common::TArray<T, SizeT>& array)
    {
        Serializer(manager).SerializeArray(array);
    }
};
template <typename K, typename V> struct Transfer<Common::TMap<K, V>>
{
    static void Run(SerializationManager& manager, Common::TMap<K, V>& map)
    {
        Serializer(manager).SerializeMap(map);
    }
};

// Where an array node's buffer lives: a TArray, or a plain pointer field (strings).
template <typename T, typename SizeT> T* BufferOf(Common::TArray<T, SizeT>& array)
{
    return array.Data();
}
template <typename T> T* BufferOf(T*& field)
{
    return field;
}
template <typename T, typename SizeT> void Install(Common::TArray<T, SizeT>& array, T* data, int32_t count)
{
    array.AdoptBuffer(data, SizeT(count));
}
template <typename T> void Install(T*& field, T* data, int32_t)
{
    field = data;
}
template <typename T> T* BufferOf(std::unique_ptr<T[]>& buffer)
{
    return buffer.get();
}
template <typename T> void Install(std::unique_ptr<T[]>& buffer, T* data, int32_t)
{
    buffer.reset(data);
}
template <typename T> void ResetHolder(std::unique_ptr<T[]>*, void* holder)
{
    static_cast<std::unique_ptr<T[]>*>(holder)->release(); // the run frees the buffer
}
template <typename T, typename SizeT> void ResetHolder(Common::TArray<T, SizeT>*, void* holder)
{
    static_cast<Common::TArray<T, SizeT>*>(holder)->DetachBuffer(); // the run frees the buffer
}
template <typename T> void ResetHolder(T**, void* holder)
{
    *static_cast<T**>(holder) = nullptr;
}
// The undo of a buffer given to holder: the holder lets it go (the run frees it).
template <typename Holder> void ResetHolderOf(void* holder)
{
    ResetHolder(static_cast<Holder*>(nullptr), holder);
}
} // namespace SerialDetail

// One object behind a pointer field; polymorphic classes carry their class id first.
template <typename T> struct SerializationManager::ObjectTransfer
{
    static void Run(SerializationManager& manager, const PendingEntry& entry, int32_t self,
                    const DoneRecord* existing)
    {
        Transfer(manager, static_cast<T**>(entry.target), entry.id, entry.inMadeBuffer, self, existing);
    }
    // The object behind field under id; inMadeBuffer: the field lies in a buffer this run made.
    [[gnu::always_inline]] static void Transfer(SerializationManager& manager, T** field, int64_t id,
                                                bool inMadeBuffer, int32_t self, const DoneRecord* existing)
    {
        const bool reading = manager.IsReading();
        uint32_t classId = 0;
        if constexpr (SerialDetail::IsPolymorphic<T>)
        {
            if (!reading && *field)
                classId = (*field)->GetClassId();
            manager.TransferValue(&classId);
            if (manager.HasFailed())
                return;
        }
        if (!reading)
        {
            manager.SetRecordObject(self, *field);
            if (id != 0 && !existing)
                TransferContent(manager, *field);
            return;
        }
        if (id == 0)
        {
            *field = nullptr;
            return;
        }
        T* object = existing ? Shared(manager, *existing, classId) : Create(manager, classId);
        if (!object)
            return;
        *field = object;
        if (!existing)
        {
            if constexpr (SerialDetail::CountedForRead<T>)
                manager.RecordCounted(object, &SerialDetail::ReleaseCounted<T>);
            else
                manager.RecordCreated(object, &SerialDetail::DeleteObject<T>);
        }
        // A field in a buffer of pointers this run made goes with the buffer: nothing reaches it.
        if (!inMadeBuffer)
            manager.RecordTarget(field, &SerialDetail::ResetPointer<T>);
        manager.SetRecordObject(self,
                                object); // before the content, so references back to it (cycles) find it
        if (!existing)
            TransferContent(manager, object);
    }

private:
    static void TransferContent(SerializationManager& manager, T* object)
    {
        if (!manager.EnterObject())
            return;
        Serializer(manager).Serialize(*object);
        manager.LeaveObject();
    }

    static T* Shared(SerializationManager& manager, const DoneRecord& existing, uint32_t classId)
    {
        if (existing.typeTag != TypeTag<T>() || existing.array)
        {
            manager.Fail("an object id names an object of another type");
            return nullptr;
        }
        T* object = static_cast<T*>(existing.object);
        if constexpr (SerialDetail::IsPolymorphic<T>)
        {
            if (object && object->GetClassId() != classId)
            {
                manager.Fail("a shared object is read with another class id");
                return nullptr;
            }
        }
        if (!object)
            manager.Fail("an object id names an object that was not made");
        return object;
    }

    static T* Create(SerializationManager& manager, uint32_t classId)
    {
        if constexpr (SerialDetail::MadeForRead<T>)
        {
            T* object = T::MakeForRead(manager, classId);
            if (!object)
            {
                manager.Fail(SerialDetail::IsPolymorphic<T> ? "unregistered class id"
                                                            : "an object could not be made");
                return nullptr;
            }
            return object; // recorded as made by the caller, like every other made object
        }
        else if constexpr (SerialDetail::IsPolymorphic<T>)
        {
            BaseObject* base = CreateObjectByTypeId(classId, -1);
            if (!base)
            {
                manager.Fail("unregistered class id");
                return nullptr;
            }
            T* object = dynamic_cast<T*>(base);
            if (!object)
            {
                delete base;
                manager.Fail("a class id names a class of another family");
                return nullptr;
            }
            return object;
        }
        else
            return new T();
    }
};

// A buffer of count elements (values, or pointers that queue their own object entries).
template <typename T, typename Holder> struct SerializationManager::ArrayTransfer
{
    static void Run(SerializationManager& manager, const PendingEntry& entry, int32_t self,
                    const DoneRecord* existing)
    {
        Holder* holder = static_cast<Holder*>(entry.target);
        const int64_t id = entry.id;
        const int32_t count = entry.count;
        T* data = nullptr;
        if (manager.IsReading())
        {
            if (id == 0 || count <= 0)
                return;
            if (existing)
            {
                manager.Fail("an array buffer id is used twice");
                return;
            }
            data = new T[size_t(count)];
            manager.RecordCreated(data, &SerialDetail::DeleteArray<T>);
            SerialDetail::Install(*holder, data, count);
            manager.RecordTarget(holder, &SerialDetail::ResetHolderOf<Holder>);
        }
        else
        {
            data = SerialDetail::BufferOf(*holder);
            if (id == 0 || existing || count <= 0 || !data)
                return;
        }
        manager.SetRecordObject(self, data);
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
            manager.TransferValues(data, count);
        else if constexpr (std::is_pointer_v<T>)
            manager.QueueFieldRun(data, count, entry.owning, manager.IsReading()); // reading made data
        else
            for (int32_t i = 0; i < count && !manager.HasFailed(); ++i)
                SerialDetail::TransferElement(manager, data[i]);
        if constexpr (std::is_same_v<T, char>)
            if (entry.terminate && manager.IsReading())
                data[count - 1] = 0;
    }
};

// The objects of a run of pointer fields, each as its own entry would transfer it.
template <typename T> struct SerializationManager::FieldRunTransfer
{
    static void Run(SerializationManager& manager, const PendingEntry& run, int32_t, const DoneRecord*)
    {
        T** fields = static_cast<T**>(run.target);
        if (manager.m_bReading)
            manager.ReserveObjects(size_t(run.count));
        for (int32_t i = 0; i < run.count && !manager.m_bFailed; ++i)
        {
            // The id list may grow (and move) while an object is transferred.
            const int64_t id = manager.m_tables.fieldRunIds[run.idsAt + size_t(i)];
            int32_t self = -1;
            const DoneRecord* existing = nullptr;
            if (manager.OpenRecord(id, TypeTag<T>(), false, run.owning, self, existing))
                ObjectTransfer<T>::Transfer(manager, &fields[i], id, run.inMadeBuffer, self, existing);
        }
    }
};

template <typename T>
void SerializationManager::QueueFieldRun(T** fields, int32_t count, bool owning, bool madeBuffer)
{
    const size_t at = m_tables.fieldRunIds.size();
    if (at + size_t(count) > UINT32_MAX)
    {
        Fail("too many pointer fields in one run");
        return;
    }
    m_tables.fieldRunIds.resize(at + size_t(count));
    int64_t* const ids = m_tables.fieldRunIds.data() + at;
    const size_t bytes = size_t(count > 0 ? count : 0) * sizeof(int64_t);
    if (std::endian::native == std::endian::little && m_pStream && !m_bFailed && m_iSwap == 0 &&
        bytes <= size_t(m_pWindowEnd - m_pCursor))
    {
        // The common case: every id lies in the memory window, taken or put in one copy.
        if (m_bReading)
            CopyBytes(ids, m_pCursor, uint32_t(bytes));
        else
        {
            for (int32_t i = 0; i < count; ++i)
                ids[i] = GetObjectId(fields[i], TypeTag<T>());
            CopyBytes(m_pCursor, ids, uint32_t(bytes));
        }
        m_pCursor += bytes;
    }
    else if (!TransferRunIds(fields, ids, count))
        return;
    Queue(0, fields, &FieldRunTransfer<T>::Run, TypeTag<T>(), count, false, owning, false);
    m_tables.pending.back().inMadeBuffer = madeBuffer;
    m_tables.pending.back().idsAt = uint32_t(at);
}

template <typename T> bool SerializationManager::TransferRunIds(T** fields, int64_t* ids, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (!CanTransfer())
            return false;
        int64_t id = m_bReading ? 0 : GetObjectId(fields[i], TypeTag<T>());
        TransferValue(&id);
        if (m_bFailed)
            return false;
        ids[i] = id;
    }
    return true;
}

template <typename T, typename SizeT>
bool SerializationManager::ReadNumbersNow(Common::TArray<T, SizeT>& array, bool owning)
{
    int32_t count = 0;
    int64_t id = 0;
    std::memcpy(&count, m_pCursor, sizeof(count));
    std::memcpy(&id, m_pCursor + 4, sizeof(id));
    const size_t room = size_t(m_pWindowEnd - m_pCursor) - kHeadBytes;
    // Anything else (empty, damaged, a buffer id met before) takes the full path, which
    // says what is wrong.
    if (count <= 0 || id == 0 || uint64_t(count) > room / sizeof(T) ||
        uint64_t(count) * sizeof(T) > kMaxArrayBytes)
        return false;
    int32_t& slot = RecordSlot(id);
    if (slot != kNoRecord)
        return false;
    slot = owning ? kArrayClaimed : kArrayDone;
    T* data = new T[size_t(count)];
    RecordCreated(data, &SerialDetail::DeleteArray<T>);
    array.AdoptBuffer(data, SizeT(count));
    RecordTarget(&array, &SerialDetail::ResetHolderOf<Common::TArray<T, SizeT>>);
    CopyBytes(data, m_pCursor + kHeadBytes, uint32_t(size_t(count) * sizeof(T)));
    m_pCursor += kHeadBytes + size_t(count) * sizeof(T);
    return true;
}
template <typename T, typename SizeT>
bool SerializationManager::WriteNumbersNow(Common::TArray<T, SizeT>& array, bool owning)
{
    array.ShrinkToFit();
    const int32_t count = int32_t(array.Count());
    const size_t bytes = size_t(count > 0 ? count : 0) * sizeof(T);
    if (bytes > size_t(m_pWindowEnd - m_pCursor) - kHeadBytes)
        return false;
    const int64_t id = NewArrayId(array.Data() != nullptr);
    std::memcpy(m_pCursor, &count, sizeof(count));
    std::memcpy(m_pCursor + 4, &id, sizeof(id));
    m_pCursor += kHeadBytes;
    if (id == 0)
        return true;
    RecordSlot(id) = owning ? kArrayClaimed : kArrayDone;
    if (bytes == 0)
        return true;
    CopyBytes(m_pCursor, array.Data(), uint32_t(bytes));
    m_pCursor += bytes;
    return true;
}

template <typename T> bool SerializationManager::LinkTransferred(int64_t id, T** field)
{
    const DoneRecord* record = FindRecord(id);
    if (!record || record->typeTag != TypeTag<T>() || !record->object)
        return false;
    if (m_bReading)
    {
        *field = static_cast<T*>(record->object);
        RecordTarget(field, &SerialDetail::ResetPointer<T>);
    }
    return true;
}

namespace SerialDetail
{
template <typename T> void QueuePointer(SerializationManager& manager, T** field, bool owning)
{
    if (!manager.CanTransfer())
        return;
    int64_t id = manager.IsReading() ? 0 : manager.GetObjectId(*field, SerializationManager::TypeTag<T>());
    manager.TransferValue(&id);
    if (manager.HasFailed())
        return;
    // A later reference to a plain object carries nothing more on the stream and cannot fail.
    if constexpr (!IsPolymorphic<T>)
        if (!owning && manager.LinkTransferred(id, field))
            return;
    manager.QueueObject(id, field, owning);
}
} // namespace SerialDetail

inline Serializer::~Serializer()
{
    m_pManager->Flush();
}

// The numbers of the handle, inline: most of a run is made of them.
inline void Serializer::SerializeByte(uint8_t* value)
{
    m_pManager->TransferValue(value);
}

inline void Serializer::SerializeByte(int8_t* value)
{
    m_pManager->TransferValue(value);
}

inline void Serializer::SerializeByte(char* value)
{
    m_pManager->TransferValue(value);
}

inline void Serializer::SerializeInt16(int16_t* value)
{
    m_pManager->TransferValue(value);
}

inline void Serializer::SerializeInt16(uint16_t* value)
{
    m_pManager->TransferValue(value);
}

inline void Serializer::SerializeInteger(int32_t* value)
{
    m_pManager->TransferValue(value);
}

inline void Serializer::SerializeUInt(uint32_t* value)
{
    m_pManager->TransferValue(value);
}

inline void Serializer::SerializeFloat(float* value)
{
    m_pManager->TransferValue(value);
}

inline void Serializer::SerializeInt64(int64_t* value)
{
    m_pManager->TransferValue(value);
}

inline void Serializer::SerializeInt64(uint64_t* value)
{
    m_pManager->TransferValue(value);
}

inline void Serializer::SerializeChars(char* text, int32_t length)
{
    // Inline, so a field of known length is copied without a call.
    if (length > 0 && m_pManager->ReadFromWindow(text, uint32_t(length)))
    {
        text[length - 1] = 0;
        return;
    }
    if (length > 0 && m_pManager->WriteCharsToWindow(text, uint32_t(length)))
        return;
    SerializeCharsAfterAll(text, length);
}

template <typename T> void Serializer::SerializePointer(T** field)
{
    SerialDetail::QueuePointer(*m_pManager, field, false);
}

template <typename T> void Serializer::SerializeOwnedPointer(T** field)
{
    SerialDetail::QueuePointer(*m_pManager, field, true);
}

template <typename T, typename SizeT> void Serializer::SerializeArray(Common::TArray<T, SizeT>& array)
{
    TransferArray(array, false);
}

template <typename T, typename SizeT> void Serializer::SerializeOwnedArray(Common::TArray<T*, SizeT>& array)
{
    TransferArray(array, true);
}

template <typename T, typename SizeT>
void Serializer::TransferArray(Common::TArray<T, SizeT>& array, bool owning)
{
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
        if (m_pManager->TransferNumbersNow(array, owning))
            return;
    TransferArrayQueued(array, owning);
}

template <typename T, typename SizeT>
void Serializer::TransferArrayQueued(Common::TArray<T, SizeT>& array, bool owning)
{
    Serializer scope(*m_pManager); // the elements follow when this call ends
    SerializationManager& manager = *m_pManager;
    if (!manager.CanTransfer())
        return;
    if (manager.IsReading())
        array.Clear();
    else
        array.ShrinkToFit();
    int32_t count = int32_t(array.Count());
    int64_t id = 0;
    if (!manager.TransferContainerHead(&count, &id, array.Data() != nullptr, SerialDetail::MinBytes<T>::value,
                                       sizeof(T)))
        return;
    manager.QueueArrayBeforeFlush<T>(id, &array, count, owning);
}

template <typename T> void Serializer::SerializeBuffer(std::unique_ptr<T[]>& buffer, int32_t* count)
{
    Serializer scope(*m_pManager); // the elements follow when this call ends
    SerializationManager& manager = *m_pManager;
    if (!manager.CanTransfer())
        return;
    if (manager.IsReading())
        buffer.reset();
    int64_t id = 0;
    if (!manager.TransferContainerHead(count, &id, buffer != nullptr && *count > 0,
                                       SerialDetail::MinBytes<T>::value, sizeof(T)))
        return;
    manager.QueueArrayBeforeFlush<T>(id, &buffer, *count, false);
}

template <typename K, typename V> void Serializer::SerializeMap(Common::TMap<K, V>& map)
{
    SerializeArray(map.Elements());
    if (!IsReading() || HasFailed())
        return;
    const auto& elements = map.Elements();
    for (int i = 1; i < elements.Count(); ++i)
    {
        if (!(elements[i - 1].key < elements[i].key))
        {
            m_pManager->Fail("map keys are not in ascending order");
            return;
        }
    }
}

template <typename T> void Serializer::Serialize(T& value)
{
    SerialDetail::TransferElement(*m_pManager, value);
}
} // namespace ZorRenderer
