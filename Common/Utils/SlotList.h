// TSlotList: an ordered list over a fixed number of slots. Insertion takes the lowest free
// slot, so slot indices stay stable; the order is kept apart so removal only shifts indices.
#pragma once

#include <memory>

#include "Common/Assert.h"

namespace Common
{
template <typename T> class TSlotList
{
public:
    explicit TSlotList(int capacity = 0) { Reset(capacity); }
    TSlotList(const TSlotList& other) { *this = other; }
    TSlotList& operator=(const TSlotList& other)
    {
        if (this == &other)
            return *this;
        Reset(other.m_capacity);
        for (int i = 0; i < m_capacity; ++i)
        {
            m_pOrder[i] = other.m_pOrder[i];
            m_pSlots[i] = other.m_pSlots[i];
        }
        m_count = other.m_count;
        return *this;
    }

    // Gives the list a new capacity; the list becomes empty.
    void Reset(int capacity)
    {
        m_capacity = capacity > 0 ? capacity : 0;
        m_pOrder = std::make_unique<int[]>(m_capacity > 0 ? m_capacity : 1);
        m_pSlots = std::make_unique<Slot[]>(m_capacity > 0 ? m_capacity : 1);
        Clear();
    }

    void Clear()
    {
        for (int i = 0; i < m_capacity; ++i)
        {
            m_pOrder[i] = 0;
            m_pSlots[i].free = true;
        }
        m_count = 0;
    }

    // Inserts at position (count appends); returns the slot taken, or -1.
    int Insert(const T& value, int position)
    {
        if (position < 0 || position > m_count)
        {
            ShowAssert("Position out of Range");
            return -1;
        }
        if (m_count >= m_capacity)
        {
            ShowAssert("Cannot add more elements");
            return -1;
        }
        const int slot = LowestFreeSlot();
        if (slot < 0)
        {
            ShowAssert("No empty Slot found!");
            return -1;
        }
        for (int i = m_count; i > position; --i)
            m_pOrder[i] = m_pOrder[i - 1];
        m_pOrder[position] = slot;
        m_pSlots[slot].value = value;
        m_pSlots[slot].free = false;
        ++m_count;
        return slot;
    }
    int Append(const T& value) { return Insert(value, m_count); }

    // The value at position; past the capacity the first slot, past the count the slot the
    // order array names.
    T& GetAt(int position)
    {
        if (position < 0 || position >= m_capacity)
        {
            ShowAssert("Position out of Max Range");
            return m_pSlots[0].value;
        }
        if (position >= m_count)
            ShowAssert("Position out of Range");
        return m_pSlots[m_pOrder[position]].value;
    }
    const T& GetAt(int position) const { return const_cast<TSlotList*>(this)->GetAt(position); }

    // The slot index at position, or -1.
    int SlotAt(int position) const
    {
        if (position < 0 || position >= m_count)
            return -1;
        return m_pOrder[position];
    }

    // Takes the value at position out; a default value (null) after a failed check.
    T RemoveAt(int position)
    {
        if (position < 0 || position >= m_count)
        {
            ShowAssert("Position out of range");
            return T();
        }
        const int slot = m_pOrder[position];
        T value = m_pSlots[slot].value;
        m_pSlots[slot].value = T();
        m_pSlots[slot].free = true;
        for (int i = position; i + 1 < m_count; ++i)
            m_pOrder[i] = m_pOrder[i + 1];
        --m_count;
        m_pOrder[m_count] = 0;
        return value;
    }

    // The first position whose value equals value, or -1.
    int Find(const T& value) const
    {
        for (int i = 0; i < m_count; ++i)
            if (m_pSlots[m_pOrder[i]].value == value)
                return i;
        return -1;
    }

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }

private:
    struct Slot
    {
        T value{};
        bool free = true;
    };

    int LowestFreeSlot() const
    {
        for (int i = 0; i < m_capacity; ++i)
            if (m_pSlots[i].free)
                return i;
        return -1;
    }

    std::unique_ptr<int[]> m_pOrder;
    std::unique_ptr<Slot[]> m_pSlots;
    int m_count = 0;
    int m_capacity = 0;
};
} // namespace Common
