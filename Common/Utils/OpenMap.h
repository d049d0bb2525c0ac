// TOpenMap: a hash map of small keys and values for lookups on hot paths. The elements lie
// one after another in the order they were added; a table of 8-byte slots, probed linearly,
// points into them. It only finds and adds. Clear is constant time (a generation count marks
// the live slots), so a map reused run after run keeps its memory. It cannot be walked, so no
// result can come to depend on where keys (pointers, say) fall in the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Common
{
template <typename K, typename V, typename Hash> class TOpenMap
{
public:
    // The value stored for key, or nullptr. The pointer holds until the next addition.
    V* Find(const K& key)
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t at = Hash()(key) & Mask();; at = (at + 1) & Mask())
        {
            const uint64_t slot = m_slots[at];
            if (uint32_t(slot >> 32) != m_generation)
                return nullptr;
            Element& element = m_elements[uint32_t(slot)];
            if (element.key == key)
                return &element.value;
        }
    }

    // The value stored for key, or value stored for it now; second tells whether it was added.
    // The pointer holds until the next addition.
    std::pair<V*, bool> FindOrAdd(const K& key, const V& value)
    {
        if ((m_elements.size() + 1) * 2 > m_slots.size())
            Grow();
        for (size_t at = Hash()(key) & Mask();; at = (at + 1) & Mask())
        {
            const uint64_t slot = m_slots[at];
            if (uint32_t(slot >> 32) != m_generation)
            {
                m_slots[at] = Mark(uint32_t(m_elements.size()));
                m_elements.push_back(Element{key, value});
                return {&m_elements.back().value, true};
            }
            Element& element = m_elements[uint32_t(slot)];
            if (element.key == key)
                return {&element.value, false};
        }
    }

    void Clear()
    {
        m_elements.clear();
        if (++m_generation != 0)
            return;
        // After four billion clears the old marks could come back: start the marks again.
        for (uint64_t& slot : m_slots)
            slot = 0;
        m_generation = 1;
    }

    size_t Count() const { return m_elements.size(); }
    // The memory the map holds.
    size_t CapacityBytes() const
    {
        return m_elements.capacity() * sizeof(Element) + m_slots.capacity() * sizeof(uint64_t);
    }

private:
    struct Element
    {
        K key;
        V value;
    };

    size_t Mask() const { return m_slots.size() - 1; }
    uint64_t Mark(uint32_t index) const { return uint64_t(m_generation) << 32 | index; }

    // Doubles the table and points it at the elements again (they stay where they are).
    void Grow()
    {
        const size_t size = m_slots.empty() ? 64 : m_slots.size() * 2;
        m_slots.assign(size, 0);
        m_generation = 1;
        for (size_t index = 0; index < m_elements.size(); ++index)
        {
            size_t at = Hash()(m_elements[index].key) & Mask();
            while (uint32_t(m_slots[at] >> 32) == m_generation)
                at = (at + 1) & Mask();
            m_slots[at] = Mark(uint32_t(index));
        }
    }

    std::vector<Element> m_elements;
    std::vector<uint64_t>
        m_slots; // generation above, element index below; a power of two in size, at most half full
    uint32_t m_generation = 1;
};

// Spreads the bits of a 64-bit value over the low bits a table uses.
inline size_t MixBits(uint64_t value)
{
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDull;
    value ^= value >> 33;
    return size_t(value);
}
} // namespace Common
