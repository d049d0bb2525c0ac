// SerializationManager: one serialization run over a stream. It gives every pointer target an
// object id, queues a node per target and transfers each id's object once, so shared objects
// stay shared and cycles end. Reading treats the stream as outside input: every count, id and
// class id is checked, and a failed read deletes everything it created and clears every field
// it set, so no half-built object stays reachable.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Common/Serialization/BaseObject.h"
#include "Common/Serialization/ClassFactory.h"
#include "Common/Serialization/Serializer.h"
#include "Common/Stream/IOSTreamBase.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"
#include "Common/Utils/Pair.h"

namespace ZorRenderer
{
class SerializationManager
{
public:
    // Deepest chain of objects inside objects (each level nests the transfer of its targets).
    static constexpr int kMaxDepth = 1000;
    // Largest buffer one array read may allocate.
    static constexpr uint64_t kMaxArrayBytes = uint64_t(256) << 20;

    // A queued pointer target or array buffer.
    class Node
    {
    public:
        Node(const void* typeTag, bool array, int32_t count, int32_t elementSize)
            : m_iCount(count), m_bArray(array), m_iElementSize(elementSize), m_pTypeTag(typeTag)
        {
        }
        virtual ~Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        // Transfers the target; existing is the node already transferred for that id, or null.
        virtual void Serialize(SerializationManager& manager, IOSTreamBase* stream, int64_t id, Node* existing) = 0;

        const void* GetTypeTag() const { return m_pTypeTag; }
        bool IsArray() const { return m_bArray; }
        // An owning reference (owned pointer, owned array element) names its object.
        bool IsOwning() const { return m_bOwning; }
        void SetOwning(bool owning) { m_bOwning = owning; }
        // Whether some owning reference has named this node's object in the run.
        bool IsClaimed() const { return m_bClaimed; }
        void Claim() { m_bClaimed = true; }
        int32_t GetCount() const { return m_iCount; }
        void* GetObject() const { return m_pObject; }

    protected:
        int32_t m_iCount;      // elements of an array node; -1 for one object
        bool m_bArray;
        int32_t m_iElementSize;
        void* m_pObject = nullptr; // the object after transfer (the re-created one when reading)
        const void* m_pTypeTag;
        bool m_bOwning = false;
        bool m_bClaimed = false;
    };

    template <typename T> class NodeT;
    template <typename T, typename Holder> class ArrayNodeT;

    SerializationManager() = default;
    ~SerializationManager() = default;
    SerializationManager(const SerializationManager&) = delete;
    SerializationManager& operator=(const SerializationManager&) = delete;

    // Writes or reads root (as the stream decides) and everything its pointers reach. False,
    // with a log line, when there is no stream or the transfer failed; a failed read leaves
    // root's pointer fields null and its arrays empty, and frees every object it made.
    template <typename T> bool SerializeRoot(T& root, IOSTreamBase* stream, int32_t context = 0, int32_t swap = 0)
    {
        if (!BeginRun(stream, context, swap))
            return false;
        {
            Serializer handle(*this);
            handle.Serialize(root);
        }
        return EndRun();
    }

    IOSTreamBase* GetStream() const { return m_pStream; }
    bool IsReading() const { return m_bReading; }
    bool IsSkipping() const { return m_pStream && m_pStream->IsCountMode(); }
    int32_t GetContext() const { return m_iContext; }
    bool GetSwap() const { return m_iSwap != 0; }
    bool HasFailed() const { return m_bFailed; }

