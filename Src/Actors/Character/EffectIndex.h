// CEffectIndex: a unit's running effects by source and effect name, so that a skill that
// applies again finds its effect without walking every effect of the unit. It holds no
// coroutine: the unit's effect list owns them and keeps the index up to date.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace Gnar
{
class CLuaCoroutine;

class CEffectIndex
{
public:
    // The effect coroutine started by source, named as the coroutine names it.
    void Add(uint16_t source, CLuaCoroutine& coroutine);
    // Forgets the coroutine; one not indexed changes nothing.
    void Remove(uint16_t source, const CLuaCoroutine& coroutine);
    void Clear() { m_kEffects.clear(); }

    // The only effect of source with that name (cut as coroutines cut names) that passes the
    // test, in found; 0, 1, or 2 when several do (the caller then picks by the unit's order).
    template <typename Test>
    int Find(uint16_t source, const char* name, Test test, CLuaCoroutine*& found) const
    {
        found = nullptr;
        int count = 0;
        const auto range = m_kEffects.equal_range(Key(source, name));
        for (auto it = range.first; it != range.second && count < 2; ++it)
            if (Matches(*it->second, name) && test(*it->second))
            {
                found = count == 0 ? it->second : nullptr;
                ++count;
            }
        return count;
    }

private:
    using SKey = std::pair<uint16_t, uint32_t>;
    static SKey Key(uint16_t source, const char* name);
    static bool Matches(const CLuaCoroutine& coroutine, const char* name);

    std::multimap<SKey, CLuaCoroutine*> m_kEffects;
};
} // namespace Gnar
