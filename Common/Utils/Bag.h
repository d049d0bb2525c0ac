// TBag: a set of slots with a used flag each; freed slots are reused and a full bag doubles.
// A value never moves once stored, so slot indices are stable handles.
#pragma once

#include <memory>

#include "Common/Assert.h"
#include "Common/Logger.h"

namespace Common
{
template <typename T> class TBag
{
public:
    explicit TBag(const T& emptyValue = T()) : m_empty(emptyValue) {}
    TBag(const TBag&) = delete;
    TBag& operator=(const TBag&) = delete;

    // Allocates the slots on the first call (rounded up to a power of two); a later call with
    // another capacity keeps the old slots. Every call empties the bag.
    void Init(int capacity)
    {
        const int wanted = RoundUpPowerOfTwo(capacity);
        if (m_capacity <= 0)
            Allocate(wanted);
        else if (wanted != m_capacity)
            ShowAssert("Can't re-init bag with different size");
        for (int i = 0; i < m_capacity; ++i)
        {
            m_pUsed[i] = 0;
            m_pElements[i] = m_empty;
        }
        m_nextFree = 0;
        m_count = 0;
    }

    // Stores value in the next free slot and returns its index (-1 when uninitialised).
    int Add(const T& value)
    {
        if (!CheckInitialised())
            return -1;
        if (m_nextFree == -1)
            Double();
        const int slot = m_nextFree;
        m_pElements[slot] = value;
        m_pUsed[slot] = 1;
        ++m_count;
        m_nextFree = FindFree(slot);
        return slot;
    }

    // The value in a used slot; the empty value after a failed check.
    const T& Get(int slot) const
    {
        if (!CheckSlot(slot, "Attempting to access a non valid element"))
            return m_empty;
        return m_pElements[slot];
    }

    // Writes only into a used slot.
    void Set(const T& value, int slot)
    {
        if (!CheckSlot(slot, "Attempting to access a non valid element"))
            return;
        m_pElements[slot] = value;
    }

    // Takes the value out; the freed slot is the next one filled.
    T Remove(int slot)
    {
        if (!CheckRange(slot))
            return m_empty;
        if (m_count == 0)
        {
            ShowAssert("Bag is Empty... what are you removing?");
            return m_empty;
        }
        if (!m_pUsed[slot])
        {
            ShowAssert("No object at this place");
            return m_empty;
        }
        T value = m_pElements[slot];
        m_pUsed[slot] = 0;
        m_pElements[slot] = m_empty;
        --m_count;
        m_nextFree = slot;
        return value;
    }

    // The next used slot after slot, or the capacity when there is none.
    int NextUsed(int slot) const
    {
        if (!CheckInitialised())
            return m_capacity;
        if (slot < 0)
        {
            ShowAssert("Cannot use a negative iterator for array");
            return m_capacity;
        }
        if (slot >= m_capacity)
        {
            ShowAssert("iterator outside of array size");
            return m_capacity;
        }
        for (int i = slot + 1; i < m_capacity; ++i)
            if (m_pUsed[i])
                return i;
        return m_capacity;
    }

    // The first used slot, or the capacity when the bag is empty.
    int FirstUsed() const
    {
        if (m_capacity <= 0)
            return 0;
        return m_pUsed[0] ? 0 : NextUsed(0);
    }

    bool IsUsed(int slot) const { return slot >= 0 && slot < m_capacity && m_pUsed[slot]; }

    // Saved as: int32 capacity, the slot array as an id; int32 capacity, the used-flag array
    // as an id (a byte per slot); int32 next free slot; int32 count; the empty value. A bag
    // read with slots that do not agree fails the read.
    template <typename S> void Serialize(S serializer)
    {
        if (serializer.IsReading())
        {
            serializer.AddUndo(this, &TBag::ForgetAfterFailedRead);
            m_capacity = 0;
            m_count = 0;
        }
        int capacity = m_capacity;
        serializer.SerializeBuffer(m_pElements, &capacity);
        int usedCapacity = m_capacity;
        serializer.SerializeBuffer(m_pUsed, &usedCapacity);
        int nextFree = m_nextFree;
        int count = m_count;
        serializer.SerializeInteger(&nextFree);
        serializer.SerializeInteger(&count);
        const T ownEmpty = m_empty;
        {
            S scope = serializer; // what the empty value points to is read before the checks
            scope.Serialize(m_empty);
        }
        if (!serializer.IsReading() || serializer.HasFailed())
            return;
        // The stream's empty value and free slots must be the bag's own: anything else would
        // be an object that no slot owns (a pointer bag's empty value is therefore null).
        const bool emptyAgrees = m_empty == ownEmpty;
        m_empty = ownEmpty;
        if (!emptyAgrees || !AgreesWith(capacity, usedCapacity, nextFree, count))
        {
            serializer.Fail("a bag's slots do not agree");
            return;
        }
        m_capacity = capacity;
        m_nextFree = nextFree;
        m_count = count;
    }
    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }

private:
    // Whether buffers just read hold a bag: a power-of-two capacity, one flag per slot, flags
    // of 0 or 1 adding up to the count, free slots holding the empty value, a next free slot
    // that is free (-1 only when full).
    bool AgreesWith(int capacity, int usedCapacity, int nextFree, int count) const
    {
        if (capacity != usedCapacity || capacity < 0 || (capacity & (capacity - 1)) != 0)
            return false;
        int used = 0;
        for (int i = 0; i < capacity; ++i)
        {
            if (m_pUsed[i] > 1 || (!m_pUsed[i] && !(m_pElements[i] == m_empty)))
                return false;
            used += m_pUsed[i];
        }
        if (used != count)
            return false;
        if (nextFree == -1)
            return count == capacity;
        return nextFree >= 0 && nextFree < capacity && !m_pUsed[nextFree];
    }

