// TArray: the engine's growable array. Elements are copied by value; the array owns its
// buffer, not what pointer elements point to. An empty array grows to 16, then doubles.
#pragma once

#include <utility>

#include "Common/Assert.h"

namespace Common
{
template <typename T, typename SizeT = int> class TArray
{
public:
    TArray() = default;
    TArray(const TArray& other) { CopyFrom(other); }
    TArray(TArray&& other) noexcept { Swap(other); }
    TArray& operator=(const TArray& other)
    {
        if (this != &other)
        {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    TArray& operator=(TArray&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            Swap(other);
        }
        return *this;
    }
    ~TArray() { Clear(); }

    // Appends one element and returns it for the caller to fill.
    T& Add()
    {
        Grow(m_count + 1);
        return m_pData[m_count++];
    }
    T& Add(const T& value)
    {
        T copy = value; // the value may live in this array's own buffer
        T& slot = Add();
        slot = std::move(copy);
        return slot;
    }

    // Inserts at position (clamped to the count), moving later elements up.
    T& Insert(SizeT position, const T& value)
    {
        if (position < 0 || position > m_count)
        {
            ShowAssert("TArray Index out of range");
            position = position < 0 ? 0 : m_count;
        }
        T copy = value;
        Add();
        for (SizeT i = m_count - 1; i > position; --i)
            m_pData[i] = std::move(m_pData[i - 1]);
        m_pData[position] = std::move(copy);
        return m_pData[position];
    }

    // Removes at position, keeping the order of the rest.
    void RemoveAt(SizeT position)
    {
        if (!CheckIndex(position))
            return;
        for (SizeT i = position; i + 1 < m_count; ++i)
            m_pData[i] = std::move(m_pData[i + 1]);
        m_pData[--m_count] = T();
    }

    // Removes at position by moving the last element into the gap.
    void RemoveSwap(SizeT position)
    {
        if (!CheckIndex(position))
            return;
        if (position != m_count - 1)
            m_pData[position] = std::move(m_pData[m_count - 1]);
        m_pData[--m_count] = T();
    }

    // The index of the first element equal to value, or -1.
    SizeT Find(const T& value) const
    {
        for (SizeT i = 0; i < m_count; ++i)
            if (m_pData[i] == value)
                return i;
        return SizeT(-1);
    }

    // An index at or past the count asserts and gives a default element.
    T& operator[](SizeT index)
    {
        if (!CheckIndex(index))
            return Dummy();
        return m_pData[index];
    }
    const T& operator[](SizeT index) const
    {
        if (!CheckIndex(index))
            return Dummy();
        return m_pData[index];
    }

    // Frees the buffer; count and capacity become 0.
    void Clear()
    {
        delete[] m_pData;
        m_pData = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

    // Empties the array and keeps its buffer for reuse (the count becomes 0).
    void RemoveAll()
    {
        for (SizeT i = 0; i < m_count; ++i)
            m_pData[i] = T();
        m_count = 0;
    }

    // Makes room for at least capacity elements without changing the count.
    void Reserve(SizeT capacity)
    {
        if (capacity > m_capacity)
            Reallocate(capacity);
    }

    // Gives the buffer exactly count elements (capacity = count; an empty array frees it).
    void ShrinkToFit()
    {
        if (m_capacity == m_count)
            return;
        if (m_count == 0)
        {
            Clear();
            return;
        }
        Reallocate(m_count);
    }

    // Takes over a buffer made with new T[count]; the old buffer is freed.
    void AdoptBuffer(T* data, SizeT count)
    {
        Clear();
        m_pData = data;
        m_count = data ? count : SizeT(0);
        m_capacity = m_count;
    }

    // Hands the buffer to the caller (who frees it with delete[]) and leaves the array empty.
    T* DetachBuffer()
    {
        T* data = m_pData;
        m_pData = nullptr;
        m_count = 0;
        m_capacity = 0;
        return data;
    }

    SizeT Count() const { return m_count; }
    SizeT Capacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    T* Data() { return m_pData; }
    const T* Data() const { return m_pData; }
    T* begin() { return m_pData; }
    T* end() { return m_pData + m_count; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_count; }

private:
    bool CheckIndex(SizeT index) const
    {
        if (index >= 0 && index < m_count)
            return true;
        ShowAssert("TArray Index out of range");
        return false;
    }

    static T& Dummy()
    {
        static T s_dummy;
        s_dummy = T();
        return s_dummy;
    }

    void Grow(SizeT needed)
    {
        if (m_capacity >= needed)
            return;
        Reallocate(m_capacity == 0 ? SizeT(16) : SizeT(m_capacity * 2));
    }

    void Reallocate(SizeT capacity)
    {
        T* data = new T[capacity];
        for (SizeT i = 0; i < m_count; ++i)
            data[i] = std::move(m_pData[i]);
        delete[] m_pData;
        m_pData = data;
        m_capacity = capacity;
    }

    void CopyFrom(const TArray& other)
    {
        if (other.m_count == 0)
            return;
        Reallocate(other.m_capacity);
        for (SizeT i = 0; i < other.m_count; ++i)
            m_pData[i] = other.m_pData[i];
        m_count = other.m_count;
    }

    void Swap(TArray& other) noexcept
    {
        std::swap(m_pData, other.m_pData);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
    }

    T* m_pData = nullptr;
    SizeT m_count = 0;
    SizeT m_capacity = 0;
};
} // namespace Common
