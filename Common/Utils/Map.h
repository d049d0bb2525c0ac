// TMap: key and value pairs in a TArray kept sorted by key, found by binary search.
#pragma once

#include "Common/Assert.h"
#include "Common/Utils/Array.h"

namespace Common
{
template <typename K, typename V> class TMap
{
public:
    struct Element
    {
        K key{};
        V value{};

        // Saved as the key, then the value.
        template <typename S> void Serialize(S serializer)
        {
            serializer.Serialize(key);
            serializer.Serialize(value);
        }
    };

    // Binary search over positions [low, high); -1 when the key is absent.
    int FindIndex(const K& key, int low, int high) const
    {
        while (low != high)
        {
            const int mid = (low + high) / 2;
            if (mid >= m_elements.Count())
            {
                ShowAssert("TMap Index Out of range");
                return -1;
            }
            const K& found = m_elements[mid].key;
            if (key < found)
                high = mid;
            else if (found < key)
                low = mid + 1;
            else
                return mid;
        }
        if (low < m_elements.Count() && !(m_elements[low].key < key) && !(key < m_elements[low].key))
            return low;
        return -1;
    }
    int FindIndex(const K& key) const { return FindIndex(key, 0, m_elements.Count()); }

    // The value stored under key, or null.
    V* Find(const K& key)
    {
        const int index = FindIndex(key);
        return index < 0 ? nullptr : &m_elements[index].value;
    }
    const V* Find(const K& key) const
    {
        const int index = FindIndex(key);
        return index < 0 ? nullptr : &m_elements[index].value;
    }

    // Stores value under key, replacing a value already there; returns the stored value.
    V& Set(const K& key, const V& value)
    {
        int low = 0;
        int high = m_elements.Count();
        while (low < high)
        {
            const int mid = (low + high) / 2;
            if (m_elements[mid].key < key)
                low = mid + 1;
            else
                high = mid;
        }
        if (low < m_elements.Count() && !(key < m_elements[low].key))
        {
            m_elements[low].value = value;
            return m_elements[low].value;
        }
        return m_elements.Insert(low, Element{key, value}).value;
    }

    bool Remove(const K& key)
    {
        const int index = FindIndex(key);
        if (index < 0)
            return false;
        m_elements.RemoveAt(index);
        return true;
    }

    // Index access past the count asserts "TMap Index Out of range" and gives a default.
    Element& operator[](int index) { return ElementAt(index); }
    const Element& operator[](int index) const { return const_cast<TMap*>(this)->ElementAt(index); }

    // The sorted elements themselves, for the serializer (which checks the order it reads).
    TArray<Element>& Elements() { return m_elements; }
    const TArray<Element>& Elements() const { return m_elements; }

    int Count() const { return m_elements.Count(); }
    void Clear() { m_elements.Clear(); }
    const Element* begin() const { return m_elements.begin(); }
    const Element* end() const { return m_elements.end(); }
    Element* begin() { return m_elements.begin(); }
    Element* end() { return m_elements.end(); }

private:
    Element& ElementAt(int index)
    {
        if (index < 0 || index >= m_elements.Count())
        {
            ShowAssert("TMap Index Out of range");
            static Element s_dummy;
            s_dummy = Element();
            return s_dummy;
        }
        return m_elements[index];
    }

    TArray<Element> m_elements;
};
} // namespace Common