    // Whether a transfer may go on: logs "No Stream : can't serialize !" without a stream.
    bool CanTransfer();
    // One value of width 1, 2, 4 or 8 bytes (swapped when the option is on).
    void TransferWord(uint64_t* word, uint32_t width);
    template <typename T> void TransferValue(T* value)
    {
        static_assert(std::is_trivially_copyable_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
        using Word = std::conditional_t<
            sizeof(T) == 1, uint8_t,
            std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
        uint64_t word = IsReading() ? 0 : static_cast<uint64_t>(__builtin_bit_cast(Word, *value));
        TransferWord(&word, sizeof(T));
        if (IsReading() && !m_bFailed)
            *value = __builtin_bit_cast(T, static_cast<Word>(word));
    }
    // count numbers of one width in place, in pieces (the same bytes as one by one).
    template <typename T> void TransferValues(T* values, int32_t count)
    {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        using Word = std::conditional_t<
            sizeof(T) == 1, uint8_t,
            std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
        constexpr int32_t kPiece = 4096 / int32_t(sizeof(T));
        unsigned char bytes[kPiece * sizeof(T)];
        for (int32_t done = 0; done < count && CanTransfer();)
        {
            const int32_t n = count - done < kPiece ? count - done : kPiece;
            if (m_bReading)
            {
                if (!m_pStream->ReadExact(bytes, uint32_t(n * sizeof(T))))
                {
                    Fail("the stream ends inside an array");
                    return;
                }
                for (int32_t i = 0; i < n; ++i)
                    values[done + i] = __builtin_bit_cast(T, static_cast<Word>(DecodeWord(bytes + i * sizeof(T), sizeof(T))));
            }
            else
            {
                for (int32_t i = 0; i < n; ++i)
                    EncodeWord(bytes + i * sizeof(T), __builtin_bit_cast(Word, values[done + i]), sizeof(T));
                if (!m_pStream->WriteExact(bytes, uint32_t(n * sizeof(T))))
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
    void TransferBytes(void* data, uint32_t length);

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
    bool TransferContainerHead(int32_t* count, int64_t* id, bool present, uint64_t minBytesEach, uint64_t elementSize);
    // Writing: a fresh id for an array buffer (0 for none); buffers are never shared.
    int64_t NewArrayId(bool present) { return present ? m_nextId++ : 0; }
    void Queue(int64_t id, std::unique_ptr<Node> node);
    // Transfers every queued node, and those they queue, in order.
    void Flush();

    // Reading: what the run made and what it set, undone when it fails.
    void RecordCreated(void* object, void (*destroy)(void*)) { m_created.push_back({object, destroy}); }
    void RecordTarget(void* target, void (*reset)(void*)) { m_targets.push_back({target, reset}); }
    bool EnterObject();
    void LeaveObject() { --m_iDepth; }

    template <typename T> static const void* TypeTag()
    {
        static const char s_tag = 0;
        return &s_tag;
    }

private:
    struct PendingEntry
    {
        int64_t id;
        std::unique_ptr<Node> node;
    };
    struct Created
    {
        void* object;
        void (*destroy)(void*);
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
        bool operator==(const ObjectKey& other) const { return object == other.object && typeTag == other.typeTag; }
    };
    struct ObjectKeyHash
    {
        size_t operator()(const ObjectKey& key) const
        {
            return std::hash<const void*>()(key.object) * 31u + std::hash<const void*>()(key.typeTag);
        }
    };

    // Little-endian, or big-endian with the swap option.
    uint64_t DecodeWord(const unsigned char* bytes, uint32_t width) const
    {
        uint64_t value = 0;
        for (uint32_t i = 0; i < width; ++i)
            value |= uint64_t(bytes[m_iSwap ? width - 1 - i : i]) << (8 * i);
        return value;
    }
    void EncodeWord(unsigned char* bytes, uint64_t value, uint32_t width) const
    {
        for (uint32_t i = 0; i < width; ++i)
            bytes[m_iSwap ? width - 1 - i : i] = static_cast<unsigned char>(value >> (8 * i));
    }

    // Records an owning reference to the object of first (the id's first node); fails when
    // the object already has an owner.
    bool Claim(Node& first, const Node& reference);

    bool BeginRun(IOSTreamBase* stream, int32_t context, int32_t swap);
    bool EndRun();
    void Rollback();
    void ClearRun();

    int32_t m_iContext = 0;
    IOSTreamBase* m_pStream = nullptr;
    std::vector<PendingEntry> m_pending;
    // Every id transferred in this run, with its node; looked up only, never walked, so
    // hashing keeps the run's order and bytes deterministic while ids arrive in any order.
    std::unordered_map<int64_t, Node*> m_done;
    std::vector<std::unique_ptr<Node>> m_nodes; // owns the nodes of m_done
    int32_t m_iSwap = 0;
    bool m_bReading = false; // the stream's direction, fixed for the run
    bool m_bFailed = false;
    int m_iDepth = 0;
    int64_t m_nextId = 1;
    std::unordered_map<ObjectKey, int64_t, ObjectKeyHash> m_objectIds; // writing; looked up only
    std::vector<Created> m_created;
    std::vector<Target> m_targets;
};

namespace SerialDetail
{
// Whether objects behind a T* are made again by class id.
template <typename T> constexpr bool IsPolymorphic = SavedByClassId<T>::value;

template <typename T> void DeleteObject(void* object)
{
    delete static_cast<T*>(object);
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

template <typename T> void QueuePointer(SerializationManager& manager, T** field, bool owning);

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
    static void Run(SerializationManager& manager, Common::TMap<K, V>& map) { Serializer(manager).SerializeMap(map); }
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
} // namespace SerialDetail

// One object behind a pointer field; polymorphic classes carry their class id first.
template <typename T> class SerializationManager::NodeT : public SerializationManager::Node
{
public:
    explicit NodeT(T** target) : Node(TypeTag<T>(), false, -1, int32_t(sizeof(T))), m_ppTarget(target) {}

    void Serialize(SerializationManager& manager, IOSTreamBase*, int64_t id, Node* existing) override
    {
        const bool reading = manager.IsReading();
        uint32_t classId = 0;
        if constexpr (SerialDetail::IsPolymorphic<T>)
        {
            if (!reading && *m_ppTarget)
                classId = (*m_ppTarget)->GetClassId();
            manager.TransferValue(&classId);
            if (manager.HasFailed())
                return;
        }
        if (!reading)
        {
            m_pObject = *m_ppTarget;
            if (id != 0 && !existing)
                TransferContent(manager, *m_ppTarget);
            return;
        }
        if (id == 0)
        {
            *m_ppTarget = nullptr;
            return;
        }
        T* object = existing ? Shared(manager, existing, classId) : Create(manager, classId);
        if (!object)
            return;
        *m_ppTarget = object;
        manager.RecordTarget(m_ppTarget, &SerialDetail::ResetPointer<T>);
        m_pObject = object; // before the content, so references back to it (cycles) find it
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

    T* Shared(SerializationManager& manager, Node* existing, uint32_t classId)
    {
        if (existing->GetTypeTag() != GetTypeTag() || existing->IsArray())
        {
            manager.Fail("an object id names an object of another type");
            return nullptr;
        }
        T* object = static_cast<T*>(existing->GetObject());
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

    T* Create(SerializationManager& manager, uint32_t classId)
    {
        if constexpr (SerialDetail::IsPolymorphic<T>)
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
            manager.RecordCreated(object, &SerialDetail::DeleteObject<T>);
            return object;
        }
        else
        {
            T* object = new T();
            manager.RecordCreated(object, &SerialDetail::DeleteObject<T>);
            return object;
        }
    }

    T** m_ppTarget;
};

// A buffer of count elements (values, or pointers that queue their own object nodes).
template <typename T, typename Holder> class SerializationManager::ArrayNodeT : public SerializationManager::Node
{
public:
    ArrayNodeT(Holder* holder, int32_t count, bool terminate)
        : Node(TypeTag<T[]>(), true, count, int32_t(sizeof(T))), m_pHolder(holder), m_bTerminate(terminate)
    {
    }

    void Serialize(SerializationManager& manager, IOSTreamBase*, int64_t id, Node* existing) override
    {
        T* data = nullptr;
        if (manager.IsReading())
        {
            if (id == 0 || m_iCount <= 0)
                return;
            if (existing)
            {
                manager.Fail("an array buffer id is used twice");
                return;
            }
            data = new T[size_t(m_iCount)];
            manager.RecordCreated(data, &SerialDetail::DeleteArray<T>);
            SerialDetail::Install(*m_pHolder, data, m_iCount);
            manager.RecordTarget(m_pHolder, &ResetThisHolder);
        }
        else
        {
            data = SerialDetail::BufferOf(*m_pHolder);
            if (id == 0 || existing || m_iCount <= 0 || !data)
                return;
        }
        m_pObject = data;
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
            manager.TransferValues(data, m_iCount);
        else if constexpr (std::is_pointer_v<T>)
            for (int32_t i = 0; i < m_iCount && !manager.HasFailed(); ++i)
                SerialDetail::QueuePointer(manager, &data[i], IsOwning());
        else
            for (int32_t i = 0; i < m_iCount && !manager.HasFailed(); ++i)
                SerialDetail::TransferElement(manager, data[i]);
        if constexpr (std::is_same_v<T, char>)
            if (m_bTerminate && manager.IsReading())
                data[m_iCount - 1] = 0;
    }

private:
    static void ResetThisHolder(void* holder) { SerialDetail::ResetHolder(static_cast<Holder*>(nullptr), holder); }

    Holder* m_pHolder;
    bool m_bTerminate;
};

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
    auto node = std::make_unique<SerializationManager::NodeT<T>>(field);
    node->SetOwning(owning);
    manager.Queue(id, std::move(node));
}
} // namespace SerialDetail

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

template <typename T, typename SizeT> void Serializer::TransferArray(Common::TArray<T, SizeT>& array, bool owning)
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
    if (!manager.TransferContainerHead(&count, &id, array.Data() != nullptr, SerialDetail::MinBytes<T>::value, sizeof(T)))
        return;
    using Holder = Common::TArray<T, SizeT>;
    auto node = std::make_unique<SerializationManager::ArrayNodeT<T, Holder>>(&array, count, false);
    node->SetOwning(owning);
    manager.Queue(id, std::move(node));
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
    if (!manager.TransferContainerHead(count, &id, buffer != nullptr && *count > 0, SerialDetail::MinBytes<T>::value, sizeof(T)))
        return;
    using Holder = std::unique_ptr<T[]>;
    manager.Queue(id, std::make_unique<SerializationManager::ArrayNodeT<T, Holder>>(&buffer, *count, false));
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
