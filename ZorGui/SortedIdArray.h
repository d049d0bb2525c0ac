// SortedIdArray: pairs of a 32-bit id and a value, sorted by id as unsigned numbers, found by
// binary search. An insert of a new id grows the array by exactly one element; an insert of an
// id already there replaces its value. The text table and the object registry keep their
// entries this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace ZorGui
{
template <typename V> class SortedIdArray
{
public:
    struct Entry
    {
        uint32_t id;
        V value;
    };

    // The position of the id, or -1.
    long Search(uint32_t id) const { return m_count == 0 ? -1 : Search(id, 0, m_count); }

    // The value of the id, or null.
    V* Find(uint32_t id)
    {
        const long index = Search(id);
        return index < 0 ? nullptr : &m_entries[size_t(index)].value;
    }
    const V* Find(uint32_t id) const { return const_cast<SortedIdArray*>(this)->Find(id); }

    // Replaces the value of an equal id, else puts the pair in its place.
    void Insert(uint32_t id, const V& value)
    {
        size_t position = 0;
        for (; position < m_count && id >= m_entries[position].id; ++position)
        {
            if (m_entries[position].id == id)
            {
                m_entries[position].value = value;
                return;
            }
        }
        std::unique_ptr<Entry[]> grown(new Entry[m_count + 1]);
        for (size_t i = 0; i < position; ++i)
            grown[i] = std::move(m_entries[i]);
        grown[position] = Entry{id, value};
        for (size_t i = position; i < m_count; ++i)
            grown[i + 1] = std::move(m_entries[i]);
        m_entries = std::move(grown);
        ++m_count;
    }

    void Clear()
    {
        m_entries.reset();
        m_count = 0;
    }

    size_t Count() const { return m_count; }
    Entry& At(size_t index) { return m_entries[index]; }
    const Entry& At(size_t index) const { return m_entries[index]; }

private:
    long Search(uint32_t id, size_t low, size_t high) const
    {
        while (low != high)
        {
            const size_t middle = (low + high) >> 1;
            if (m_entries[middle].id == id)
                return long(middle);
            if (m_entries[middle].id < id)
                low = middle + 1;
            else
                high = middle;
        }
        return low < m_count && m_entries[low].id == id ? long(low) : -1;
    }

    std::unique_ptr<Entry[]> m_entries;
    size_t m_count = 0;
};
} // namespace ZorGui