    // After a failed read the serializer frees what it made; the bag keeps nothing of it.
    static void ForgetAfterFailedRead(void* bag)
    {
        TBag* self = static_cast<TBag*>(bag);
        self->m_pElements.reset();
        self->m_pUsed.reset();
        self->m_capacity = 0;
        self->m_nextFree = -1;
        self->m_count = 0;
    }

    static int RoundUpPowerOfTwo(int value)
    {
        int result = 1;
        while (result < value)
            result <<= 1;
        return value <= 0 ? 0 : result;
    }

    bool CheckInitialised() const
    {
        if (m_capacity > 0)
            return true;
        ShowAssert("Array must be initialized to be used.");
        return false;
    }

    bool CheckRange(int slot) const
    {
        if (!CheckInitialised())
            return false;
        if (slot < 0)
        {
            ShowAssert("Cannot use a negative index for array");
            return false;
        }
        if (slot >= m_capacity)
        {
            ShowAssert("index outside of array size");
            return false;
        }
        return true;
    }

    bool CheckSlot(int slot, const char* unusedMessage) const
    {
        if (!CheckRange(slot))
            return false;
        if (m_pUsed[slot])
            return true;
        ShowAssert(unusedMessage);
        return false;
    }

    // Probes the slots after slot with wrap-around; -1 when every slot is used.
    int FindFree(int slot) const
    {
        for (int probe = 0; probe < m_capacity; ++probe)
        {
            const int candidate = (slot + 1 + probe) & (m_capacity - 1);
            if (!m_pUsed[candidate])
                return candidate;
        }
        return -1;
    }

    void Allocate(int capacity)
    {
        m_pElements = std::make_unique<T[]>(capacity);
        m_pUsed = std::make_unique<unsigned char[]>(capacity);
        m_capacity = capacity;
    }

    void Double()
    {
        const int oldCapacity = m_capacity;
        std::unique_ptr<T[]> elements = std::move(m_pElements);
        std::unique_ptr<unsigned char[]> used = std::move(m_pUsed);
        Allocate(oldCapacity * 2);
        for (int i = 0; i < m_capacity; ++i)
        {
            m_pElements[i] = i < oldCapacity ? elements[i] : m_empty;
            m_pUsed[i] = i < oldCapacity ? used[i] : 0;
        }
        m_nextFree = oldCapacity;
        LogMessage(LOG_POS, "Bag had to be resized, new bag size = %d", m_capacity);
    }

    std::unique_ptr<T[]> m_pElements;
    std::unique_ptr<unsigned char[]> m_pUsed;
    int m_capacity = 0;
    int m_nextFree = -1;
    int m_count = 0;
    T m_empty;
};
} // namespace Common
